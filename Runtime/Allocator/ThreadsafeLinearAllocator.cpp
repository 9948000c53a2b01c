#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include <new>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

// Header (16 bytes) before each pointer: the requested size, then a word with
// bits 0-7 the block index, bit 8 "overflow", bits 9-31 the distance from the
// reservation start to the pointer, bits 32-59 the magic, bits 60-63 the frame
// slot.
namespace
{
constexpr uint64_t kOverflowBit = 1u << 8;
constexpr uint32_t kNoWarningModes = 0x40200; // warning, no stack trace

struct LinearHeader
{
    uint64_t size;
    uint64_t word;
};
LinearHeader* LinearHeaderOf(const void* p)
{
    return reinterpret_cast<LinearHeader*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(LinearHeader));
}
uint64_t Magic(uint64_t word)
{
    return (word >> 32) & 0xFFFFFFFu;
}
const char* const kDebugHint =
    "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator. This will output the callstacks of the leaked allocations";
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(size_t blockSize, int maxBlockCount, bool warnAboutLeaks, const char* name)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlockCount(maxBlockCount), m_WarnAboutLeaks(warnAboutLeaks)
{
    m_Blocks = static_cast<Block*>(LowLevelAllocator::Malloc(sizeof(Block) * static_cast<size_t>(maxBlockCount)));
    if (m_Blocks == nullptr)
    {
        m_MaxBlockCount = 0;
        return;
    }
    for (int i = 0; i < maxBlockCount; ++i)
        new (&m_Blocks[i]) Block{nullptr, {0}, {0}};
    Mutex::AutoLock lock(m_Mutex);
    AcquireBlockLocked();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    for (int i = 0, n = m_BlockCount.load(); i < n; ++i)
        LowLevelAllocator::Free(m_Blocks[i].start);
    LowLevelAllocator::Free(m_Blocks);
}

bool ThreadsafeLinearAllocator::AcquireBlockLocked()
{
    int current = m_Current.load();
    int count = m_BlockCount.load();
    for (int i = 0; i < count; ++i)
    {
        if (i != current && m_Blocks[i].live.load() == 0)
        {
            m_Blocks[i].used.store(0);
            m_Current.store(i);
            return true;
        }
    }
    if (count < m_MaxBlockCount)
    {
        char* start = static_cast<char*>(LowLevelAllocator::Malloc(m_BlockSize));
        if (start == nullptr)
            return false;
        Block& b = m_Blocks[count];
        b.start = start;
        b.used.store(0);
        b.live.store(0);
        m_BlockCount.store(count + 1);
        m_Current.store(count);
        return true;
    }
    return false;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t align)
{
    if (size > SIZE_MAX - align - 15)
        return nullptr;
    size_t total = size + align + 15;
    char* start = nullptr;
    int index = -1;
    if (total < m_BlockSize)
    {
        for (;;)
        {
            int current = m_Current.load(std::memory_order_acquire);
            if (current < 0)
                break;
            Block& b = m_Blocks[current];
            b.live.fetch_add(1);
            uint64_t used = static_cast<uint64_t>(b.used.fetch_add(static_cast<uint32_t>(total))) + total;
            if (used <= m_BlockSize)
            {
                start = b.start + used - total;
                index = current;
                break;
            }
            b.live.fetch_sub(1);
            Mutex::AutoLock lock(m_Mutex);
            if (m_Current.load() == current && !AcquireBlockLocked())
                m_Current.store(-1);
        }
    }
    if (start == nullptr)
    {
        start = static_cast<char*>(MemoryManager::Get().Allocate(total, 16, kMemTempOverflow, kAllocateOptionNone, "", __LINE__));
        if (start == nullptr)
            return nullptr;
        m_OverflowCount.fetch_add(1);
    }
    uintptr_t p = (reinterpret_cast<uintptr_t>(start) + 15 + align) & ~(uintptr_t(align) - 1);
    int slot = m_FrameSlot.load(std::memory_order_relaxed);
    uint64_t distance = p - reinterpret_cast<uintptr_t>(start);
    uint64_t word = (index >= 0 ? static_cast<uint64_t>(index) & 0xFF : kOverflowBit) | (distance << 9) | (kMagic << 32) |
                    (static_cast<uint64_t>(slot) << 60);
    LinearHeader* h = LinearHeaderOf(reinterpret_cast<void*>(p));
    h->size = size;
    h->word = word;
    m_FrameCounts[slot].fetch_add(1);
    return reinterpret_cast<void*>(p);
}

void ThreadsafeLinearAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    LinearHeader* h = LinearHeaderOf(p);
    uint64_t word = h->word;
    if (Magic(word) != kMagic)
    {
        LOG_WITH_MODE(LogMode::kError, 0, "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
        return;
    }
    h->word = (word & ~(uint64_t(0xFFFFFFF) << 32)) | (kFreedMagic << 32);
    m_FrameCounts[word >> 60].fetch_sub(1);
    if (word & kOverflowBit)
    {
        char* start = static_cast<char*>(p) - ((word >> 9) & 0x7FFFFF);
        MemoryManager::Get().Deallocate(start, kMemTempOverflow);
        m_OverflowCount.fetch_sub(1);
        return;
    }
    int index = static_cast<int>(word & 0xFF);
    if (m_Blocks[index].live.fetch_sub(1) == 1 && m_Current.load() < 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_Current.load() < 0 && m_Blocks[index].live.load() == 0)
        {
            m_Blocks[index].used.store(0);
            m_Current.store(index);
        }
    }
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* p)
{
    Deallocate(p);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* p, size_t size, size_t align)
{
    if (p == nullptr)
        return Allocate(size, align);
    size_t old = GetPtrSize(p);
    if (old >= size && (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0)
        return p;
    return ReallocateByCopy(p, size, align);
}

bool ThreadsafeLinearAllocator::Contains(const void* p)
{
    const char* c = static_cast<const char*>(p);
    for (int i = 0, n = m_BlockCount.load(); i < n; ++i)
        if (c >= m_Blocks[i].start && c < m_Blocks[i].start + m_BlockSize)
            return true;
    if (m_OverflowCount.load() > 0)
        return MemoryManager::Get().GetAllocator(kMemTempOverflow)->Contains(p);
    return false;
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* p)
{
    return static_cast<size_t>(LinearHeaderOf(p)->size);
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    for (int i = 0, n = m_BlockCount.load(); i < n; ++i)
    {
        if (m_Blocks[i].live.load() > 0)
        {
            size_t used = m_Blocks[i].used.load();
            total += used < m_BlockSize ? used : m_BlockSize;
        }
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return m_BlockSize * static_cast<size_t>(m_BlockCount.load());
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    int next = (m_FrameSlot.load() + 1) & 3;
    int stale = m_FrameCounts[next].exchange(0);
    if (stale > 0 && m_WarnAboutLeaks)
    {
        LOG_WITH_MODE(kNoWarningModes, 0, "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak");
        LOG_WITH_MODE(kNoWarningModes, 0, "%s", kDebugHint);
    }
    m_FrameSlot.store(next);
    if (cleanup)
    {
        for (int i = 0, n = m_BlockCount.load(); i < n; ++i)
        {
            if (m_Blocks[i].live.load() > 0)
            {
                LOG_WITH_MODE(kNoWarningModes, 0, "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance");
                LOG_WITH_MODE(kNoWarningModes, 0, "%s", kDebugHint);
                break;
            }
        }
    }
}
