#include "Runtime/Allocator/StackAllocator.h"

#include <cstdint>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define STACK_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define STACK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define STACK_POISON(p, n) ((void)(p), (void)(n))
#define STACK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Header just before each pointer: the previous top, then (size << 1) | freed.
namespace
{
struct StackHeader
{
    char* previous;
    uint32_t sizeAndFreed;
    uint32_t unused;
};
static_assert(sizeof(StackHeader) == StackAllocator::kHeaderSize, "stack header is 16 bytes");

StackHeader* StackHeaderOf(const void* p)
{
    return reinterpret_cast<StackHeader*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(StackHeader));
}
size_t StackSizeOf(const void* p)
{
    return StackHeaderOf(p)->sizeAndFreed >> 1;
}
uintptr_t StackAlignUp(uintptr_t x, size_t align)
{
    return (x + align - 1) & ~(uintptr_t(align) - 1);
}
size_t FallbackAlign(size_t align)
{
    return ((align - 1) | 15) + 1;
}
}

StackAllocator::StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name)
    : BaseAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))),
      m_BlockSize(m_Block != nullptr ? blockSize : 0), m_FallbackLabel(fallbackLabel)
{
    m_ReservedBytes = m_BlockSize;
    STACK_POISON(m_Block, m_BlockSize);
}

StackAllocator::~StackAllocator()
{
    STACK_UNPOISON(m_Block, m_BlockSize);
    LowLevelAllocator::Free(m_Block);
}

char* StackAllocator::TopEnd() const
{
    return m_Top != nullptr ? m_Top + StackSizeOf(m_Top) : m_Block;
}

void* StackAllocator::Allocate(size_t size, size_t align)
{
    // Sizes live in 31 bits of the header.
    if (m_Block != nullptr && size < (size_t(1) << 31) && align <= m_BlockSize)
    {
        uintptr_t start = StackAlignUp(reinterpret_cast<uintptr_t>(TopEnd()), align);
        size_t header = StackAlignUp(kHeaderSize, align);
        size_t need = StackAlignUp(size + header, align);
        uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
        if (start >= reinterpret_cast<uintptr_t>(m_Block) && start <= blockEnd && blockEnd - start >= need)
        {
            char* p = reinterpret_cast<char*>(start + header);
            STACK_UNPOISON(p - kHeaderSize, size + kHeaderSize);
            StackHeader* h = StackHeaderOf(p);
            h->previous = m_Top;
            h->sizeAndFreed = static_cast<uint32_t>(size << 1);
            h->unused = 0;
            m_Top = p;
            AddAllocation(size, kHeaderSize, 0);
            return p;
        }
    }
    return MemoryManager::Get().GetAllocator(m_FallbackLabel)->Allocate(size, FallbackAlign(align));
}

void StackAllocator::Pop()
{
    while (m_Top != nullptr && (StackHeaderOf(m_Top)->sizeAndFreed & 1) != 0)
    {
        char* popped = m_Top;
        m_Top = StackHeaderOf(popped)->previous;
        STACK_POISON(popped - kHeaderSize, StackSizeOf(popped) + kHeaderSize);
    }
}

bool StackAllocator::TryDeallocate(void* p)
{
    if (p == nullptr)
        return true;
    if (!InBlock(p))
    {
        MemoryManager::Get().GetAllocator(m_FallbackLabel)->Deallocate(p);
        return true;
    }
    StackHeader* h = StackHeaderOf(p);
    RemoveAllocation(h->sizeAndFreed >> 1, kHeaderSize, 0);
    h->sizeAndFreed |= 1;
    if (p == m_Top)
        Pop();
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
    size_t old = StackSizeOf(p);
    uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    uintptr_t topEnd = StackAlignUp(reinterpret_cast<uintptr_t>(TopEnd()), align);
    size_t room = topEnd < blockEnd ? blockEnd - topEnd : 0;
    bool aligned = (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0;
    if ((old >= size || p == m_Top) && aligned && old + room > size && size < (size_t(1) << 31))
    {
        StackHeader* h = StackHeaderOf(p);
        STACK_UNPOISON(p, size);
        h->sizeAndFreed = static_cast<uint32_t>(size << 1) | (h->sizeAndFreed & 1);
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
    return StackSizeOf(p);
}

#undef STACK_POISON
#undef STACK_UNPOISON
