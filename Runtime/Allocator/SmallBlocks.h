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
//
// The common paths (a slot from or back to the thread's own list) are inline
// here: only the allocators and the memory manager's entry points include
// this header.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Threads/Mutex.h"

#if BRUME_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define BRUME_SMALL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define BRUME_SMALL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define BRUME_SMALL_POISON(p, n) ((void)(p), (void)(n))
#define BRUME_SMALL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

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

struct SlotClass
{
    uint32_t size;
    uint32_t reciprocal; // ceil(2^32 / size): exact division of offsets below 2^16
    // A thread's free list holds at most this many (at least a benchmark-sized
    // batch, at most about 256 KiB); beyond it half go to the central list.
    uint32_t threadCap;
};

constexpr uint32_t ThreadCapOf(uint32_t size)
{
    const uint32_t byBytes = uint32_t((256 * 1024) / size);
    return byBytes < 128 ? 128 : (byBytes > 2048 ? 2048 : byBytes);
}

constexpr SlotClass MakeClass(int sizeClass)
{
    uint32_t size = 0;
    if (sizeClass < 15)
        size = uint32_t(sizeClass + 2) * 16;
    else
    {
        const int bits = 9 + (sizeClass - 15) / 8;
        size = (uint32_t(1) << (bits - 1)) + uint32_t((sizeClass - 15) % 8 + 1) * (uint32_t(1) << (bits - 4));
    }
    return {size, uint32_t(((uint64_t(1) << 32) + size - 1) / size), ThreadCapOf(size)};
}

struct ClassTable
{
    SlotClass classes[kClassCount];
    constexpr ClassTable() : classes()
    {
        for (int i = 0; i < kClassCount; ++i)
            classes[i] = MakeClass(i);
    }
};
inline constexpr ClassTable kClasses;
static_assert(kClasses.classes[kClassCount - 1].size == kLargestSlot, "the last class is the largest slot");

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

// The calling thread's heap of each pool, by pool id modulo the table size.
struct HeapSlot
{
    uint32_t owner;
    ThreadHeap* heap;
};
constexpr uint32_t kHeapSlots = 16;
extern __thread HeapSlot t_Heaps[kHeapSlots];

// The small-block side of one allocator (identified by its allocator id).
class Pool
{
public:
    explicit Pool(uint32_t ownerId);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Null when the range is not available or out of memory.
    inline void* Allocate(size_t size);
    // Whether p is a live block of this pool.
    bool Contains(const void* p) const;
    // Frees a block Contains answered true for.
    void Deallocate(void* p);
    // Frees p when it is a live block of this pool; answers whether it was.
    inline bool TryDeallocate(void* p);
    // The slot's usable bytes (for resizing where the block is).
    static size_t UsableSize(const void* p);
    // A live block of this pool changed size where it is.
    void Resized(void* p, size_t oldSize, size_t newSize);

