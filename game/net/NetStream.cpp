#include "game/net/NetStream.h"

#include <cstring>

namespace game
{
void NetStream::Reserve(size_t size)
{
    if (size <= m_Bytes.size())
        return;
    if (size > m_Bytes.capacity())
        m_Bytes.reserve(size > m_Bytes.capacity() * 2 ? size : m_Bytes.capacity() * 2);
    m_Bytes.resize_uninitialized(size);
}

uint8_t* NetStream::Extend(size_t count)
{
    Reserve(m_Position + count);
    uint8_t* at = m_Bytes.data() + m_Position;
    m_Position += count;
    return at;
}

void NetStream::Write(const void* bytes, size_t count)
{
    if (count == 0)
        return;
    std::memcpy(Extend(count), bytes, count);
}
} // namespace game
