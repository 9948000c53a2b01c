#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kStreamChunk = 4096;

uint32_t RoundUp4(uint64_t size)
{
    return uint32_t((size + 3) & ~uint64_t(3));
}
} // namespace

GfxCommandWriter::~GfxCommandWriter()
{
    if (m_ScratchBlock != nullptr)
        BRUME_FREE(kMemGfxThread, m_ScratchBlock);
}

uint64_t GfxCommandWriter::GetInlineLimit() const
{
    const int32_t limit = m_Stream->GetMaxBlockSize();
    return limit > 0 ? uint64_t(limit) : 0;
}

void* GfxCommandWriter::Reserve(uint32_t size, uint32_t alignment)
{
    if (!m_Failed && m_Stream->GetMode() != ThreadedStreamBufferMode::Growable)
        return m_Stream->ReserveWrite(size, alignment);
    return ReserveSlow(size, alignment);
}

void GfxCommandWriter::FailRecording()
{
    LOG_ERROR("Out of memory: a display-list recording would pass %llu bytes; the recording is dropped",
              (unsigned long long)m_GrowableLimit);
    m_Failed = true;
}

void* GfxCommandWriter::ReserveSlow(uint32_t size, uint32_t alignment)
{
    if (!m_Failed)
    {
        const uint64_t end = ((uint64_t(m_Stream->GetCurrentSize()) + alignment - 1) & ~uint64_t(alignment - 1)) + size;
        if (end <= m_GrowableLimit)
            return m_Stream->ReserveWrite(size, alignment);
        FailRecording();
    }
    // Writes after a failure land in scratch memory and are thrown away.
    if (size <= sizeof(m_Scratch))
        return m_Scratch;
    BRUME_ASSERT(size <= 0x10000); // only fixed records reach here
    if (size > m_ScratchSize)
    {
        if (m_ScratchBlock != nullptr)
            BRUME_FREE(kMemGfxThread, m_ScratchBlock);
        m_ScratchBlock = static_cast<char*>(BRUME_MALLOC_ALIGNED(kMemGfxThread, size, 16));
        m_ScratchSize = size;
    }
    return m_ScratchBlock;
}

void GfxCommandWriter::WriteDataBlock(const void* data, uint64_t size, bool byPointer)
{
    if (byPointer)
    {
        WritePointer(data);
        return;
    }
    if (m_Stream->GetMode() == ThreadedStreamBufferMode::Growable)
    {
        // A recording is replayed from memory: blocks of any size go inline.
        if (m_Failed)
            return;
        if (uint64_t(m_Stream->GetCurrentSize()) + RoundUp4(size) > m_GrowableLimit)
        {
            FailRecording();
            return;
        }
        char* target = static_cast<char*>(Reserve(RoundUp4(size), 4));
        if (!m_Failed && size != 0)
            std::memcpy(target, data, size);
        return;
    }
    if (size <= GetInlineLimit())
    {
        Publish();
        char* target = static_cast<char*>(Reserve(RoundUp4(size), 4));
        if (size != 0)
            std::memcpy(target, data, size);
        Publish();
        return;
    }
    // Larger than half the ring: chunks the reader drains as they arrive.
    BRUME_ASSERT(size <= 0xFFFFFFFFu);
    m_Stream->WriteStreamingData(data, uint32_t(size), 0, 4, kStreamChunk);
}

void GfxCommandWriter::WriteString(const char* text)
{
    const uint32_t length = uint32_t(std::strlen(text)) + 1;
    WriteValue<uint32_t>(length);
    char* target = static_cast<char*>(Reserve(RoundUp4(length), 4));
    std::memcpy(target, text, length);
}

void GfxCommandWriter::Publish()
{
    if (m_Failed)
        return;
    m_Stream->PublishWritePosition();
    m_Stream->SignalReader();
}

// ---------------------------------------------------------------- reader

GfxCommandReader::~GfxCommandReader()
{
    if (m_Temp != nullptr)
        BRUME_FREE(kMemGfxThread, m_Temp);
}

const void* GfxCommandReader::ReadDataBlock(uint64_t size, bool byPointer)
{
    if (byPointer)
        return ReadPointer<const void>();
    const int32_t limit = m_Stream->GetMaxBlockSize();
    if (limit <= 0 || size <= uint64_t(limit))
    {
        const void* data = m_Stream->AcquireRead(RoundUp4(size), 4);
        return data;
    }
    if (size > m_TempSize)
    {
        if (m_Temp != nullptr)
            BRUME_FREE(kMemGfxThread, m_Temp);
        m_Temp = static_cast<char*>(BRUME_MALLOC_ALIGNED(kMemGfxThread, size, 16));
        m_TempSize = size;
    }
    m_Stream->ReadStreamingData(m_Temp, uint32_t(size), 0, 4, kStreamChunk);
    return m_Temp;
}

const char* GfxCommandReader::ReadString()
{
    const uint32_t length = ReadValue<uint32_t>();
    return static_cast<const char*>(m_Stream->AcquireRead(RoundUp4(length), 4));
}
