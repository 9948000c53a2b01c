#pragma once
// A thread's temporary allocator: one block used as a stack. Freeing the top
// block pops it and every freed block below it; a block freed out of order
// gets its space back once everything above it is gone. Requests that do not
// fit go to the allocator of the fallback label. Used by one thread only.
//
// The in-block paths are inline: the memory manager calls them directly for
// the temporary label, without the virtual calls of the allocator interface.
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

    bool InBlock(const void* p) const { return p >= m_Block && p < m_BlockEnd; }
    bool IsEmpty() const { return m_Top == m_Block; }
    MemLabelId GetFallbackLabel() const { return m_FallbackLabel; }
    size_t GetBlockSize() const { return size_t(m_BlockEnd - m_Block); }

    // Worked out from the running totals rather than kept as counters, so the
    // in-block paths touch no statistic but the peak.
    size_t GetAllocatedMemorySize() const override { return uint32_t(m_Totals) - m_FreedBytes; }
    int32_t GetNumberOfAllocations() const override { return int32_t(m_Totals >> 32) - m_FreedBelowTop; }
    // Overhead is the headers of the live blocks.
    size_t GetAllocatorOverheadSize() const override { return size_t(GetNumberOfAllocations()) * kHeaderSize; }

    // Stacks live in system memory, not under a label: a retired one may
    // outlast the memory manager's allocators.
    static StackAllocator* Create(size_t blockSize, MemLabelId fallbackLabel, const char* name);
    static void Destroy(StackAllocator* stack);

    // The calling thread's stack (made current by the temporary allocator's
    // router), or null. No check on the way: a stack whose router went stays
    // a valid object that refuses every request (see Retire).
    static StackAllocator* CurrentOnThread() { return t_Current; }
    // Binds `stack` (or nothing) to the calling thread; a retired stack left
    // bound to it is destroyed.
    static void BindToThread(StackAllocator* stack);
    // Destroys whatever stack is still bound to the calling thread (its
    // router went before the thread's cleanup).
    static void ReleaseOnThread();

    // The router went while the stack's thread lives: the block is released
    // and from now on every request takes the paths for a thread without a
    // stack. The thread destroys the object when it binds again or cleans up.
    void Retire();
    bool IsRetired() const { return m_Retired; }

    static constexpr size_t kHeaderSize = 16;

private:
    // Just before each pointer. `link` is the previous top's offset in the
    // block, with kSlowFree set when freeing this block as the top must also
    // settle the freed-bytes count (it was shrunk while below the top).
    // `totalsBefore` is the stack's running totals below this block: bytes
    // (low half) and blocks (high half), counting freed blocks not yet popped.
    struct Header
    {
        uint32_t link;
        uint32_t sizeAndFreed;  // (size << 1) | freed
        uint64_t totalsBefore;  // one word: read back whole, store forwarding holds
    };
    static_assert(sizeof(Header) == kHeaderSize);
    static constexpr uint32_t kSlowFree = 0x80000000u;
    static constexpr uint64_t kOneBlock = uint64_t(1) << 32;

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
    // The top's bytes as charged to the totals (more than its size once it
    // was shrunk below the top).
    uint32_t ChargedBytesOfTop() const { return uint32_t(m_Totals) - uint32_t(HeaderOf(m_Top)->totalsBefore); }
    void PopTop();
    bool DeallocateSlow(void* p);
    void Pop();

    static inline thread_local StackAllocator* t_Current = nullptr;

    char* m_Block;
    char* m_BlockEnd;
    MemLabelId m_FallbackLabel;
    char* m_Top;            // most recent block still on the stack; m_Block when empty
    char* m_TopEnd;         // where the next block may start
    uint64_t m_Totals = 0;  // running totals with the top, as in a header
    uint32_t m_FreedBytes = 0;   // bytes on the stack no longer in use
    int32_t m_FreedBelowTop = 0; // blocks freed out of order, still on the stack
    bool m_Retired = false;
};

inline void* StackAllocator::AllocateInBlock(size_t size, size_t align)
{
    // Sizes live in 31 bits of the header; align <= block size keeps the sums
    // below in range (the header's own alignment always does).
    if (size >= (size_t(1) << 31) || (align > kHeaderSize && align > GetBlockSize()))
        return nullptr;
    uintptr_t p = AlignUp(reinterpret_cast<uintptr_t>(m_TopEnd) + kHeaderSize, align);
    uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_BlockEnd);
    if (p > blockEnd || blockEnd - p < size)
        return nullptr;
    char* block = reinterpret_cast<char*>(p);
    Unpoison(block - kHeaderSize, size + kHeaderSize);
    Header* h = HeaderOf(block);
    uint64_t totals = m_Totals;
    h->link = static_cast<uint32_t>(m_Top - m_Block);
    h->sizeAndFreed = static_cast<uint32_t>(size << 1);
    h->totalsBefore = totals;
    totals += size + kOneBlock;
    m_Totals = totals;
    m_Top = block;
    m_TopEnd = block + size;
    size_t inUse = uint32_t(totals) - m_FreedBytes;
    if (inUse > m_PeakAllocatedBytes)
        m_PeakAllocatedBytes = inUse;
    return block;
}

inline bool StackAllocator::DeallocateInBlock(void* p)
{
    if (p != m_Top)
        return DeallocateSlow(p);
    Header* h = HeaderOf(p);
    if ((h->link & kSlowFree) != 0)
        return DeallocateSlow(p);
    // Freeing the top only restores what its allocation changed.
    m_Top = m_Block + h->link;
    m_TopEnd = reinterpret_cast<char*>(h);
    m_Totals = h->totalsBefore;
    Poison(h, (h->sizeAndFreed >> 1) + kHeaderSize);
    if (m_FreedBelowTop != 0)
        Pop();
    return true;
}
