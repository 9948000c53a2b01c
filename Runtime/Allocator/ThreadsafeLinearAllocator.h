#pragma once
// Job temporary memory: lock-free bump allocation from fixed-size blocks shared
// by all threads, for memory that lives at most a few frames. A block is
// recycled as soon as all of its allocations are freed; when none is free the
// requests go to the overflow label. Allocations are tagged with a frame slot
// (0-3) so that frame maintenance can report those held four frames or more.
#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(size_t blockSize, int maxBlockCount, bool warnAboutLeaks, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* p, size_t size, size_t align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    void FrameMaintenance(bool cleanup) override;

    int GetBlockCount() const { return m_BlockCount.load(); }
    int GetOverflowCount() const { return m_OverflowCount.load(); }

    static constexpr uint64_t kMagic = 0xD06F00D;
    static constexpr uint64_t kFreedMagic = 0xDCDCDCD;

private:
    struct Block
    {
        char* start;
        std::atomic<uint32_t> used;
        std::atomic<int32_t> live;
    };
    bool AcquireBlockLocked();

    size_t m_BlockSize;
    int m_MaxBlockCount;
    bool m_WarnAboutLeaks;
    Block* m_Blocks;
    std::atomic<int> m_BlockCount{0}; // blocks [0, count) are published
    std::atomic<int> m_Current{-1};
    std::atomic<int> m_OverflowCount{0};
    std::atomic<int> m_FrameSlot{0};
    std::atomic<int> m_FrameCounts[4] = {};
    Mutex m_Mutex;
};
