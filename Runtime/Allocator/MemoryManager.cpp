#include "Runtime/Allocator/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Allocator/BrumeDefaultAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
using DefaultAllocator = BrumeDefaultAllocator<LowLevelAllocator>;
using HeapAllocator = DynamicHeapAllocator<LowLevelAllocator>;
using TempAllocator = TLSAllocator<StackAllocator>;

constexpr size_t kArenaAlign = 64;
constexpr size_t Slot(size_t size)
{
    return (size + kArenaAlign - 1) & ~(kArenaAlign - 1);
}
// The manager and every allocator it ever creates, sized from the types
// themselves: the manager and the fallback allocator stay; the
// default set or the debug allocator come and go with initialisation.
constexpr size_t kPermanentBytes = Slot(sizeof(MemoryManager)) + Slot(sizeof(HeapAllocator));
constexpr size_t kDefaultSetBytes = 4 * Slot(sizeof(DefaultAllocator)) + 2 * Slot(sizeof(ThreadsafeLinearAllocator)) +
                                    Slot(sizeof(IphoneNewLabelAllocator)) + Slot(sizeof(TempAllocator));
constexpr size_t kDebugSetBytes = Slot(sizeof(DebugAllocator)) + Slot(sizeof(TempAllocator));
constexpr size_t kArenaBytes = kPermanentBytes + (kDefaultSetBytes > kDebugSetBytes ? kDefaultSetBytes : kDebugSetBytes);

alignas(kArenaAlign) unsigned char s_Arena[kArenaBytes];
size_t s_ArenaUsed = 0;
size_t s_ArenaPermanentMark = 0;
MemoryManager* s_Instance = nullptr;

// The small-block pool of each label served by a default allocator, for the
// entry points' common case; null for the other labels, in debug mode and
// while the default allocators are not set up.
SmallBlocks::Pool* s_SmallPools[kMemLabelCount] = {};

void* ArenaAllocate(size_t size)
{
    size_t slot = Slot(size);
    if (s_ArenaUsed + slot > kArenaBytes)
    {
        // A programming error: every object placed here is counted above.
        std::fputs("MemoryManager: static allocator arena exhausted\n", stderr);
        std::abort();
    }
    void* p = s_Arena + s_ArenaUsed;
    s_ArenaUsed += slot;
    return p;
}

const uint32_t kReturnNull = kAllocateOptionReturnNullIfOutOfMemory;
const size_t kOverflowMargin = 65537;

bool SizeOverflows(size_t size, size_t mask, uint32_t options)
{
    if (size <= SIZE_MAX - mask - kOverflowMargin)
        return false;
    LOG_WITH_MODE((options & kReturnNull) != 0 ? 0x200u : 0x11u, 0, "Overflow in memory allocator.");
    return true;
}
}

template<typename T, typename... Args>
T* MemoryManager::NewInArena(Args&&... args)
{
    return new (ArenaAllocate(sizeof(T))) T(static_cast<Args&&>(args)...);
}

MemoryManager& MemoryManager::Get()
{
    // Built on first use (possibly by a static initialiser) and never freed.
    if (s_Instance == nullptr)
    {
        MemoryManager* m = new (ArenaAllocate(sizeof(MemoryManager))) MemoryManager();
        s_Instance = m;
    }
    return *s_Instance;
}

MemoryManager::MemoryManager()
{
    m_FallbackAllocator = NewInArena<HeapAllocator>(size_t(1) << 20, size_t(0), true, "ALLOC_FALLBACK");
    for (LabelEntry& entry : m_Labels)
        entry = {m_FallbackAllocator, kMemTempLabelsId};
    s_ArenaPermanentMark = s_ArenaUsed;
}

void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_AllocatorCount < kMaxAllocators)
        m_Allocators[m_AllocatorCount++] = allocator;
}

