#pragma once
// Bounded reads from a block of stored bytes (a file's metadata, stored type
// trees): each checks what remains before it reads and moves the cursor past
// what it read; on failure the cursor stays.
#include <cstdint>
#include <cstring>

#include "serialize/SwapEndianBytes.h"

// A value in the stored byte order (`swap`: the other one); false when fewer
// bytes remain.
template<class T>
bool ReadStoredValue(const uint8_t*& cursor, const uint8_t* end, bool swap, T& value)
{
    if (static_cast<size_t>(end - cursor) < sizeof(T))
        return false;
    std::memcpy(&value, cursor, sizeof(T));
    cursor += sizeof(T);
    if (swap)
        SwapEndianBytes(value);
    return true;
}

// A zero-terminated text inside [cursor, end); null when none ends there.
inline const char* ReadStoredText(const uint8_t*& cursor, const uint8_t* end)
{
    // An empty block may have no storage: memchr must not see its null pointer.
    if (cursor == end)
        return nullptr;
    const void* zero = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
    if (zero == nullptr)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(cursor);
    cursor = static_cast<const uint8_t*>(zero) + 1;
    return text;
}
