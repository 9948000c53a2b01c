#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/BrumeDefaultAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "platform/tlsf/Tlsf.h"

// A pool's record sits at the start of its own system block, ahead of the
// TLSF area; a large block's list node sits ahead of its padded block.
template<typename LowLevel>
struct DynamicHeapAllocator<LowLevel>::Pool
{
    Pool* previous;
    Pool* next;
    PoolList* list;
    char* memory;
    size_t length;
    tlsf::Control* tlsf;
    int32_t liveBlocks;
};

template<typename LowLevel>
struct DynamicHeapAllocator<LowLevel>::LargeBlock
{
    LargeBlock* next;
    size_t systemSize;
    size_t requestedSize;
    void* pointer;
};

namespace
{
constexpr size_t kRecordSpace = 64; // room for a pool record or a large-block node

template<typename List, typename Pool>
void Unlink(List& list, Pool* pool)
{
    (pool->previous != nullptr ? pool->previous->next : list.head) = pool->next;
    (pool->next != nullptr ? pool->next->previous : list.tail) = pool->previous;
    pool->previous = pool->next = nullptr;
}
template<typename List, typename Pool>
void PushFront(List& list, Pool* pool)
{
    pool->previous = nullptr;
    pool->next = list.head;
    (list.head != nullptr ? list.head->previous : list.tail) = pool;
    list.head = pool;
}
}

template<typename LowLevel>
DynamicHeapAllocator<LowLevel>::DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name)
    : BaseAllocator(name), m_PoolSize(poolSize), m_SplitSize(splitSize), m_UseLocking(useLocking)
{
    static_assert(sizeof(Pool) <= kRecordSpace && sizeof(LargeBlock) <= kRecordSpace, "record space too small");
}

template<typename LowLevel>
DynamicHeapAllocator<LowLevel>::~DynamicHeapAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        while (list->head != nullptr)
        {
            Pool* pool = list->head;
            Unlink(*list, pool);
            tlsf::Destroy(pool->tlsf);
            LowLevel::Free(pool->memory);
        }
    }
}

template<typename LowLevel>
void DynamicHeapAllocator<LowLevel>::Lock() const
{
    if (m_UseLocking)
        m_Mutex.Lock();
}

template<typename LowLevel>
void DynamicHeapAllocator<LowLevel>::Unlock() const
{
    if (m_UseLocking)
        m_Mutex.Unlock();
}

template<typename LowLevel>
size_t DynamicHeapAllocator<LowLevel>::RoundedRequestSize(size_t size, size_t align)
{
    if (size > SIZE_MAX - (align - 1))
        return 0;
    size = (size + align - 1) & ~(align - 1);
    if (size > 32)
    {
        size_t granule = size_t(1) << (63 - __builtin_clzll(size / 32));
        if (size > SIZE_MAX - (granule - 1))
            return 0;
        size = (size + granule - 1) & ~(granule - 1);
    }
    return size;
}

template<typename LowLevel>
typename DynamicHeapAllocator<LowLevel>::Pool* DynamicHeapAllocator<LowLevel>::FindPool(const void* p) const
{
    const char* c = static_cast<const char*>(p);
    for (const PoolList* list : {&m_SmallPools, &m_LargePools})
        for (Pool* pool = list->head; pool != nullptr; pool = pool->next)
            if (c >= pool->memory && c < pool->memory + pool->length)
                return pool;
    return nullptr;
}

template<typename LowLevel>
typename DynamicHeapAllocator<LowLevel>::LargeBlock* DynamicHeapAllocator<LowLevel>::FindLarge(const void* p, LargeBlock** previous) const
{
    LargeBlock* before = nullptr;
    for (LargeBlock* block = m_LargeBlocks; block != nullptr; before = block, block = block->next)
    {
        if (block->pointer == p)
        {
            if (previous != nullptr)
                *previous = before;
            return block;
        }
    }
    return nullptr;
}