    size_t GetAllocatedBytes() const;
    size_t GetPeakAllocatedBytes() const;
    int32_t GetCount() const;
    size_t GetSpanBytes() const { return m_SpanCount.load(std::memory_order_relaxed) * kSpanSize; }

private:
    inline ThreadHeap* LocalHeap();
    // The slow paths, kept out of the fast ones' frames.
    __attribute__((noinline)) ThreadHeap* AttachHeap();
    __attribute__((noinline)) bool Refill(ThreadHeap* heap, int sizeClass);
    __attribute__((noinline)) void Release(FreeList& list, int sizeClass);
    __attribute__((noinline)) void DeallocateWithoutHeap(void* slot, int sizeClass);
    inline void Free(void* p, int sizeClass, uint64_t header);
    static inline void AddStatistics(ThreadHeap* heap, int64_t bytes, int32_t blocks);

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

constexpr size_t kSpanCount = kRangeSize / kSpanSize;

// Per span: the pool that owns it (0: none) and its slot class.
struct SpanInfo
{
    std::atomic<uint32_t> owner;
    uint16_t sizeClass;
    uint16_t unused;
    uint32_t nextFree; // free-span list link (index + 1; 0 ends it)
};
extern SpanInfo g_Spans[kSpanCount];

inline uint64_t ReadHeader(const void* p)
{
    uint64_t header;
    std::memcpy(&header, static_cast<const char*>(p) - 8, sizeof(header));
    return header;
}
inline void WriteHeader(void* p, uint64_t header)
{
    std::memcpy(static_cast<char*>(p) - 8, &header, sizeof(header));
}

// The span of a live block of `owner` that p starts, else null; its header in `header`.
inline const SpanInfo* LiveBlock(const void* p, uint32_t owner, uint64_t& header)
{
    const uintptr_t offset = reinterpret_cast<uintptr_t>(p) - g_RangeBase.load(std::memory_order_relaxed);
    if (offset >= kRangeSize)
        return nullptr;
    const SpanInfo& info = g_Spans[offset >> kSpanShift];
    if (info.owner.load(std::memory_order_acquire) != owner)
        return nullptr;
    // A block start: the header's distance past a slot boundary, in a whole slot.
    const uint32_t inSpan = uint32_t(offset & (kSpanSize - 1));
    if (inSpan < kHeaderSize)
        return nullptr;
    const SlotClass& slotClass = kClasses.classes[info.sizeClass];
    const uint32_t relative = inSpan - uint32_t(kHeaderSize);
    const uint32_t index = uint32_t((uint64_t(relative) * slotClass.reciprocal) >> 32);
    if (index * slotClass.size != relative || (index + 1) * slotClass.size > kSpanSize)
        return nullptr;
    header = ReadHeader(p);
    return header != kFreeHeader ? &info : nullptr;
}

inline ThreadHeap* Pool::LocalHeap()
{
    HeapSlot& slot = t_Heaps[m_OwnerId % kHeapSlots];
    return slot.owner == m_OwnerId ? slot.heap : AttachHeap();
}

inline void Pool::AddStatistics(ThreadHeap* heap, int64_t bytes, int32_t blocks)
{
    // Only the heap's thread writes these: plain loads and stores suffice.
    const int64_t allocated = heap->allocated.load(std::memory_order_relaxed) + bytes;
    heap->allocated.store(allocated, std::memory_order_relaxed);
    if (allocated > heap->peak.load(std::memory_order_relaxed))
        heap->peak.store(allocated, std::memory_order_relaxed);
    heap->count.store(heap->count.load(std::memory_order_relaxed) + blocks, std::memory_order_relaxed);
}

inline void* Pool::Allocate(size_t size)
{
    const int sizeClass = ClassOf(size);
    ThreadHeap* heap = LocalHeap();
    if (heap == nullptr)
        return nullptr;
    FreeList& list = heap->lists[sizeClass];
    if (list.head == nullptr && !Refill(heap, sizeClass))
        return nullptr;
    char* slot = static_cast<char*>(list.head);
    std::memcpy(&list.head, slot, sizeof(void*));
    --list.count;
    void* p = slot + kHeaderSize;
    WriteHeader(p, uint64_t(size) << 1);
    BRUME_SMALL_UNPOISON(p, size);
    AddStatistics(heap, int64_t(size), 1);
    return p;
}

inline void Pool::Free(void* p, int sizeClass, uint64_t header)
{
    WriteHeader(p, kFreeHeader);
    BRUME_SMALL_POISON(p, kClasses.classes[sizeClass].size - kHeaderSize);
    char* slot = static_cast<char*>(p) - kHeaderSize;
    ThreadHeap* heap = LocalHeap();
    if (heap == nullptr)
    {
        // No heap for this thread (the system refused one).
        DeallocateWithoutHeap(slot, sizeClass);
        return;
    }
    FreeList& list = heap->lists[sizeClass];
    std::memcpy(slot, &list.head, sizeof(void*));
    list.head = slot;
    if (++list.count > kClasses.classes[sizeClass].threadCap)
        Release(list, sizeClass);
    AddStatistics(heap, -int64_t(header >> 1), -1);
}

inline bool Pool::TryDeallocate(void* p)
{
    uint64_t header;
    const SpanInfo* info = LiveBlock(p, m_OwnerId, header);
    if (info == nullptr)
        return false;
    Free(p, info->sizeClass, header);
    return true;
}
} // namespace SmallBlocks
