#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/PlatformSemaphore.h"

namespace
{
constexpr int32_t kUnlimitedBlockSize = 2147483647;
constexpr size_t kBlockAlignment = 64;

inline void ProcessorYieldHint()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Offset up to which a side may go: the other side's position relative to
// this side's lap, plus what the lap allows, clamped to the block.
inline uint32_t ClampedLimit(int64_t limit, uint32_t blockSize)
{
    if (limit < 0)
        return 0;
    return limit > int64_t(blockSize) ? blockSize : uint32_t(limit);
}

// A side that finds the other side's flag set clears it and signals; the
// compare-and-swap makes every signal match exactly one wait.
inline bool ClearWaitingFlag(std::atomic<uint32_t>& flag)
{
    uint32_t expected = 1;
    return flag.load(std::memory_order_seq_cst) == 1 &&
           flag.compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
}
// Before a side sleeps on its semaphore: it raises its waiting flag, and if
// the other side's position moved since it was last read, it takes the flag
// back itself and signals its own semaphore, so the wait returns at once.
// And it never sleeps while the other side sleeps: the two never wait for
// each other.
void PrepareToSleep(std::atomic<uint32_t>& ownWaiting, const std::atomic<uint32_t>& otherPosition, uint32_t lastSeen,
                    PlatformSemaphore* ownSemaphore, std::atomic<uint32_t>& otherWaiting, PlatformSemaphore* otherSemaphore)
{
    ownWaiting.store(1, std::memory_order_seq_cst);
    if (otherPosition.load(std::memory_order_seq_cst) != lastSeen && ClearWaitingFlag(ownWaiting))
        ownSemaphore->Signal();
    if (ClearWaitingFlag(otherWaiting))
        otherSemaphore->Signal();
}

// Writer and reader split a streamed block the same way.
inline uint32_t ChunkLength(uint32_t size, uint32_t offset, uint32_t chunkSize)
{
    return size - offset < chunkSize ? size - offset : chunkSize;
}

inline uint32_t RoundUp(uint32_t length, uint32_t alignment)
{
    const uint32_t unit = alignment > 4 ? alignment : 4;
    return (length + unit - 1) & ~(unit - 1);
}
} // namespace

ThreadedStreamBuffer::ThreadedStreamBuffer(MemLabelId label) : m_Label(label)
{
    ResetState();
}

ThreadedStreamBuffer::ThreadedStreamBuffer(ThreadedStreamBufferMode mode, uint32_t size, MemLabelId label)
    : m_Label(label)
{
    ResetState();
    Create(mode, size);
}

ThreadedStreamBuffer::ThreadedStreamBuffer(const void* data, uint32_t size) : m_Label(kMemDefault)
{
    ResetState();
    m_Mode = ThreadedStreamBufferMode::ReadOnly;
    m_ReaderPosition.store(0, std::memory_order_relaxed);
    m_Reader.block = static_cast<char*>(const_cast<void*>(data));
    m_Reader.limit = size;
    m_Reader.blockSize = size;
    m_Reader.lastSeenWriter = size;
    m_WriterPosition.store(size, std::memory_order_relaxed);
    m_MaxBlockSize = kUnlimitedBlockSize;
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    if (m_Block != nullptr)
        BRUME_FREE(m_Label, m_Block);
    DestroySemaphores();
}

void ThreadedStreamBuffer::ResetState()
{
    m_Mode = ThreadedStreamBufferMode::ReadOnly;
    m_MaxBlockSize = 0;
    m_Block = nullptr;
    ClearSides();
    m_ReaderBlockHook = nullptr;
    m_WriterBlockHook = nullptr;
    m_ReaderSpinHook = nullptr;
    m_ReaderWaitHook.store(nullptr, std::memory_order_relaxed);
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
}

void ThreadedStreamBuffer::ClearSides()
{
    m_Reader.block = nullptr;
    m_Reader.offset = m_Reader.limit = m_Reader.blockSize = m_Reader.base = m_Reader.lastSeenWriter = 0;
    m_Reader.writerWaiting.store(0, std::memory_order_relaxed);
    m_Writer.block = nullptr;
    m_Writer.offset = m_Writer.limit = m_Writer.blockSize = m_Writer.base = m_Writer.lastSeenReader = 0;
    m_Writer.readerWaiting.store(0, std::memory_order_relaxed);
}