void MemoryManager::InitializeDefaultAllocators()
{
    if (HasArgument("debugallocator"))
    {
        int mode = DebugAllocator::kGuardNoAccess;
        core::string value = GetArgumentValue("debugallocator");
        if (!value.empty() && value[0] == '0')
            mode = DebugAllocator::kGuardUnprotected;
        else if (!value.empty() && value[0] == '1')
            mode = DebugAllocator::kGuardReadOnly;
        DebugAllocator* debug = NewInArena<DebugAllocator>("ALLOC_DEBUG");
        debug->SetProtectionMode(mode);
        RegisterAllocator(debug);
        for (LabelEntry& entry : m_Labels)
            entry = {debug, kMemTempLabelsId};
        m_DebugMode = true;
    }
    else
    {
        BaseAllocator* main = NewInArena<DefaultAllocator>("ALLOC_DEFAULT");
        RegisterAllocator(main);
        for (LabelEntry& entry : m_Labels)
            entry = {main, kMemTempLabelsId};

        BaseAllocator* tempJob = NewInArena<ThreadsafeLinearAllocator>(size_t(256) << 10, 64, true, "ALLOC_TEMP_JOB");
        RegisterAllocator(tempJob);
        m_Labels[kMemTempJobAllocId].allocator = tempJob;

        BaseAllocator* background = NewInArena<ThreadsafeLinearAllocator>(size_t(1) << 20, 64, false, "ALLOC_TEMP_BACKGROUND_JOB");
        RegisterAllocator(background);
        m_Labels[kMemTempBackgroundJobAllocId].allocator = background;

        BaseAllocator* newDelete = NewInArena<IphoneNewLabelAllocator>("IOS new_delete");
        RegisterAllocator(newDelete);
        m_Labels[kMemNewDeleteId].allocator = newDelete;

        BaseAllocator* gameObject = NewInArena<DefaultAllocator>("ALLOC_GAMEOBJECT");
        RegisterAllocator(gameObject);
        BaseAllocator* gfx = NewInArena<DefaultAllocator>("ALLOC_GFX");
        RegisterAllocator(gfx);
        BaseAllocator* profiler = NewInArena<DefaultAllocator>("ALLOC_PROFILER");
        RegisterAllocator(profiler);

        for (MemLabelIdentifier id : {kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId, kMemGeometryId,
                                      kMemBatchedGeometryId, kMemTextureId})
            m_Labels[id].allocator = gfx;
        m_Labels[kMemBaseObjectId].allocator = gameObject;
        for (MemLabelIdentifier id : {kMemProfilerId, kMemMemoryProfilerId, kMemMemoryProfilerStringId})
            m_Labels[id].allocator = profiler;
        m_Labels[kMemBootstrapId].allocator = m_FallbackAllocator;

        for (uint32_t id = kMemTempLabelLast + 1; id < kMemLabelCount; ++id)
            for (BaseAllocator* a : {main, gameObject, gfx, profiler})
                if (m_Labels[id].allocator == a)
                    s_SmallPools[id] = &static_cast<DefaultAllocator*>(a)->GetSmallPool();
    }

    TempAllocator* temp = NewInArena<TempAllocator>("ALLOC_TEMP_THREAD");
    m_TempAllocator = temp;
    m_Labels[kMemTempAllocId] = {temp, kMemTempJobAllocId};
    RegisterAllocator(temp);
    m_Initialized = true;
    m_Active = true;
}

BaseAllocator* MemoryManager::PickAllocator(MemLabelId label) const
{
    uint32_t id = label.identifier;
    // Numbers above the fixed labels are custom labels; no allocator is ever
    // made for one here, so they get the default label's.
    if (id >= kMemLabelCount)
        id = kMemDefaultId;
    if (m_DebugMode && m_AllocatorCount > 0)
        return m_Allocators[0];
    return m_Labels[id].allocator;
}

BaseAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    return PickAllocator(label);
}

