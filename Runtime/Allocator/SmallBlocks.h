#pragma once
// Small blocks of the default allocators: size classes carved from 64 KiB
// spans of one address range reserved for them, so that the owner of any
// address is a range test and a look-up in the span table, with no per-block
// registry. Each thread keeps its own free lists per allocator, so a block
// comes and goes without a lock or an atomic operation.
//
// A block is a slot: 8 bytes (the free-list link while free), the header word
// of the padded-block layout ((size << 1), never padded) and the caller's
// bytes, 16-aligned. A free slot's header is kFreeHeader.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/Mutex.h"

namespace SmallBlocks
{
constexpr size_t kSpanShift = 16;
constexpr size_t kSpanSize = size_t(1) << kSpanShift;
constexpr size_t kHeaderSize = 16;
// Slots are 32 bytes to 8 KiB: 16-byte steps to 256, then eight per doubling.
constexpr size_t kLargestSlot = 8192;
constexpr size_t kLargestSize = kLargestSlot - kHeaderSize;
constexpr int kClassCount = 15 + 5 * 8;
constexpr uint64_t kFreeHeader = ~uint64_t(0);

inline int ClassOf(size_t size)
{
    const size_t need = size + kHeaderSize;
    if (need <= 256)
        return int((need + 15) >> 4) - 2;
    const int bits = 64 - __builtin_clzll(need - 1); // 9 for 257..512
    const size_t step = size_t(1) << (bits - 4);
    return 15 + (bits - 9) * 8 + int((need - 1 - (size_t(1) << (bits - 1))) / step);
}
size_t SlotSize(int sizeClass);

// Free slots of one class, linked through their first word.
struct FreeList
{
    void* head = nullptr;
    uint32_t count = 0;
};

// One thread's share of an allocator: its free lists and the statistics of
// the blocks it allocated and freed (written by that thread only; a block
// freed by another thread counts there, so only the sums are meaningful).
struct ThreadHeap
{
    FreeList lists[kClassCount];
    std::atomic<int64_t> allocated{0};
    std::atomic<int64_t> peak{0};
    std::atomic<int32_t> count{0};
    // Its thread ended: the next thread without a heap takes it over.
    std::atomic<bool> orphaned{false};
    ThreadHeap* next = nullptr;
};

// The small-block side of one allocator (identified by its allocator id).
class Pool
{
public:
    explicit Pool(uint32_t ownerId);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Null when the range is not available or out of memory.
    void* Allocate(size_t size);
    // Whether p is a live block of this pool.
    bool Contains(const void* p) const;
    // Frees a block Contains answered true for.
    void Deallocate(void* p);
    // Frees p when it is a live block of this pool; answers whether it was.
    bool TryDeallocate(void* p);
    // The slot's usable bytes (for resizing where the block is).
    static size_t UsableSize(const void* p);
    // A live block of this pool changed size where it is.
    void Resized(void* p, size_t oldSize, size_t newSize);

    size_t GetAllocatedBytes() const;
    size_t GetPeakAllocatedBytes() const;
    int32_t GetCount() const;
    size_t GetSpanBytes() const { return m_SpanCount.load(std::memory_order_relaxed) * kSpanSize; }

private:
    ThreadHeap* LocalHeap();
    // The slow paths, kept out of the fast ones' frames.
    __attribute__((noinline)) ThreadHeap* AttachHeap();
    __attribute__((noinline)) bool Refill(ThreadHeap* heap, int sizeClass);
    __attribute__((noinline)) void Release(FreeList& list, int sizeClass);
    __attribute__((noinline)) void DeallocateWithoutHeap(void* slot, int sizeClass);
    void Free(void* p, int sizeClass, uint64_t header);
    static void AddStatistics(ThreadHeap* heap, int64_t bytes, int32_t blocks);

    const uint32_t m_OwnerId;
    mutable Mutex m_Mutex; // the central lists, the heap list and the span list
    FreeList m_Central[kClassCount];
    ThreadHeap* m_Heaps = nullptr;
    uint32_t* m_Spans = nullptr; // indices of the spans carved for this pool
    size_t m_SpanCapacity = 0;
    std::atomic<size_t> m_SpanCount{0};
};

// The reserved range: 16 GiB of address space, made usable as spans are
// needed. Until it is reserved the base lies where no user address does.
constexpr size_t kRangeSize = size_t(16) << 30;
extern std::atomic<uintptr_t> g_RangeBase;

// Whether p lies in the reserved range at all (no memory is read).
inline bool InRange(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) - g_RangeBase.load(std::memory_order_relaxed) < kRangeSize;
}
} // namespace SmallBlocks
