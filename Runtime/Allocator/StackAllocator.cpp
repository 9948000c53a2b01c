#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

static_assert(sizeof(void*) + 8 == StackAllocator::kHeaderSize, "stack header is 16 bytes");

namespace
{
size_t FallbackAlign(size_t align)
{
    return ((align - 1) | 15) + 1;
}
}

StackAllocator::StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name)
    : BaseAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))),
      m_BlockSize(m_Block != nullptr ? blockSize : 0), m_FallbackLabel(fallbackLabel), m_TopEnd(m_Block)
{
    m_ReservedBytes = m_BlockSize;
    Poison(m_Block, m_BlockSize);
}

StackAllocator::~StackAllocator()
{
    Unpoison(m_Block, m_BlockSize);
    LowLevelAllocator::Free(m_Block);
}

void* StackAllocator::Allocate(size_t size, size_t align)
{
    if (void* p = AllocateInBlock(size, align))
        return p;
    return MemoryManager::Get().GetAllocator(m_FallbackLabel)->Allocate(size, FallbackAlign(align));
}

bool StackAllocator::TryDeallocate(void* p)
{
    if (p == nullptr)
        return true;
    if (!DeallocateInBlock(p))
        MemoryManager::Get().GetAllocator(m_FallbackLabel)->Deallocate(p);
    return true;
}

void StackAllocator::Deallocate(void* p)
{
    TryDeallocate(p);
}

void* StackAllocator::Reallocate(void* p, size_t size, size_t align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (!InBlock(p))
        return MemoryManager::Get().GetAllocator(m_FallbackLabel)->Reallocate(p, size, FallbackAlign(align));
    Header* h = HeaderOf(p);
    size_t old = h->sizeAndFreed >> 1;
    uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    uintptr_t topEnd = AlignUp(reinterpret_cast<uintptr_t>(m_TopEnd), align);
    size_t room = topEnd < blockEnd ? blockEnd - topEnd : 0;
    bool aligned = (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0;
    if ((old >= size || p == m_Top) && aligned && old + room > size && size < (size_t(1) << 31))
    {
        Unpoison(p, size);
        h->sizeAndFreed = static_cast<uint32_t>(size << 1) | (h->sizeAndFreed & 1);
        if (p == m_Top)
            m_TopEnd = static_cast<char*>(p) + size;
        m_AllocatedBytes += size;
        m_AllocatedBytes -= old;
        UpdatePeak();
        return p;
    }
    return ReallocateByCopy(p, size, align);
}

bool StackAllocator::Contains(const void* p)
{
    if (m_Top != nullptr && InBlock(p))
        return true;
    return MemoryManager::Get().GetAllocator(m_FallbackLabel)->Contains(p);
}

size_t StackAllocator::GetPtrSize(const void* p)
{
    if (!InBlock(p))
        return MemoryManager::Get().GetAllocator(m_FallbackLabel)->GetPtrSize(p);
    return HeaderOf(p)->sizeAndFreed >> 1;
}
