#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<uint32_t> s_NextAllocatorIdentifier{1};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed))
{
}

BaseAllocator::~BaseAllocator() = default;

bool BaseAllocator::TryDeallocate(void* p)
{
    if (!Contains(p))
        return false;
    Deallocate(p);
    return true;
}

void* BaseAllocator::ReallocateByCopy(void* p, size_t size, size_t align)
{
    void* fresh = Allocate(size, align);
    if (fresh == nullptr || p == nullptr)
        return fresh;
    size_t old = GetPtrSize(p);
    std::memcpy(fresh, p, old < size ? old : size);
    Deallocate(p);
    return fresh;
}

void* BaseAllocator::KeepInPlaceOrCopy(void* p, size_t size, size_t align, size_t needed, size_t usable)
{
    if (needed <= usable && needed >= usable / 2)
        return p;
    void* moved = ReallocateByCopy(p, size, align);
    return moved == nullptr && needed <= usable ? p : moved;
}

void BaseAllocator::ThreadInitialize(BaseAllocator*)
{
}

void BaseAllocator::FrameMaintenance(bool)
{
}