MemLabelId MemoryManager::RemapLabel(MemLabelId label) const
{
    if (label.identifier >= kMemLabelCount)
        return label;
    MemLabelIdentifier substitute = m_Labels[label.identifier].substitute;
    return substitute != kMemTempLabelsId ? MemLabelId{substitute} : label;
}

void* MemoryManager::Allocate(size_t size, size_t align, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (size == 0)
        size = 1;
    size_t mask = (align - 1) | (kDefaultMemoryAlignment - 1);
    if (SizeOverflows(size, mask, options))
        return nullptr;
    size_t effective = mask + 1;
    if (!m_Active)
        return m_FallbackAllocator->Allocate(size, effective);

    if (label.identifier == kMemTempAllocId)
    {
        // The calling thread's stack (which itself falls back to its fallback
        // label); a thread without one, or a double failure, goes to overflow.
        if (void* p = m_TempAllocator->Allocate(size, effective))
            return p;
        label = kMemTempOverflow;
    }
    void* p = PickAllocator(label)->Allocate(size, effective);
    if (p == nullptr && (options & kReturnNull) == 0)
        ReportOutOfMemory(size, align, label, line, file);
    return p;
}

BaseAllocator* MemoryManager::FindOwner(const void* ptr)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* a = m_Allocators[i];
        if (a->IsAssigned() && a->Contains(ptr))
            return a;
    }
    if (m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    if (m_TempAllocator != nullptr && m_TempAllocator->Contains(ptr))
        return m_TempAllocator;
    return nullptr;
}

void MemoryManager::FreeByOwner(void* ptr)
{
    if (BaseAllocator* owner = FindOwner(ptr))
        owner->Deallocate(ptr);
    else if (m_Active)
        std::free(ptr);
    // Before initialisation and after shutdown an unowned block is left alone.
}

void MemoryManager::Deallocate(void* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    if (!m_Active)
    {
        FreeByOwner(ptr);
        return;
    }
    uint32_t id = label.identifier;
    if (id > kMemTempLabelLast)
    {
        if (!PickAllocator(label)->TryDeallocate(ptr))
            FreeByOwner(ptr);
        return;
    }
    if (id == kMemTempAllocId)
    {
        if (m_TempAllocator->TryDeallocate(ptr))
            return;
        id = kMemTempOverflowId; // the thread had no stack: it came from overflow
    }
    // Temporary labels name their allocator exactly: no ownership search.
    PickAllocator(MemLabelId{static_cast<MemLabelIdentifier>(id)})->Deallocate(ptr);
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t align, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, align, label, options, file, line);
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    size_t mask = (align - 1) | (kDefaultMemoryAlignment - 1);
    if (SizeOverflows(size, mask, options))
        return nullptr;
    size_t effective = mask + 1;
    if (!m_Active)
        return m_FallbackAllocator->Reallocate(ptr, size, effective);

    if (label.identifier <= kMemTempLabelLast)
    {
        void* p;
        if (label.identifier == kMemTempAllocId)
        {
            // Only a thread without a stack allocator got its block from the
            // overflow label; a stack block must never reach another allocator.
            bool hasStack = m_TempAllocator->IsAssigned();
            p = m_TempAllocator->Reallocate(ptr, size, effective);
            if (p == nullptr && !hasStack)
            {
                label = kMemTempOverflow;
                p = PickAllocator(label)->Reallocate(ptr, size, effective);
            }
        }
        else
            p = PickAllocator(label)->Reallocate(ptr, size, effective);
        if (p == nullptr && (options & kReturnNull) == 0)
            ReportOutOfMemory(size, align, label, line, file);
        return p;
    }

    BaseAllocator* allocator = PickAllocator(label);
    if (allocator->Contains(ptr))
    {
        void* p = allocator->Reallocate(ptr, size, effective);
        if (p == nullptr && (options & kReturnNull) == 0)
            ReportOutOfMemory(size, align, label, line, file);
        return p;
    }

    // The block came from another label's allocator: move it over.
    BaseAllocator* owner = FindOwner(ptr);
    if (owner == nullptr)
        return nullptr; // not a block of ours: its size is unknown
    void* fresh = Allocate(size, align, label, options, file, line);
    if (fresh == nullptr)
        return nullptr;
    size_t oldSize = owner->GetPtrSize(ptr);
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    owner->Deallocate(ptr);
    return fresh;
}