template<typename LowLevel>
void* DynamicHeapAllocator<LowLevel>::AllocateFromPool(Pool* pool, size_t size, size_t align)
{
    void* p = tlsf::AllocateAligned(pool->tlsf, align, size);
    if (p != nullptr)
    {
        ++pool->liveBlocks;
        AddAllocation(tlsf::BlockSize(p), 0, 0);
    }
    return p;
}

template<typename LowLevel>
typename DynamicHeapAllocator<LowLevel>::Pool* DynamicHeapAllocator<LowLevel>::CreatePool(PoolList& list, size_t size)
{
    size_t request = m_PoolSize;
    char* memory = nullptr;
    for (;;)
    {
        memory = static_cast<char*>(LowLevel::Malloc(request));
        if (memory != nullptr)
            break;
        request /= 2;
        if (request <= 2 * size)
            return nullptr;
    }
    tlsf::Control* control = tlsf::Create(memory + kRecordSpace, request - kRecordSpace);
    if (control == nullptr)
    {
        LowLevel::Free(memory);
        return nullptr;
    }
    m_ReservedBytes += request;
    Pool* pool = reinterpret_cast<Pool*>(memory);
    *pool = Pool{nullptr, nullptr, &list, memory, request, control, 0};
    PushFront(list, pool);
    return pool;
}

template<typename LowLevel>
void DynamicHeapAllocator<LowLevel>::ReleasePool(Pool* pool)
{
    Unlink(*pool->list, pool);
    tlsf::Destroy(pool->tlsf);
    m_ReservedBytes -= pool->length;
    LowLevel::Free(pool->memory);
}

