#pragma once
// Heap allocator over TLSF pools: small requests come from pools of a fixed
// size (most recently used first), large ones are padded system blocks. Empty
// pools go back to the system at once. Serves the memory manager before the
// engine starts and after it stops ("ALLOC_FALLBACK").
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

namespace tlsf
{
struct Control;
}

template<typename LowLevel>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    // splitSize 0 keeps one pool list; otherwise requests below it get their own.
    DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* p, size_t size, size_t align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    bool CheckIntegrity() override;

    size_t GetPoolCount() const;

    // The rounded size a request occupies: aligned, then (above 32 bytes) up
    // to a multiple of the largest power of two not above size / 32.
    // 0 when the rounding overflows.
    static size_t RoundedRequestSize(size_t size, size_t align);

    struct Pool;
    struct LargeBlock;

private:
    struct PoolList
    {
        Pool* head = nullptr;
        Pool* tail = nullptr;
    };

    void* AllocateLocked(size_t size, size_t align);
    bool TryDeallocateLocked(void* p);
    Pool* FindPool(const void* p) const;
    LargeBlock* FindLarge(const void* p, LargeBlock** previous) const;
    void* AllocateFromPool(Pool* pool, size_t size, size_t align);
    Pool* CreatePool(PoolList& list, size_t size);
    void ReleasePool(Pool* pool);
    void* AllocateLarge(size_t size, size_t align);
    void Lock() const;
    void Unlock() const;

    size_t m_PoolSize;
    size_t m_SplitSize;
    bool m_UseLocking;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    LargeBlock* m_LargeBlocks = nullptr;
    mutable Mutex m_Mutex;
};
