#include "Runtime/Threads/MessageRingBuffer.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

MessageRingBuffer::MessageRingBuffer(int32_t size, MemLabelId label) : m_Size(size), m_Label(label)
{
    BRUME_ASSERT_MSG(size >= 8 && (size & (size - 1)) == 0, "ring size %d is not a power of two", size);
    m_Buffer = static_cast<uint8_t*>(BRUME_MALLOC_ALIGNED(label, size_t(size), 16));
    m_End = m_Buffer + size;
}

MessageRingBuffer::~MessageRingBuffer()
{
    BRUME_FREE(m_Label, m_Buffer);
}

void* MessageRingBuffer::Reserve(int32_t length)
{
    if (length < 0)
        return nullptr;
    const int64_t needed = MessageSize(length);
    const int32_t mask = m_Size - 1;
    int32_t reserve = __atomic_load_n(&m_ReserveOffset, __ATOMIC_ACQUIRE);
    for (;;)
    {
        const int32_t read = __atomic_load_n(&m_ReadOffset, __ATOMIC_ACQUIRE);
        // Free bytes between the reserve offset and the read offset. Checking
        // against them (rather than only against where the end lands) also
        // refuses a message longer than the whole ring.
        const int64_t used = (reserve - read) & mask;
        if (needed >= int64_t(m_Size) - used)
            return nullptr;
        const int32_t next = int32_t((reserve + needed) & mask);
        if (__atomic_compare_exchange_n(&m_ReserveOffset, &reserve, next, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            break;
    }
    uint8_t* header = m_Buffer + reserve;
    const int32_t header32 = length;
    memcpy(header, &header32, sizeof(header32));
    return header;
}

void MessageRingBuffer::CopyIn(int64_t offset, const void* source, int64_t length)
{
    const int64_t first = length < m_Size - offset ? length : m_Size - offset;
    memcpy(m_Buffer + offset, source, size_t(first));
    if (length > first)
        memcpy(m_Buffer, static_cast<const uint8_t*>(source) + first, size_t(length - first));
}

void MessageRingBuffer::CopyOut(void* destination, int64_t offset, int64_t length) const
{
    const int64_t first = length < m_Size - offset ? length : m_Size - offset;
    memcpy(destination, m_Buffer + offset, size_t(first));
    if (length > first)
        memcpy(static_cast<uint8_t*>(destination) + first, m_Buffer, size_t(length - first));
}

void MessageRingBuffer::CopyPayload(void* message, const void* source, int32_t offset, int32_t length)
{
    const int64_t messageOffset = static_cast<uint8_t*>(message) - m_Buffer;
    CopyIn((messageOffset + 4 + offset) & (m_Size - 1), source, length);
}

void MessageRingBuffer::Commit(void* message, const void* source, int32_t offset, int32_t length)
{
    if (source != nullptr && length > 0)
        CopyPayload(message, source, offset, length);

    int32_t headerLength;
    memcpy(&headerLength, message, sizeof(headerLength));
    const int32_t messageOffset = int32_t(static_cast<uint8_t*>(message) - m_Buffer);
    const int32_t next = int32_t((messageOffset + MessageSize(headerLength)) & (m_Size - 1));
    for (;;)
    {
        int32_t commit = __atomic_load_n(&m_CommitOffset, __ATOMIC_ACQUIRE);
        if (commit == messageOffset &&
            __atomic_compare_exchange_n(&m_CommitOffset, &commit, next, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            return;
        // An earlier message is still being written.
        Thread::Sleep(0.000001);
    }
}

bool MessageRingBuffer::Read(void* destination)
{
    const int32_t read = __atomic_load_n(&m_ReadOffset, __ATOMIC_RELAXED);
    if (read == __atomic_load_n(&m_CommitOffset, __ATOMIC_ACQUIRE))
        return false;
    int32_t length;
    memcpy(&length, m_Buffer + read, sizeof(length));
    const int64_t padded = (int64_t(length) + 3) & ~int64_t(3);
    CopyOut(destination, (read + 4) & (m_Size - 1), padded);
    __atomic_store_n(&m_ReadOffset, int32_t((read + padded + 4) & (m_Size - 1)), __ATOMIC_RELEASE);
    return true;
}