void MemoryManager::ReportOutOfMemory(size_t size, size_t align, MemLabelId label, int line, const char* file)
{
    static const char kHeadline[] = "Could not allocate memory: System out of memory!\n";
    const size_t kHeapBufferSize = 32 * 1024;
    char stackBuffer[512];
    char* heap = static_cast<char*>(Allocate(kHeapBufferSize, 16, kMemTempAlloc, kReturnNull, "", __LINE__));
    char* buffer = heap != nullptr ? heap : stackBuffer;
    size_t capacity = heap != nullptr ? kHeapBufferSize : sizeof(stackBuffer);

    int written = std::snprintf(buffer, capacity,
                                "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %zu alignment. "
                                "MemoryLabel: %s\nAllocation happened at: Line:%d in %s\n",
                                size, align, GetMemLabelName(label), line, file != nullptr ? file : "");
    LogEntry entry;
    entry.mode = 0x8011;
    if (written < 0 || static_cast<size_t>(written) >= capacity)
    {
        ConsolePrintf("%s", kHeadline);
        entry.message = kHeadline;
        LogSubmitEntry(entry);
    }
    else
    {
        size_t used = static_cast<size_t>(written);
        if (heap != nullptr && capacity - used > 17)
        {
            used += static_cast<size_t>(std::snprintf(buffer + used, capacity - used, "Memory overview\n\n"));
            for (int i = 0; i < m_AllocatorCount; ++i)
            {
                BaseAllocator* a = m_Allocators[i];
                char lineBuffer[256];
                int n = std::snprintf(lineBuffer, sizeof(lineBuffer), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                                      a->GetName(), a->GetAllocatedMemorySize(), a->GetPeakAllocatedMemorySize(),
                                      a->GetReservedMemorySize());
                if (n < 0 || n > 255)
                    continue;
                if (used + static_cast<size_t>(n) >= capacity)
                    break;
                std::memcpy(buffer + used, lineBuffer, static_cast<size_t>(n) + 1);
                used += static_cast<size_t>(n);
            }
        }
        ConsolePrintf("%s", buffer);
        entry.message = buffer;
        LogSubmitEntry(entry);
    }
    if (heap != nullptr)
        Deallocate(heap, kMemTempAlloc);
}

