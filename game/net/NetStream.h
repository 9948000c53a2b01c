#pragma once
// A growable byte buffer with a position: the shared stream packets are
// built and framed in, and each channel's receive buffer. Writes go at the
// position and move it; the bytes past the position stay (the manager's
// streams are rewound and rewritten, never trimmed).
#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

namespace game
{
class NetStream
{
public:
    explicit NetStream(size_t capacity = 0) { m_Bytes.reserve(capacity); }

    size_t get_Position() const { return m_Position; }
    void set_Position(size_t position)
    {
        Reserve(position);
        m_Position = position;
    }
    void Rewind() { m_Position = 0; }
    // Bytes written so far (the furthest write).
    size_t get_Length() const { return m_Bytes.size(); }
    size_t get_Capacity() const { return m_Bytes.capacity(); }
    uint8_t* Data() { return m_Bytes.data(); }
    const uint8_t* Data() const { return m_Bytes.data(); }

    void Write(const void* bytes, size_t count);
    void WriteByte(uint8_t value) { Write(&value, 1); }
    // Room for `count` bytes at the position; the caller fills them.
    uint8_t* Extend(size_t count);

private:
    void Reserve(size_t size);

    dynamic_array<uint8_t> m_Bytes;
    size_t m_Position = 0;
};

using NetBytes = dynamic_array<uint8_t>;
} // namespace game
