#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// A ring of variable-size messages written by any number of threads and read
// by one. A message is a 32-bit length header followed by the payload padded
// to 4 bytes; messages become readable strictly in reservation order.
class MessageRingBuffer
{
public:
    // size: a power of two, at least 8.
    explicit MessageRingBuffer(int32_t size, MemLabelId label = kMemThread);
    ~MessageRingBuffer();
    MessageRingBuffer(const MessageRingBuffer&) = delete;
    MessageRingBuffer& operator=(const MessageRingBuffer&) = delete;

    // Bytes a message of `length` payload bytes occupies in the ring.
    static int64_t MessageSize(int64_t length) { return 4 + ((length + 3) & ~int64_t(3)); }

    // The new message's header, or null when it does not fit (the end of a
    // message may never reach the read offset).
    void* Reserve(int32_t length);
    // Copies into the payload at an offset, wrapping at the end of the ring.
    void CopyPayload(void* message, const void* source, int32_t offset, int32_t length);
    // Copies (when there is a source) and publishes the message once every
    // message reserved before it is published.
    void Commit(void* message, const void* source, int32_t offset, int32_t length);
    // Copies the next payload out (the destination holds its padded length).
    bool Read(void* destination);

private:
    void CopyIn(int64_t offset, const void* source, int64_t length);
    void CopyOut(void* destination, int64_t offset, int64_t length) const;

    uint8_t* m_Buffer;
    uint8_t* m_End;
    int32_t m_Size;
    int32_t m_ReadOffset = 0;
    int32_t m_CommitOffset = 0;
    int32_t m_ReserveOffset = 0;
    MemLabelId m_Label;
};
