#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/LowLevelAllocator.h"

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name)
{
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

IphoneNewLabelAllocator::Shard& IphoneNewLabelAllocator::ShardOf(const void* p)
{
    // Neighbouring blocks share a leaf; spread by 64 KiB spans.
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return m_Shards[((a >> 16) ^ (a >> 24)) & (kShards - 1)];
}

bool IphoneNewLabelAllocator::Record(void* p)
{
    Shard& shard = ShardOf(p);
    Mutex::AutoLock lock(shard.mutex);
    return shard.registry.Register(p);
}

void IphoneNewLabelAllocator::Forget(void* p)
{
    Shard& shard = ShardOf(p);
    Mutex::AutoLock lock(shard.mutex);
    shard.registry.Unregister(p);
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t align)
{
    void* p = align > 8 ? LowLevelAllocator::AlignedMalloc(align, size) : LowLevelAllocator::Malloc(size);
    if (p != nullptr && !Record(p))
    {
        LowLevelAllocator::Free(p);
        return nullptr;
    }
    return p;
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, size_t align)
{
    if (size != 0 && align > 8)
    {
        void* fresh = Allocate(size, align);
        if (fresh == nullptr)
            return nullptr;
        if (p != nullptr)
        {
            size_t old = GetPtrSize(p);
            std::memcpy(fresh, p, old < size ? old : size);
            Deallocate(p);
        }
        return fresh;
    }
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    Forget(p);
    void* fresh = LowLevelAllocator::Realloc(p, size);
    if (fresh == nullptr)
    {
        Record(p); // the system kept the old block
        return nullptr;
    }
    Record(fresh);
    return fresh;
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    Forget(p);
    LowLevelAllocator::Free(p);
}

bool IphoneNewLabelAllocator::Contains(const void* p)
{
    if (p == nullptr)
        return false;
    Shard& shard = ShardOf(p);
    Mutex::AutoLock lock(shard.mutex);
    return shard.registry.Contains(p);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* p)
{
    // Only asked about blocks this allocator owns.
    return LowLevelAllocator::UsableSize(const_cast<void*>(p));
}
