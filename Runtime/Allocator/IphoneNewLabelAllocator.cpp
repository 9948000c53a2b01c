#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/LowLevelAllocator.h"

namespace
{
// The system malloc already aligns every block for any fundamental type (16
// bytes here); the manager asks for at least that much, so only stricter
// requests need the slower aligned allocation and its copying reallocation.
constexpr size_t kSystemMallocAlignment = alignof(std::max_align_t);
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name)
{
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t align)
{
    void* p = align > kSystemMallocAlignment ? LowLevelAllocator::AlignedMalloc(align, size) : LowLevelAllocator::Malloc(size);
    if (p != nullptr && !m_Registry.Register(p, 0))
    {
        LowLevelAllocator::Free(p);
        return nullptr;
    }
    return p;
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, size_t align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    if (align > kSystemMallocAlignment)
        return ReallocateByCopy(p, size, align);
    return KeepInPlaceOrCopy(p, size, align, size, LowLevelAllocator::UsableSize(p));
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    m_Registry.Unregister(p, nullptr);
    LowLevelAllocator::Free(p);
}

// One registry visit: forgetting the block is the ownership test.
bool IphoneNewLabelAllocator::TryDeallocate(void* p)
{
    if (p == nullptr || !m_Registry.Unregister(p, nullptr))
        return false;
    LowLevelAllocator::Free(p);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* p)
{
    return p != nullptr && m_Registry.Contains(p);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* p)
{
    // Only asked about blocks this allocator owns.
    return LowLevelAllocator::UsableSize(const_cast<void*>(p));
}
