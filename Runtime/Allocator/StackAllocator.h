#pragma once
// A thread's temporary allocator: one block used as a stack. Freeing the top
// block pops it and every freed block below it; a block freed out of order
// gets its space back once everything above it is gone. Requests that do not
// fit go to the allocator of the fallback label. Used by one thread only.
//
// The in-block paths are inline: the memory manager calls them directly for
// the temporary label, without the virtual calls of the allocator interface.
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

#if BRUME_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* p, size_t size, size_t align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;

    // A block on the stack, or null when it does not fit (nothing changed).
    void* AllocateInBlock(size_t size, size_t align);
    // Frees p when it lies in the block; false (nothing done) otherwise.
    bool DeallocateInBlock(void* p);

    bool InBlock(const void* p) const { return p >= m_Block && p < m_Block + m_BlockSize; }
    bool IsEmpty() const { return m_Top == nullptr; }
    MemLabelId GetFallbackLabel() const { return m_FallbackLabel; }
    size_t GetBlockSize() const { return m_BlockSize; }

    // Overhead is the headers of the live blocks (not kept as a counter).
    size_t GetAllocatorOverheadSize() const override { return size_t(m_NumAllocations) * kHeaderSize; }

    // The calling thread's stack (made current by the temporary allocator's
    // router), or null.
    static StackAllocator* CurrentOnThread()
    {
        return t_Binding.generation == s_Generation.load(std::memory_order_relaxed) ? t_Binding.stack : nullptr;
    }
    static void BindToThread(StackAllocator* stack) { t_Binding = {stack, s_Generation.load(std::memory_order_relaxed)}; }
    // The router went: every thread's binding is stale (its stack died with it).
    static void UnbindAllThreads()
    {
        t_Binding = {nullptr, 0};
        s_Generation.fetch_add(1, std::memory_order_relaxed);
    }

    static constexpr size_t kHeaderSize = 16;

private:
    // Just before each pointer: the previous top, (size << 1) | freed, and
    // where the previous top's bytes ended (offset in the block).
    struct Header
    {
        char* previous;
        uint32_t sizeAndFreed;
        uint32_t previousEnd;
    };
    static Header* HeaderOf(const void* p)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header));
    }
    static uintptr_t AlignUp(uintptr_t x, size_t align) { return (x + align - 1) & ~(uintptr_t(align) - 1); }
    static void Poison(void* p, size_t n)
    {
#if BRUME_ADDRESS_SANITIZER
        ASAN_POISON_MEMORY_REGION(p, n);
#else
        (void)p, (void)n;
#endif
    }
    static void Unpoison(void* p, size_t n)
    {
#if BRUME_ADDRESS_SANITIZER
        ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
        (void)p, (void)n;
#endif
    }
    void Pop();

    struct Binding
    {
        StackAllocator* stack;
        uint32_t generation;
    };
    static inline thread_local Binding t_Binding{nullptr, 0};
    static inline std::atomic<uint32_t> s_Generation{1};

    char* m_Block;
    size_t m_BlockSize;
    MemLabelId m_FallbackLabel;
    char* m_Top = nullptr;  // most recent block still on the stack
    char* m_TopEnd;         // end of its bytes (the block's start when empty)
    int32_t m_FreedBelowTop = 0; // blocks freed out of order, still on the stack
};

inline void* StackAllocator::AllocateInBlock(size_t size, size_t align)
{
    // Sizes live in 31 bits of the header; align <= block size keeps the sums
    // below in range (the header's own alignment always does).
    if (size >= (size_t(1) << 31) || (align > kHeaderSize && align > m_BlockSize))
        return nullptr;
    uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(m_TopEnd), align);
    size_t header = AlignUp(kHeaderSize, align);
    size_t need = AlignUp(size + header, align);
    uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    if (start > blockEnd || blockEnd - start < need)
        return nullptr;
    char* p = reinterpret_cast<char*>(start + header);
    Unpoison(p - kHeaderSize, size + kHeaderSize);
    Header* h = HeaderOf(p);
    h->previous = m_Top;
    h->sizeAndFreed = static_cast<uint32_t>(size << 1);
    h->previousEnd = static_cast<uint32_t>(m_TopEnd - m_Block);
    m_Top = p;
    m_TopEnd = p + size;
    m_AllocatedBytes += size;
    ++m_NumAllocations;
    UpdatePeak();
    return p;
}

inline bool StackAllocator::DeallocateInBlock(void* p)
{
    if (!InBlock(p))
        return false;
    char* block = static_cast<char*>(p);
    Header* h = HeaderOf(p);
    m_AllocatedBytes -= h->sizeAndFreed >> 1;
    --m_NumAllocations;
    if (block != m_Top)
    {
        // Out of order: only marked; its space returns with the blocks above it.
        h->sizeAndFreed |= 1;
        ++m_FreedBelowTop;
        return true;
    }
    m_Top = h->previous;
    m_TopEnd = m_Block + h->previousEnd;
    Poison(block - kHeaderSize, (h->sizeAndFreed >> 1) + kHeaderSize);
    if (m_FreedBelowTop != 0)
        Pop();
    return true;
}

inline void StackAllocator::Pop()
{
    while (m_Top != nullptr && (HeaderOf(m_Top)->sizeAndFreed & 1) != 0)
    {
        char* popped = m_Top;
        Header* h = HeaderOf(popped);
        m_Top = h->previous;
        m_TopEnd = m_Block + h->previousEnd;
        --m_FreedBelowTop;
        Poison(popped - kHeaderSize, (h->sizeAndFreed >> 1) + kHeaderSize);
    }
}