void MemoryManager::ThreadInitialize(size_t stackSize)
{
    MemoryManager& m = Get();
    bool mainThread = Thread::IsMainThread();
    if (mainThread && !m.m_Initialized)
        m.InitializeDefaultAllocators();
    if (m.m_DebugMode || m.m_TempAllocator == nullptr || m.m_TempAllocator->IsAssigned())
        return; // debug mode: temporary requests fall through to the overflow label
    MemLabelId fallback = mainThread ? kMemTempJobAlloc : kMemTempOverflow;
    StackAllocator* stack = StackAllocator::Create(stackSize, fallback, "ALLOC_TEMP_THREAD");
    if (stack != nullptr)
        m.m_TempAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup()
{
    MemoryManager& m = Get();
    for (int i = 0; i < m.m_AllocatorCount; ++i)
        m.m_Allocators[i]->ThreadCleanup();
    // A stack no live router owns (its router went, or it was beyond the
    // router's table when the router went).
    StackAllocator::ReleaseOnThread();
    if (!Thread::IsMainThread() || !m.m_Initialized)
        return;
    // Engine shutdown: from here the fallback allocator serves everything and
    // frees go through the ownership search.
    for (SmallBlocks::Pool*& pool : s_SmallPools)
        pool = nullptr;
    m.m_TempAllocator = nullptr;
    m.m_Active = false;
    // Last registered first; an allocator leaves the list before its
    // destructor runs, so frees made by that destructor find only live owners.
    while (m.m_AllocatorCount > 0)
    {
        BaseAllocator* a = m.m_Allocators[--m.m_AllocatorCount];
        m.m_Allocators[m.m_AllocatorCount] = nullptr;
        a->~BaseAllocator();
    }
    for (LabelEntry& entry : m.m_Labels)
        entry = {m.m_FallbackAllocator, kMemTempLabelsId};
    m.m_DebugMode = false;
    m.m_Initialized = false;
    // The destroyed allocators' storage is free for a later initialisation.
    s_ArenaUsed = s_ArenaPermanentMark;
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

void InitializeMemory()
{
    if (!MemoryManager::Get().IsInitialized())
        MemoryManager::ThreadInitialize(size_t(1) << 20);
}

void CleanupMemory()
{
    if (s_Instance != nullptr)
        MemoryManager::ThreadCleanup();
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

void* MemoryManagerAllocateNotOnStack(size_t size, size_t align, MemLabelId label, uint32_t options, const char* file, int line)
{
    // A small block of a default allocator straight from the thread's lists;
    // anything else (and a failure) takes the manager's whole path.
    if (align <= SmallBlocks::kHeaderSize && size - 1 < SmallBlocks::kLargestSize)
        if (SmallBlocks::Pool* pool = s_SmallPools[label.identifier < kMemLabelCount ? label.identifier : kMemDefaultId])
            if (void* p = pool->Allocate(size))
                return p;
    return MemoryManager::Get().Allocate(size, align, label, options, file, line);
}

void* MemoryManagerAllocateAligned(size_t size, MemLabelId label, size_t align, const char* file, int line)
{
    return MemoryManager::Get().Allocate(size, align, label, kAllocateOptionNone, file, line);
}

void* MemoryManagerCallocWithLabel(size_t count, size_t size, size_t align, MemLabelId label, uint32_t options, const char* file, int line)
{
    // An overflowing count x size cannot be served: fail as out of memory.
    if (size != 0 && count > SIZE_MAX / size)
    {
        if ((options & kReturnNull) == 0)
            MemoryManager::Get().ReportOutOfMemory(SIZE_MAX, align, label, line, file);
        return nullptr;
    }
    void* p = MemoryManager::Get().Allocate(count * size, align, label, options, file, line);
    if (p != nullptr)
        std::memset(p, 0, count * size);
    return p;
}

void* MemoryManagerReallocate(void* ptr, size_t size, size_t align, MemLabelId label, uint32_t options, const char* file, int line)
{
    return MemoryManager::Get().Reallocate(ptr, size, align, label, options, file, line);
}

void MemoryManagerFreeNotOnStack(void* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    // The label's default allocator owns most blocks; the pool checks that
    // this is one of its live blocks before taking it.
    if (SmallBlocks::Pool* pool = s_SmallPools[label.identifier < kMemLabelCount ? label.identifier : kMemDefaultId])
        if (pool->TryDeallocate(ptr))
            return;
    MemoryManager::Get().Deallocate(ptr, label);
}

void MemoryManagerFreeNoThrow(void* ptr, MemLabelId label)
{
    MemoryManagerFree(ptr, label);
}

void* SystemCallocChecked(size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
    {
        LOG_WITH_MODE(0x11, 0, "Overflow in memory allocator.");
        return nullptr;
    }
    return g_LowLevelAllocatorFunctions->calloc(count, size);
}

void* operator new(size_t size, MemLabelId label, size_t align, const char* file, int line) noexcept
{
    return MemoryManager::Get().Allocate(size, align, label, kAllocateOptionNone, file, line);
}

void operator delete(void* ptr, MemLabelId label, size_t, const char*, int) noexcept
{
    MemoryManagerFree(ptr, label);
}
