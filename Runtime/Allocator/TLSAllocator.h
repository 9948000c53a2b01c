#pragma once
// Routes every request to the calling thread's own allocator (for the stack
// allocators: temporary memory without locks). A table of 128 slots lists the
// per-thread allocators for statistics and shutdown; a thread beyond that is
// served but not counted. Only one instance lives at a time.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

template<typename Allocator>
class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* p, size_t size, size_t align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    bool IsAssigned() const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    // The threads' peaks summed: an upper bound of the true peak.
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetAllocatorOverheadSize() const override;

    // Binds `allocator` (made by Allocator::Create) to the calling thread.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Unbinds and destroys the calling thread's allocator.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's allocator, or null (the binding lives with the
    // Allocator type: the memory manager's inline paths read it directly). A
    // retired one, left by an earlier router, is not this router's.
    static Allocator* Current()
    {
        Allocator* a = Allocator::CurrentOnThread();
        return a != nullptr && !a->IsRetired() ? a : nullptr;
    }
    Allocator* GetCurrentAllocator() const { return Current(); }

private:
    // Statistics sum over the listed threads' allocators.
    size_t SumOverThreads(size_t (BaseAllocator::*statistic)() const) const;

    Allocator* m_Threads[kMaxThreads] = {};
    mutable Mutex m_TableMutex;
};