void ThreadedStreamBuffer::Create(ThreadedStreamBufferMode mode, uint32_t size)
{
    m_Mode = mode;
    m_ReaderPosition.store(0, std::memory_order_relaxed);
    m_WriterPosition.store(0, std::memory_order_relaxed);
    ClearSides();

    if (size != 0)
    {
        m_Block = static_cast<char*>(BRUME_REALLOC_ALIGNED(m_Label, m_Block, size, kBlockAlignment));
        m_Reader.block = m_Block;
        m_Writer.block = m_Block;
    }
    m_Reader.blockSize = size;
    m_Writer.blockSize = size;
    m_Writer.limit = size;

    if (mode == ThreadedStreamBufferMode::Threaded)
        CreateSemaphores();
    m_MaxBlockSize = mode == ThreadedStreamBufferMode::Threaded ? int32_t(size / 2) : kUnlimitedBlockSize;
}

void ThreadedStreamBuffer::CreateSemaphores()
{
    if (m_WriterSemaphore != nullptr)
        return;
    m_WriterSemaphore = new (BRUME_MALLOC_ALIGNED(kMemThread, sizeof(PlatformSemaphore), 16)) PlatformSemaphore();
    m_WriterSemaphore->Create();
    m_ReaderSemaphore = new (BRUME_MALLOC_ALIGNED(kMemThread, sizeof(PlatformSemaphore), 16)) PlatformSemaphore();
    m_ReaderSemaphore->Create();
}

void ThreadedStreamBuffer::DestroySemaphores()
{
    if (m_WriterSemaphore == nullptr)
        return;
    m_WriterSemaphore->Destroy();
    m_WriterSemaphore->~PlatformSemaphore();
    BRUME_FREE(kMemThread, m_WriterSemaphore);
    m_ReaderSemaphore->Destroy();
    m_ReaderSemaphore->~PlatformSemaphore();
    BRUME_FREE(kMemThread, m_ReaderSemaphore);
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
}

// ---------------------------------------------------------------- writer

// Sequentially consistent, as is the load of the waiting flag after it: a
// reader that sets its flag and then reads this position, and a writer that
// publishes and then reads the flag, cannot both miss the other.
void ThreadedStreamBuffer::PublishWritePosition()
{
    m_WriterPosition.store(m_Writer.offset + m_Writer.base, std::memory_order_seq_cst);
}

void ThreadedStreamBuffer::SignalReader()
{
    if (ClearWaitingFlag(m_Writer.readerWaiting))
        m_ReaderSemaphore->Signal();
}

void ThreadedStreamBuffer::UpdateWriteLimit()
{
    const uint32_t readerPosition = m_ReaderPosition.load(std::memory_order_seq_cst);
    m_Writer.lastSeenReader = readerPosition;
    const int64_t limit = int64_t(int32_t(readerPosition - m_Writer.base)) + m_Writer.blockSize;
    m_Writer.limit = ClampedLimit(limit, m_Writer.blockSize);
}

void ThreadedStreamBuffer::BlockWriter()
{
    PrepareToSleep(m_Reader.writerWaiting, m_ReaderPosition, m_Writer.lastSeenReader, m_WriterSemaphore,
                   m_Writer.readerWaiting, m_ReaderSemaphore);
    if (m_WriterBlockHook != nullptr)
        m_WriterBlockHook(true);
    m_WriterSemaphore->Wait();
    if (m_WriterBlockHook != nullptr)
        m_WriterBlockHook(false);
}

ThreadedStreamBuffer::Range ThreadedStreamBuffer::WaitForWriteRange(uint32_t start, uint32_t end)
{
    if (m_Mode == ThreadedStreamBufferMode::Growable)
    {
        // A growable stream never wraps.
        uint32_t size = m_Writer.blockSize * 2;
        if (size < 4096)
            size = 4096;
        if (size < end)
            size = end;
        char* block = static_cast<char*>(BRUME_REALLOC_ALIGNED(m_Label, m_Block, size, kBlockAlignment));
        BRUME_ASSERT(block != nullptr);
        m_Block = block;
        m_Reader.block = block;
        m_Writer.block = block;
        m_Reader.blockSize = size;
        m_Writer.blockSize = size;
        m_Writer.limit = size;
        return {start, end};
    }

    if (end > m_Writer.blockSize)
    {
        // The range moves to the next lap; the bytes left at the end of
        // this one are never read.
        const uint32_t length = end - start;
        start = 0;
        end = length;
        m_Writer.offset = 0;
        m_Writer.base += m_Writer.blockSize;
    }
    // More than the ring holds would never fit: the writer would wait forever.
    BRUME_ASSERT(end <= m_Writer.blockSize);

    UpdateWriteLimit();
    for (uint32_t spin = 0; end > m_Writer.limit && spin < kSpinCount; ++spin)
        UpdateWriteLimit();
    while (end > m_Writer.limit)
    {
        BlockWriter();
        UpdateWriteLimit();
    }
    return {start, end};
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t signalMode, uint32_t alignment,
                                              uint32_t chunkSize)
{
    *static_cast<uint32_t*>(ReserveWrite(4, 4)) = size;
    const char* source = static_cast<const char*>(data);
    for (uint32_t offset = 0; offset < size; offset += chunkSize)
    {
        const uint32_t length = ChunkLength(size, offset, chunkSize);
        std::memcpy(ReserveWrite(RoundUp(length, alignment), alignment), source + offset, length);
        PublishWritePosition();
        SignalReader();
    }
    PublishWritePosition();
    if (signalMode == 1 || m_Writer.readerWaiting.load(std::memory_order_seq_cst) == 1)
        SignalReader();
}