template<typename LowLevel>
void* DynamicHeapAllocator<LowLevel>::AllocateLarge(size_t size, size_t align)
{
    size_t systemSize = kRecordSpace + PaddedBlock::SystemSize(size, align);
    char* memory = nullptr;
    for (int attempt = 1;; ++attempt)
    {
        memory = static_cast<char*>(LowLevel::Malloc(systemSize));
        if (memory != nullptr)
            break;
        if (attempt == 5)
        {
            ConsolePrintf("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                          static_cast<unsigned long long>(size));
            return nullptr;
        }
        ConsolePrintf("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n",
                      attempt, static_cast<unsigned long long>(size));
        Thread::Sleep(attempt * 0.05);
    }
    void* p = PaddedBlock::Write(memory + kRecordSpace, size, align);
    LargeBlock* block = reinterpret_cast<LargeBlock*>(memory);
    *block = LargeBlock{m_LargeBlocks, systemSize, size, p};
    m_LargeBlocks = block;
    AddAllocation(size, systemSize - size, size);
    return p;
}

template<typename LowLevel>
void* DynamicHeapAllocator<LowLevel>::AllocateLocked(size_t size, size_t align)
{
    size_t rounded = RoundedRequestSize(size, align);
    if (rounded == 0)
    {
        LOG_WITH_MODE(0x11, 0, "Size overflow in allocator.");
        return nullptr;
    }
    // The thresholds look at the request as made: a 255 KiB request in 1 MiB
    // pools is small even though it rounds up to 256 KiB.
    PoolList& list = size < m_SplitSize ? m_SmallPools : m_LargePools;
    if (size < m_PoolSize && list.head != nullptr)
    {
        if (void* p = AllocateFromPool(list.head, rounded, align))
            return p;
    }
    if (size < m_PoolSize / 4)
    {
        for (Pool* pool = list.tail; pool != nullptr; pool = pool->previous)
        {
            if (void* p = AllocateFromPool(pool, rounded, align))
            {
                Unlink(list, pool);
                PushFront(list, pool);
                return p;
            }
        }
        if (Pool* pool = CreatePool(list, rounded))
        {
            if (void* p = AllocateFromPool(pool, rounded, align))
                return p;
        }
    }
    return AllocateLarge(rounded, align);
}

template<typename LowLevel>
void* DynamicHeapAllocator<LowLevel>::Allocate(size_t size, size_t align)
{
    Lock();
    void* p = AllocateLocked(size, align);
    Unlock();
    return p;
}

template<typename LowLevel>
bool DynamicHeapAllocator<LowLevel>::TryDeallocateLocked(void* p)
{
    if (Pool* pool = FindPool(p))
    {
        RemoveAllocation(tlsf::BlockSize(p), 0, 0);
        tlsf::Free(pool->tlsf, p);
        if (--pool->liveBlocks == 0)
            ReleasePool(pool);
        return true;
    }
    LargeBlock* previous = nullptr;
    if (LargeBlock* block = FindLarge(p, &previous))
    {
        RemoveAllocation(block->requestedSize, block->systemSize - block->requestedSize, block->requestedSize);
        (previous != nullptr ? previous->next : m_LargeBlocks) = block->next;
        LowLevel::Free(block);
        return true;
    }
    return false;
}

template<typename LowLevel>
bool DynamicHeapAllocator<LowLevel>::TryDeallocate(void* p)
{
    if (p == nullptr)
        return false;
    Lock();
    bool found = TryDeallocateLocked(p);
    Unlock();
    return found;
}

template<typename LowLevel>
void DynamicHeapAllocator<LowLevel>::Deallocate(void* p)
{
    TryDeallocate(p);
}

template<typename LowLevel>
void* DynamicHeapAllocator<LowLevel>::Reallocate(void* p, size_t size, size_t align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    Lock();
    size_t oldSize = 0;
    if (Pool* pool = FindPool(p))
    {
        oldSize = tlsf::BlockSize(p);
        size_t rounded = size <= SIZE_MAX - (align - 1) ? (size + align - 1) & ~(align - 1) : 0;
        void* q = rounded != 0 ? tlsf::ReallocateAligned(pool->tlsf, p, align, rounded) : nullptr;
        if (q != nullptr)
        {
            m_AllocatedBytes += tlsf::BlockSize(q);
            UpdatePeak();
            m_AllocatedBytes -= oldSize;
            Unlock();
            return q;
        }
    }
    else if (LargeBlock* block = FindLarge(p, nullptr))
        oldSize = block->requestedSize;
    else
    {
        Unlock();
        return nullptr; // not ours
    }
    void* fresh = AllocateLocked(size, align);
    if (fresh != nullptr)
    {
        std::memcpy(fresh, p, oldSize < size ? oldSize : size);
        TryDeallocateLocked(p);
    }
    Unlock();
    return fresh;
}

template<typename LowLevel>
bool DynamicHeapAllocator<LowLevel>::Contains(const void* p)
{
    Lock();
    bool found = FindPool(p) != nullptr || FindLarge(p, nullptr) != nullptr;
    Unlock();
    return found;
}

template<typename LowLevel>
size_t DynamicHeapAllocator<LowLevel>::GetPtrSize(const void* p)
{
    Lock();
    size_t size = FindPool(p) != nullptr ? tlsf::BlockSize(p) : PaddedBlock::Size(p);
    Unlock();
    return size;
}

template<typename LowLevel>
bool DynamicHeapAllocator<LowLevel>::CheckIntegrity()
{
    Mutex::AutoLock lock(m_Mutex);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (Pool* pool = list->head; pool != nullptr; pool = pool->next)
        {
            tlsf::Check(pool->tlsf);
            tlsf::WalkPool(pool->tlsf, [](void*, size_t, bool, void*) {}, nullptr);
        }
    }
    return true;
}

template<typename LowLevel>
size_t DynamicHeapAllocator<LowLevel>::GetPoolCount() const
{
    Lock();
    size_t count = 0;
    for (const PoolList* list : {&m_SmallPools, &m_LargePools})
        for (Pool* pool = list->head; pool != nullptr; pool = pool->next)
            ++count;
    Unlock();
    return count;
}

template class DynamicHeapAllocator<LowLevelAllocator>;
