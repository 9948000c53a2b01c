#pragma once
// Writing and reading the command stream of the threaded device. Items are
// 4-aligned; 8-byte items go at the next multiple of 8 unless written as
// unaligned values. Reader and writer make the same wrap decisions because
// they ask for the same sizes at the same positions.
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

class GfxCommandWriter
{
public:
    // The most a growable (display-list) stream may hold: positions are
    // 32-bit, so a recording that would pass this fails instead of wrapping.
    static constexpr uint64_t kGrowableLimit = 0xFFFFFF00u;

    explicit GfxCommandWriter(ThreadedStreamBuffer* stream = nullptr) : m_Stream(stream) {}

    void SetStream(ThreadedStreamBuffer* stream) { m_Stream = stream; }
    ThreadedStreamBuffer* GetStream() const { return m_Stream; }
    // Tests lower the growable limit to reach it without gigabytes.
    void SetGrowableLimit(uint64_t limit) { m_GrowableLimit = limit; }
    // True once a growable recording ran out of room; later writes go to a
    // scratch area and the recording must be discarded.
    bool HasFailed() const { return m_Failed; }
    void ClearFailure() { m_Failed = false; }

    void WriteCommand(GfxCommand id) { WriteValue<uint32_t>(id); }
    template <class T> void WriteValue(const T& value)
    {
        static_assert(sizeof(T) == 4, "4-byte items only");
        std::memcpy(Reserve(4, 4), &value, 4);
    }
    void WriteBool(bool value) { WriteValue<uint32_t>(value ? 1u : 0u); }
    void WriteAlignedValue(uint64_t value) { std::memcpy(Reserve(8, 8), &value, 8); }
    void WritePointer(const void* pointer) { WriteAlignedValue(uint64_t(uintptr_t(pointer))); }
    // size is a multiple of 4; 8-byte fields inside sit wherever the record
    // puts them and are copied with memcpy on both sides.
    void WriteRecord(const void* data, uint32_t size, uint32_t alignment = 4)
    {
        std::memcpy(Reserve(size, alignment), data, size);
    }
    // A block the caller passes: by pointer, inline, or streamed in chunks.
    void WriteDataBlock(const void* data, uint64_t size, bool byPointer = false);
    // Length word (with the terminator) then the zero-terminated bytes.
    void WriteString(const char* text);
    // Makes the writes visible and wakes a waiting reader.
    void Publish();
    // Inline limit of the current stream.
    uint64_t GetInlineLimit() const;

private:
    void* Reserve(uint32_t size, uint32_t alignment);
    void* ReserveSlow(uint32_t size, uint32_t alignment);
    void FailRecording();

    ThreadedStreamBuffer* m_Stream;
    uint64_t m_GrowableLimit = kGrowableLimit;
    bool m_Failed = false;
    alignas(8) char m_Scratch[64];
    char* m_ScratchBlock = nullptr;
    uint32_t m_ScratchSize = 0;

public:
    ~GfxCommandWriter();
    GfxCommandWriter(const GfxCommandWriter&) = delete;
    GfxCommandWriter& operator=(const GfxCommandWriter&) = delete;
};

class GfxCommandReader
{
public:
    explicit GfxCommandReader(ThreadedStreamBuffer* stream = nullptr) : m_Stream(stream) {}
    ~GfxCommandReader();
    GfxCommandReader(const GfxCommandReader&) = delete;
    GfxCommandReader& operator=(const GfxCommandReader&) = delete;

    void SetStream(ThreadedStreamBuffer* stream) { m_Stream = stream; }
    ThreadedStreamBuffer* GetStream() const { return m_Stream; }

    template <class T> T ReadValue()
    {
        static_assert(sizeof(T) == 4, "4-byte items only");
        T value;
        std::memcpy(&value, m_Stream->AcquireRead(4, 4), 4);
        return value;
    }
    GfxCommand ReadCommand() { return GfxCommand(ReadValue<uint32_t>()); }
    bool ReadBool() { return (ReadValue<uint32_t>() & 0xff) != 0; }
    uint64_t ReadAlignedValue()
    {
        uint64_t value;
        std::memcpy(&value, m_Stream->AcquireRead(8, 8), 8);
        return value;
    }
    template <class T> T* ReadPointer() { return reinterpret_cast<T*>(uintptr_t(ReadAlignedValue())); }
    void ReadRecord(void* destination, uint32_t size, uint32_t alignment = 4)
    {
        std::memcpy(destination, m_Stream->AcquireRead(size, alignment), size);
    }
    // The bytes of a data block; valid until the next ReadDataBlock.
    const void* ReadDataBlock(uint64_t size, bool byPointer = false);
    // A string written by WriteString; valid until the next read of the stream.
    const char* ReadString();
    void Publish() { m_Stream->PublishReadPosition(); m_Stream->SignalWriter(); }

private:
    ThreadedStreamBuffer* m_Stream;
    char* m_Temp = nullptr;
    uint64_t m_TempSize = 0;
};