void ThreadedStreamBuffer::ClearWrittenData()
{
    m_Writer.offset = 0;
    m_WriterPosition.store(0, std::memory_order_release);
}

uint32_t ThreadedStreamBuffer::GetCurrentSize() const
{
    return m_Mode == ThreadedStreamBufferMode::Growable ? m_Writer.offset : m_Writer.blockSize;
}

// ---------------------------------------------------------------- reader

void ThreadedStreamBuffer::PublishReadPosition()
{
    m_ReaderPosition.store(m_Reader.offset + m_Reader.base, std::memory_order_seq_cst);
}

void ThreadedStreamBuffer::SignalWriter()
{
    if (ClearWaitingFlag(m_Reader.writerWaiting))
        m_WriterSemaphore->Signal();
}

void ThreadedStreamBuffer::UpdateReadLimit()
{
    const uint32_t writerPosition = m_WriterPosition.load(std::memory_order_seq_cst);
    m_Reader.lastSeenWriter = writerPosition;
    m_Reader.limit = ClampedLimit(int32_t(writerPosition - m_Reader.base), m_Reader.blockSize);
}

void ThreadedStreamBuffer::BlockReader()
{
    PrepareToSleep(m_Writer.readerWaiting, m_WriterPosition, m_Reader.lastSeenWriter, m_ReaderSemaphore,
                   m_Reader.writerWaiting, m_WriterSemaphore);
    if (m_ReaderBlockHook != nullptr)
        m_ReaderBlockHook(true);
    if (WaitHook hook = m_ReaderWaitHook.load(std::memory_order_acquire))
        hook(this);
    m_ReaderSemaphore->Wait();
    if (WaitHook hook = m_ReaderWaitHook.load(std::memory_order_acquire))
        hook(this);
    if (m_ReaderBlockHook != nullptr)
        m_ReaderBlockHook(false);
}

ThreadedStreamBuffer::Range ThreadedStreamBuffer::WaitForReadRange(uint32_t start, uint32_t end)
{
    if (end > m_Reader.blockSize)
    {
        const uint32_t length = end - start;
        start = 0;
        end = length;
        m_Reader.offset = 0;
        m_Reader.base += m_Reader.blockSize;
    }
    UpdateReadLimit();
    if (end <= m_Reader.limit)
        return {start, end};

    // Without a writer thread nothing more will come.
    if (m_ReaderSemaphore == nullptr)
    {
        BRUME_ASSERT_MSG(false, "read of %u bytes past the end of a stream without a writer thread", end - start);
        return {kNoRange, kNoRange};
    }

    uint32_t spin = 0;
    for (;;)
    {
        if (WaitHook hook = m_ReaderWaitHook.load(std::memory_order_acquire))
            hook(this);
        if (m_ReaderSpinHook != nullptr && m_ReaderSpinHook())
        {
            spin = 0;
        }
        else
        {
            ProcessorYieldHint();
            if (spin < kSpinCount)
                ++spin;
            else
                BlockReader();
        }
        UpdateReadLimit();
        if (end <= m_Reader.limit)
            return {start, end};
    }
}

void ThreadedStreamBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t signalMode,
                                             uint32_t alignment, uint32_t chunkSize)
{
    AcquireRead(4, 4); // the size the writer recorded; the caller knows it
    char* target = static_cast<char*>(destination);
    for (uint32_t offset = 0; offset < size; offset += chunkSize)
    {
        const uint32_t length = ChunkLength(size, offset, chunkSize);
        const void* chunk = AcquireRead(RoundUp(length, alignment), alignment);
        if (target != nullptr && chunk != nullptr)
            std::memcpy(target + offset, chunk, length);
        PublishReadPosition();
        SignalWriter();
    }
    PublishReadPosition();
    if (signalMode == 1 || m_Reader.writerWaiting.load(std::memory_order_seq_cst) == 1)
        SignalWriter();
}
