#pragma once
// Byte order reversal for values stored in the other byte order.
#include <cstddef>
#include <cstdint>

inline void SwapEndianBytes(void* data, size_t width)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    for (size_t i = 0, j = width - 1; i < j; ++i, --j)
    {
        const uint8_t t = bytes[i];
        bytes[i] = bytes[j];
        bytes[j] = t;
    }
}

template<class T>
void SwapEndianBytes(T& value)
{
    SwapEndianBytes(&value, sizeof(T));
}
