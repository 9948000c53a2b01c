#pragma once
// Carries a stream of sized, aligned values from one writer to one reader.
//   Threaded: writer and reader are different threads sharing a ring; each
//             blocks only when the ring is full or empty and wakes the other
//             through a semaphore.
//   ReadOnly: the reader walks a block that is already complete.
//   Growable: one thread records into a block that grows on demand.
// The stream has no framing: the reader must ask for exactly the sequence of
// (size, alignment) the writer produced, because each side decides by
// itself when to jump back to the start of the ring.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class PlatformSemaphore;

enum class ThreadedStreamBufferMode : int32_t
{
    Threaded = 0,
    ReadOnly = 1,
    Growable = 2,
};

class ThreadedStreamBuffer
{
public:
    // Called with true just before a side blocks and false when it wakes.
    typedef void (*BlockHook)(bool blocking);
    // Called while the reader spins; true when it did useful work.
    typedef bool (*SpinHook)();
    // Called while the reader spins and around its blocking wait.
    typedef void (*WaitHook)(ThreadedStreamBuffer* buffer);

    static constexpr uint32_t kSpinCount = 10000;

    // Create follows separately.
    explicit ThreadedStreamBuffer(MemLabelId label);
    ThreadedStreamBuffer(ThreadedStreamBufferMode mode, uint32_t size, MemLabelId label);
    // A read-only view of a complete block (borrowed): all of it readable.
    ThreadedStreamBuffer(const void* data, uint32_t size);
    virtual ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    void Create(ThreadedStreamBufferMode mode, uint32_t size);
    void CreateSemaphores();
    void DestroySemaphores();

    // ---- writer side (one thread)
    // Room for `size` bytes at `alignment` (a power of two; at most 64, the
    // block's own alignment); waits or grows as needed. Sizes are multiples
    // of 4.
    void* ReserveWrite(uint32_t size, uint32_t alignment = 4)
    {
        uint32_t start = AlignedOffset(m_Writer.offset, alignment);
        uint32_t end = start + size;
        if (end > m_Writer.limit)
        {
            const Range range = WaitForWriteRange(start, end);
            start = range.start;
            end = range.end;
        }
        m_Writer.offset = end;
        return m_Writer.block + start;
    }
    // Makes everything reserved so far visible to the reader; writers publish
    // after each command or batch, then SignalReader.
    void PublishWritePosition();
    // Wakes the reader if it sleeps; nothing otherwise.
    virtual void SignalReader();
    // A block of any size, in chunks the reader consumes as they arrive;
    // signalMode 1 always signals the reader at the end. A chunk (rounded up)
    // must not exceed half the ring.
    void WriteStreamingData(const void* data, uint32_t size, uint32_t signalMode = 0, uint32_t alignment = 4,
                            uint32_t chunkSize = 4096);
    // A Growable recording starts over.
    void ClearWrittenData();
    // Growable: bytes recorded so far; otherwise the block size.
    uint32_t GetCurrentSize() const;

    // ---- reader side (one thread)
    // The next `size` bytes at `alignment`, waiting for them as needed. A
    // stream without a writer thread cannot wait: reading past its end is a
    // contract violation and gives null.
    void* AcquireRead(uint32_t size, uint32_t alignment = 4)
    {
        uint32_t start = AlignedOffset(m_Reader.offset, alignment);
        uint32_t end = start + size;
        if (end > m_Reader.limit)
        {
            const Range range = WaitForReadRange(start, end);
            if (range.start == kNoRange)
                return nullptr;
            start = range.start;
            end = range.end;
        }
        m_Reader.offset = end;
        return m_Reader.block + start;
    }
    void PublishReadPosition();
    // Wakes the writer if it sleeps; nothing otherwise.
    void SignalWriter();
    // The counterpart of WriteStreamingData; a null destination skips the data.
    void ReadStreamingData(void* destination, uint32_t size, uint32_t signalMode = 0, uint32_t alignment = 4,
                           uint32_t chunkSize = 4096);
    void* GetReadBuffer() const { return m_Reader.block; }

    ThreadedStreamBufferMode GetMode() const { return m_Mode; }
    // The largest block to write in one piece; larger ones are streamed.
    int32_t GetMaxBlockSize() const { return m_MaxBlockSize; }

    void SetReaderBlockHook(BlockHook hook) { m_ReaderBlockHook = hook; }
    void SetWriterBlockHook(BlockHook hook) { m_WriterBlockHook = hook; }
    void SetReaderSpinHook(SpinHook hook) { m_ReaderSpinHook = hook; }
    // May be installed and removed by another thread while the reader runs.
    void SetReaderWaitHook(WaitHook hook) { m_ReaderWaitHook.store(hook, std::memory_order_release); }

    virtual void ResetState();

protected:
    struct Range
    {
        uint32_t start;
        uint32_t end;
    };
    static constexpr uint32_t kNoRange = 0xffffffffu;

    // Offsets are 4-aligned already; larger alignments round up.
    static uint32_t AlignedOffset(uint32_t offset, uint32_t alignment)
    {
        return alignment > 4 ? (offset + alignment - 1) & ~(alignment - 1) : offset;
    }

    // Both return the range to use, which differs from the one passed when it
    // moved to the start of the block.
    virtual Range WaitForReadRange(uint32_t start, uint32_t end);
    virtual Range WaitForWriteRange(uint32_t start, uint32_t end);

private:
    void ClearSides();
    void UpdateReadLimit();
    void UpdateWriteLimit();
    void BlockReader();
    void BlockWriter();

    // Each side's state sits in a cache line of its own and is touched by
    // that side only (the other side's waiting flag aside); positions are
    // 32-bit counters that may wrap, compared by signed difference.
    struct alignas(64) ReaderState
    {
        char* block;
        uint32_t offset;
        uint32_t limit; // readable up to here
        uint32_t blockSize;
        uint32_t base;            // total size of the laps already read
        uint32_t lastSeenWriter;  // writer position when last read
        std::atomic<uint32_t> writerWaiting;
    };
    struct alignas(64) WriterState
    {
        char* block;
        uint32_t offset;
        uint32_t limit; // free up to here
        uint32_t blockSize;
        uint32_t base;
        uint32_t lastSeenReader;
        std::atomic<uint32_t> readerWaiting;
    };

    ThreadedStreamBufferMode m_Mode;
    int32_t m_MaxBlockSize;
    char* m_Block; // owned; null for a read-only view
    MemLabelId m_Label;
    PlatformSemaphore* m_WriterSemaphore;
    PlatformSemaphore* m_ReaderSemaphore;
    alignas(64) std::atomic<uint32_t> m_ReaderPosition{0};
    alignas(64) std::atomic<uint32_t> m_WriterPosition{0};
    ReaderState m_Reader;
    WriterState m_Writer;
    BlockHook m_ReaderBlockHook;
    BlockHook m_WriterBlockHook;
    SpinHook m_ReaderSpinHook;
    alignas(64) std::atomic<WaitHook> m_ReaderWaitHook{nullptr};
};
