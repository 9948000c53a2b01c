#include "Runtime/Allocator/StackAllocator.h"

#include <new>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
size_t FallbackAlign(size_t align)
{
    return ((align - 1) | 15) + 1;
}

// Stands in for a block that could not be had (or is too large for the
// headers' offsets): every request then goes to the fallback label.
alignas(16) char s_NoBlock[16];

char* TakeBlock(size_t blockSize)
{
    if (blockSize >= (size_t(1) << 31))
        return s_NoBlock;
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
    return block != nullptr ? block : s_NoBlock;
}
}

StackAllocator::StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name)
    : BaseAllocator(name), m_Block(TakeBlock(blockSize)), m_BlockEnd(m_Block != s_NoBlock ? m_Block + blockSize : m_Block),
      m_FallbackLabel(fallbackLabel), m_Top(m_Block), m_TopEnd(m_Block)
{
    m_ReservedBytes = GetBlockSize();
    Poison(m_Block, GetBlockSize());
}

StackAllocator::~StackAllocator()
{
    if (m_Block == s_NoBlock)
        return;
    Unpoison(m_Block, GetBlockSize());
    LowLevelAllocator::Free(m_Block);
}

StackAllocator* StackAllocator::Create(size_t blockSize, MemLabelId fallbackLabel, const char* name)
{
    void* memory = LowLevelAllocator::Malloc(sizeof(StackAllocator));
    return memory != nullptr ? new (memory) StackAllocator(blockSize, fallbackLabel, name) : nullptr;
}

void StackAllocator::Destroy(StackAllocator* stack)
{
    if (stack == nullptr)
        return;
    stack->~StackAllocator();
    LowLevelAllocator::Free(stack);
}

void StackAllocator::BindToThread(StackAllocator* stack)
{
    StackAllocator* old = t_Current;
    t_Current = stack;
    if (old != nullptr && old != stack && old->m_Retired)
        Destroy(old);
}

void StackAllocator::ReleaseOnThread()
{
    StackAllocator* stack = t_Current;
    t_Current = nullptr;
    Destroy(stack);
}

void StackAllocator::Retire()
{
    if (m_Block != s_NoBlock)
    {
        Unpoison(m_Block, GetBlockSize());
        LowLevelAllocator::Free(m_Block);
    }
    // An empty, zero-sized block: every in-block path fails its bounds check.
    m_Block = m_BlockEnd = m_Top = m_TopEnd = s_NoBlock;
    m_Totals = 0;
    m_FreedBytes = 0;
    m_FreedBelowTop = 0;
    m_ReservedBytes = 0;
    m_Retired = true;
}

bool StackAllocator::DeallocateSlow(void* p)
{
    if (!InBlock(p))
        return false;
    Header* h = HeaderOf(p);
    if (p == m_Top)
    {
        // Shrunk while below the top: its charge exceeded its size.
        m_FreedBytes -= ChargedBytesOfTop() - (h->sizeAndFreed >> 1);
        PopTop();
        if (m_FreedBelowTop != 0)
            Pop();
        return true;
    }
    // Out of order: only marked; its space returns with the blocks above it.
    m_FreedBytes += h->sizeAndFreed >> 1;
    h->sizeAndFreed |= 1;
    ++m_FreedBelowTop;
    return true;
}

void StackAllocator::PopTop()
{
    Header* h = HeaderOf(m_Top);
    m_Top = m_Block + (h->link & ~kSlowFree);
    m_TopEnd = reinterpret_cast<char*>(h);
    m_Totals = h->totalsBefore;
    Poison(h, (h->sizeAndFreed >> 1) + kHeaderSize);
}

void StackAllocator::Pop()
{
    while (m_Top != m_Block && (HeaderOf(m_Top)->sizeAndFreed & 1) != 0)
    {
        m_FreedBytes -= ChargedBytesOfTop();
        --m_FreedBelowTop;
        PopTop();
    }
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
    bool aligned = (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0;
    if (!aligned || size >= (size_t(1) << 31))
        return ReallocateByCopy(p, size, align);
    if (p == m_Top)
    {
        // The top takes any size that fits before the block's end.
        if (size_t(m_BlockEnd - static_cast<char*>(p)) < size)
            return ReallocateByCopy(p, size, align);
        m_FreedBytes -= ChargedBytesOfTop() - uint32_t(old);
        h->link &= ~kSlowFree;
        m_Totals = h->totalsBefore + kOneBlock + size;
        m_TopEnd = static_cast<char*>(p) + size;
    }
    else
    {
        if (size > old)
            return ReallocateByCopy(p, size, align);
        // Shrunk in place below the top: its charge stays in the totals of
        // the blocks above, so the difference counts as freed until it pops.
        m_FreedBytes += uint32_t(old - size);
        h->link |= kSlowFree;
    }
    Poison(static_cast<char*>(p) + size, old > size ? old - size : 0);
    Unpoison(p, size);
    h->sizeAndFreed = static_cast<uint32_t>(size << 1) | (h->sizeAndFreed & 1);
    if (GetAllocatedMemorySize() > m_PeakAllocatedBytes)
        m_PeakAllocatedBytes = GetAllocatedMemorySize();
    return p;
}

bool StackAllocator::Contains(const void* p)
{
    if (!IsEmpty() && InBlock(p))
        return true;
    return MemoryManager::Get().GetAllocator(m_FallbackLabel)->Contains(p);
}

size_t StackAllocator::GetPtrSize(const void* p)
{
    if (!InBlock(p))
        return MemoryManager::Get().GetAllocator(m_FallbackLabel)->GetPtrSize(p);
    return HeaderOf(p)->sizeAndFreed >> 1;
}
