#include "Runtime/Allocator/SmallBlocks.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/LowLevelAllocator.h"

#if BRUME_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif
#define SMALL_POISON BRUME_SMALL_POISON
#define SMALL_UNPOISON BRUME_SMALL_UNPOISON

namespace SmallBlocks
{
std::atomic<uintptr_t> g_RangeBase{uintptr_t(0) - kRangeSize}; // no user address lies there
SpanInfo g_Spans[kSpanCount];
__thread HeapSlot t_Heaps[kHeapSlots];

namespace
{
// Made usable 1 MiB at a time.
constexpr size_t kCommitSpans = 16;

// The range, the spans handed out and those given back; the live pools.
struct Global
{
    PlatformMutex mutex;
    size_t usedSpans = 0;
    size_t committedSpans = 0;
    uint32_t freeSpans = 0; // list head (index + 1)
    bool reserved = false;
    bool unavailable = false;
    const Pool* live[256] = {};
    uint32_t liveIds[256] = {};
};
Global& GetGlobal()
{
    static Global* global = new (LowLevelAllocator::Malloc(sizeof(Global))) Global();
    return *global;
}

void Reserve(Global& g)
{
    g.reserved = true;
    void* area = mmap(nullptr, kRangeSize + kSpanSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED)
    {
        g.unavailable = true;
        return;
    }
    const uintptr_t base = (reinterpret_cast<uintptr_t>(area) + kSpanSize - 1) & ~(kSpanSize - 1);
#if BRUME_ADDRESS_SANITIZER
    // Blocks here hold pointers to heap blocks: the leak checker must see them.
    __lsan_register_root_region(reinterpret_cast<void*>(base), kRangeSize);
#endif
    g_RangeBase.store(base, std::memory_order_release);
}

char* SpanAddress(size_t index)
{
    return reinterpret_cast<char*>(g_RangeBase.load(std::memory_order_relaxed) + index * kSpanSize);
}

// A span for `owner`, carved into slots of the class; returns its index or -1.
long TakeSpan(uint32_t owner, int sizeClass)
{
    Global& g = GetGlobal();
    PlatformMutex& mutex = g.mutex;
    mutex.Lock();
    if (!g.reserved)
        Reserve(g);
    long index = -1;
    if (g.freeSpans != 0)
    {
        index = long(g.freeSpans - 1);
        g.freeSpans = g_Spans[index].nextFree;
    }
    else if (!g.unavailable && g.usedSpans < kSpanCount)
    {
        if (g.usedSpans == g.committedSpans)
        {
            if (mprotect(SpanAddress(g.committedSpans), kCommitSpans * kSpanSize, PROT_READ | PROT_WRITE) == 0)
                g.committedSpans += kCommitSpans;
        }
        if (g.usedSpans < g.committedSpans)
            index = long(g.usedSpans++);
    }
    mutex.Unlock();
    if (index < 0)
        return -1;

    char* span = SpanAddress(size_t(index));
    const uint32_t slot = kClasses.classes[sizeClass].size;
    const size_t slots = kSpanSize / slot;
    SMALL_UNPOISON(span, kSpanSize);
    for (size_t i = 0; i < slots; ++i)
    {
        char* at = span + i * slot;
        void* next = i + 1 < slots ? at + slot : nullptr;
        std::memcpy(at, &next, sizeof(next));
        std::memcpy(at + 8, &kFreeHeader, sizeof(kFreeHeader));
        SMALL_POISON(at + kHeaderSize, slot - kHeaderSize);
    }
    SMALL_POISON(span + slots * slot, kSpanSize - slots * slot);
    g_Spans[index].sizeClass = uint16_t(sizeClass);
    g_Spans[index].owner.store(owner, std::memory_order_release);
    return index;
}

void GiveBackSpan(size_t index)
{
    char* span = SpanAddress(index);
    SMALL_UNPOISON(span, kSpanSize);
    madvise(span, kSpanSize, MADV_DONTNEED);
    Global& g = GetGlobal();
    g.mutex.Lock();
    g_Spans[index].owner.store(0, std::memory_order_release);
    g_Spans[index].nextFree = g.freeSpans;
    g.freeSpans = uint32_t(index + 1);
    g.mutex.Unlock();
}

const SpanInfo& InfoOf(const void* p)
{
    return g_Spans[(reinterpret_cast<uintptr_t>(p) - g_RangeBase.load(std::memory_order_relaxed)) >> kSpanShift];
}

bool IsLive(const Global& g, uint32_t id)
{
    for (uint32_t liveId : g.liveIds)
        if (liveId == id)
            return true;
    return false;
}

// Hands the thread's heaps of live pools over when the thread ends.
struct HeapRelease
{
    bool armed = false;
    ~HeapRelease()
    {
        Global& g = GetGlobal();
        g.mutex.Lock();
        for (HeapSlot& slot : t_Heaps)
        {
            if (slot.owner != 0 && IsLive(g, slot.owner))
                slot.heap->orphaned.store(true, std::memory_order_release);
            slot = {0, nullptr};
        }
        g.mutex.Unlock();
    }
};
thread_local HeapRelease t_HeapRelease;
} // namespace

size_t SlotSize(int sizeClass)
{
    return kClasses.classes[sizeClass].size;
}


Pool::Pool(uint32_t ownerId) : m_OwnerId(ownerId)
{
    Global& g = GetGlobal();
    g.mutex.Lock();
    for (uint32_t i = 0; i < 256; ++i)
    {
        if (g.liveIds[i] == 0)
        {
            g.liveIds[i] = ownerId;
            g.live[i] = this;
            break;
        }
    }
    g.mutex.Unlock();
}

Pool::~Pool()
{
    Global& g = GetGlobal();
    g.mutex.Lock();
    for (uint32_t i = 0; i < 256; ++i)
    {
        if (g.liveIds[i] == m_OwnerId)
        {
            g.liveIds[i] = 0;
            g.live[i] = nullptr;
        }
    }
    g.mutex.Unlock();

    // Spans whose slots are all free go back; a span with a live block stays
    // out of use, so the block remains readable (nobody owns it any more).
    const size_t spanCount = m_SpanCount.load(std::memory_order_relaxed);
    for (size_t s = 0; s < spanCount; ++s)
    {
        const size_t index = m_Spans[s];
        char* span = SpanAddress(index);
        const uint32_t slot = kClasses.classes[g_Spans[index].sizeClass].size;
        bool empty = true;
        for (size_t i = 0; i + slot <= kSpanSize && empty; i += slot)
            empty = ReadHeader(span + i + kHeaderSize) == kFreeHeader;
        if (empty)
            GiveBackSpan(index);
        else
            g_Spans[index].owner.store(0, std::memory_order_release);
    }
    LowLevelAllocator::Free(m_Spans);
    for (ThreadHeap* heap = m_Heaps; heap != nullptr;)
    {
        ThreadHeap* next = heap->next;
        heap->~ThreadHeap();
        LowLevelAllocator::Free(heap);
        heap = next;
    }
}

ThreadHeap* Pool::AttachHeap()
{
    t_HeapRelease.armed = true; // the thread hands its heaps over when it ends
    HeapSlot& slot = t_Heaps[m_OwnerId % kHeapSlots];
    Global& g = GetGlobal();
    if (slot.owner != 0)
    {
        // Another pool's heap leaves this thread's table: anyone may take it.
        g.mutex.Lock();
        if (IsLive(g, slot.owner))
            slot.heap->orphaned.store(true, std::memory_order_release);
        g.mutex.Unlock();
        slot = {0, nullptr};
    }
    Mutex::AutoLock lock(m_Mutex);
    ThreadHeap* heap = nullptr;
    for (ThreadHeap* h = m_Heaps; h != nullptr && heap == nullptr; h = h->next)
    {
        bool orphaned = true;
        if (h->orphaned.compare_exchange_strong(orphaned, false, std::memory_order_acq_rel))
            heap = h;
    }
    if (heap == nullptr)
    {
        void* memory = g_LowLevelAllocatorFunctions->calloc(1, sizeof(ThreadHeap));
        if (memory == nullptr)
            return nullptr;
        heap = new (memory) ThreadHeap();
        heap->next = m_Heaps;
        m_Heaps = heap;
    }
    slot = {m_OwnerId, heap};
    return heap;
}

bool Pool::Refill(ThreadHeap* heap, int sizeClass)
{
    FreeList& list = heap->lists[sizeClass];
    {
        Mutex::AutoLock lock(m_Mutex);
        FreeList& central = m_Central[sizeClass];
        if (central.head != nullptr)
        {
            // Up to half a thread's cap from the central list.
            const uint32_t take = central.count < kClasses.classes[sizeClass].threadCap / 2 ? central.count : kClasses.classes[sizeClass].threadCap / 2;
            void* first = central.head;
            void* last = first;
            for (uint32_t i = 1; i < take; ++i)
                std::memcpy(&last, last, sizeof(last));
            void* rest;
            std::memcpy(&rest, last, sizeof(rest));
            central.head = rest;
            central.count -= take;
            std::memcpy(last, &list.head, sizeof(void*));
            list.head = first;
            list.count += take;
            return true;
        }
    }
    const long index = TakeSpan(m_OwnerId, sizeClass);
    if (index < 0)
        return false;
    {
        // The pool lists its spans to give them back when it goes.
        Mutex::AutoLock lock(m_Mutex);
        const size_t count = m_SpanCount.load(std::memory_order_relaxed);
        if (count == m_SpanCapacity)
        {
            const size_t capacity = m_SpanCapacity == 0 ? 64 : m_SpanCapacity * 2;
            void* grown = LowLevelAllocator::Realloc(m_Spans, capacity * sizeof(uint32_t));
            if (grown == nullptr)
            {
                GiveBackSpan(size_t(index));
                return false;
            }
            m_Spans = static_cast<uint32_t*>(grown);
            m_SpanCapacity = capacity;
        }
        m_Spans[count] = uint32_t(index);
        m_SpanCount.store(count + 1, std::memory_order_relaxed);
    }
    char* span = SpanAddress(size_t(index));
    const uint32_t slot = kClasses.classes[sizeClass].size;
    const uint32_t slots = uint32_t(kSpanSize / slot);
    std::memcpy(span + size_t(slots - 1) * slot, &list.head, sizeof(void*));
    list.head = span;
    list.count += slots;
    return true;
}

void Pool::Release(FreeList& list, int sizeClass)
{
    const uint32_t give = list.count / 2;
    void* first = list.head;
    void* last = first;
    for (uint32_t i = 1; i < give; ++i)
        std::memcpy(&last, last, sizeof(last));
    std::memcpy(&list.head, last, sizeof(void*));
    list.count -= give;
    Mutex::AutoLock lock(m_Mutex);
    FreeList& central = m_Central[sizeClass];
    std::memcpy(last, &central.head, sizeof(void*));
    central.head = first;
    central.count += give;
}

bool Pool::Contains(const void* p) const
{
    uint64_t header;
    return LiveBlock(p, m_OwnerId, header) != nullptr;
}

void Pool::Deallocate(void* p)
{
    Free(p, InfoOf(p).sizeClass, ReadHeader(p));
}

void Pool::DeallocateWithoutHeap(void* slot, int sizeClass)
{
    Mutex::AutoLock lock(m_Mutex);
    FreeList& central = m_Central[sizeClass];
    std::memcpy(slot, &central.head, sizeof(void*));
    central.head = slot;
    ++central.count;
}

size_t Pool::UsableSize(const void* p)
{
    return kClasses.classes[InfoOf(p).sizeClass].size - kHeaderSize;
}

void Pool::Resized(void* p, size_t oldSize, size_t newSize)
{
    WriteHeader(p, uint64_t(newSize) << 1);
    if (newSize > oldSize)
        SMALL_UNPOISON(p, newSize);
    else
        SMALL_POISON(static_cast<char*>(p) + newSize, oldSize - newSize);
    if (ThreadHeap* heap = LocalHeap())
        AddStatistics(heap, int64_t(newSize) - int64_t(oldSize), 0);
}

size_t Pool::GetAllocatedBytes() const
{
    Mutex::AutoLock lock(m_Mutex);
    int64_t total = 0;
    for (const ThreadHeap* heap = m_Heaps; heap != nullptr; heap = heap->next)
        total += heap->allocated.load(std::memory_order_relaxed);
    return total > 0 ? size_t(total) : 0;
}

size_t Pool::GetPeakAllocatedBytes() const
{
    Mutex::AutoLock lock(m_Mutex);
    int64_t total = 0;
    for (const ThreadHeap* heap = m_Heaps; heap != nullptr; heap = heap->next)
        total += heap->peak.load(std::memory_order_relaxed);
    return total > 0 ? size_t(total) : 0;
}

int32_t Pool::GetCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    int32_t total = 0;
    for (const ThreadHeap* heap = m_Heaps; heap != nullptr; heap = heap->next)
        total += heap->count.load(std::memory_order_relaxed);
    return total > 0 ? total : 0;
}
} // namespace SmallBlocks

#undef SMALL_POISON
#undef SMALL_UNPOISON
