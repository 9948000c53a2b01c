#include "Runtime/Transform/TransformChangeDispatch.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobRanges.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
TransformChangeDispatch* g_ChangeDispatch = nullptr;
TransformHierarchyChangeDispatch* g_HierarchyChangeDispatch = nullptr;

void InitDispatchers(void*)
{
    TransformChangeDispatch::CreateInstance();
    TransformHierarchyChangeDispatch::CreateInstance();
}

void CleanupDispatchers(void*)
{
    TransformHierarchyChangeDispatch::DestroyInstance();
    TransformChangeDispatch::DestroyInstance();
}

// Before the systems that register with them.
RuntimeInitCallbacks::StaticRegistration g_DispatchRegistration(InitDispatchers, CleanupDispatchers, -2);

// Up to this many entries are gathered on the stack.
constexpr uint32_t kStackGatherCapacity = 124;
}

// --- TransformChangeDispatch -----------------------------------------------------

TransformChangeDispatch* TransformChangeDispatch::GetInstance()
{
    return g_ChangeDispatch;
}

void TransformChangeDispatch::CreateInstance()
{
    if (g_ChangeDispatch == nullptr)
        g_ChangeDispatch = BRUME_NEW(TransformChangeDispatch, kMemTransform)();
}

void TransformChangeDispatch::DestroyInstance()
{
    TransformChangeDispatch* dispatch = g_ChangeDispatch;
    g_ChangeDispatch = nullptr;
    if (dispatch != nullptr)
        BRUME_DELETE(dispatch, kMemTransform);
}

TransformChangeDispatch::TransformChangeDispatch() : m_DirtyList(kMemTransform), m_TypeMap(kMemTransform) {}

TransformChangeDispatch::~TransformChangeDispatch()
{
    // Records outliving the dispatch must not point into a freed list.
    for (TransformHierarchy* hierarchy : m_DirtyList)
        hierarchy->dirtyListIndex = -1;
}

int32_t TransformChangeDispatch::RegisterSystem(const char* name, uint32_t kinds)
{
    if (m_RegisteredMask == ~uint64_t(0))
    {
        LOG_ERROR("Only up to %d systems are supported in TransformChangeDispatch", kMaxSystems);
        return -1;
    }
    const int32_t i = __builtin_ctzll(~m_RegisteredMask);
    const uint64_t bit = uint64_t(1) << i;
    m_Names[i].assign(name);
    m_RegisteredMask |= bit;
    for (uint32_t k = 0; k < kTransformChangeKindCount; ++k)
        if (kinds & (1u << k))
            m_KindMasks[k] |= bit;
    return i;
}

int32_t TransformChangeDispatch::RegisterSystemForType(const char* name, const TypeRecord* type, uint32_t kinds)
{
    const int32_t handle = RegisterSystem(name, kinds);
    if (handle == -1)
        return -1;
    const uint64_t bit = uint64_t(1) << handle;
    m_TypeDrivenMask |= bit;
    // Derived classes follow their base in runtime type index order.
    for (uint32_t i = 0; i < type->descendantCount; ++i)
        m_TypeMap[type->runtimeTypeIndex + i] |= bit;
    return handle;
}

void TransformChangeDispatch::UnregisterSystem(int32_t& handle)
{
    if (handle == -1)
        return;
    const uint64_t clear = ~(uint64_t(1) << handle);
    m_Names[handle].clear();
    m_RegisteredMask &= clear;
    m_PendingMask &= clear;
    if ((m_TypeDrivenMask & ~clear) != 0)
    {
        for (auto& entry : m_TypeMap)
            entry.second &= clear;
        m_TypeDrivenMask &= clear;
    }
    for (uint64_t& mask : m_KindMasks)
        mask &= clear;
    handle = -1;
}

uint64_t TransformChangeDispatch::GetSystemsForKinds(uint32_t kinds) const
{
    uint64_t systems = 0;
    for (uint32_t k = 0; k < kTransformChangeKindCount; ++k)
        if (kinds & (1u << k))
            systems |= m_KindMasks[k];
    return systems;
}

uint64_t TransformChangeDispatch::GetSystemsForType(uint32_t runtimeTypeIndex) const
{
    auto it = m_TypeMap.find(runtimeTypeIndex);
    return it != m_TypeMap.end() ? it->second : 0;
}

void TransformChangeDispatch::CopyCachedMasks(TransformHierarchy& hierarchy) const
{
    hierarchy.localChangeSystems = m_KindMasks[7];
    hierarchy.positionSystems = m_KindMasks[0];
    hierarchy.rotationSystems = m_KindMasks[1];
    hierarchy.scaleSystems = m_KindMasks[2];
}

void TransformChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, int32_t slot, int32_t handle, bool interested)
{
    CopyCachedMasks(hierarchy);
    const uint64_t bit = uint64_t(1) << handle;
    if (interested)
    {
        hierarchy.interestMask[slot] |= bit;
        hierarchy.interestAny |= bit;
    }
    else
    {
        hierarchy.changedMask[slot] &= ~bit;
        hierarchy.interestMask[slot] &= ~bit;
    }
}

bool TransformChangeDispatch::IsSystemInterested(const TransformHierarchy& hierarchy, int32_t slot, int32_t handle) const
{
    return (hierarchy.interestMask[slot] >> handle) & 1;
}

void TransformChangeDispatch::QueueHierarchy(TransformHierarchy& hierarchy)
{
    m_PendingMask |= hierarchy.changedAny;
    if (hierarchy.dirtyListIndex == -1 && (hierarchy.changedAny & ~m_ExclusionMask) != 0)
    {
        hierarchy.dirtyListIndex = static_cast<int32_t>(m_DirtyList.size());
        m_DirtyList.push_back(&hierarchy);
    }
}

void TransformChangeDispatch::RemoveFromDirtyList(TransformHierarchy& hierarchy)
{
    const int32_t at = hierarchy.dirtyListIndex;
    if (at < 0 || static_cast<size_t>(at) >= m_DirtyList.size() || m_DirtyList[at] != &hierarchy)
        return;
    TransformHierarchy* last = m_DirtyList.back();
    m_DirtyList[at] = last;
    last->dirtyListIndex = at;
    m_DirtyList.pop_back();
    hierarchy.dirtyListIndex = -1;
}

void TransformChangeDispatch::AddTypeInterest(TransformHierarchy& hierarchy, int32_t slot, const Brume::Component& component)
{
    auto it = m_TypeMap.find(component.GetRuntimeTypeIndex());
    if (it == m_TypeMap.end())
        return;
    hierarchy.interestMask[slot] |= it->second;
    hierarchy.interestAny |= it->second;
}

void TransformChangeDispatch::RecalculateInterest(TransformHierarchy& hierarchy, int32_t slot, const Brume::Component* removed)
{
    if (removed != nullptr && !m_TypeMap.contains(removed->GetRuntimeTypeIndex()))
        return;
    const Transform* transform = hierarchy.transforms[slot];
    uint64_t interest = (hierarchy.interestMask[slot] & ~m_TypeDrivenMask) | GetSystemsForType(transform->GetRuntimeTypeIndex());
    if (const GameObject* go = transform->GetGameObjectPtr())
    {
        for (size_t i = 0; i < go->GetComponentCount(); ++i)
        {
            const Brume::Component* c = go->GetComponentAtIndex(i);
            if (c != nullptr && !c->Is<Transform>())
                interest |= GetSystemsForType(go->GetComponentTypeIndexAtIndex(i));
        }
    }
    hierarchy.interestMask[slot] = interest;
    hierarchy.changedMask[slot] &= interest;
    hierarchy.interestAny |= interest;
}

size_t TransformChangeDispatch::CountChangedUpperBound(uint64_t mask)
{
    if ((m_PendingMask & mask) == 0 || m_DirtyList.empty())
        return 0;
    size_t count = 0;
    for (TransformHierarchy* hierarchy : m_DirtyList)
    {
        if ((hierarchy->interestAny & mask) == 0)
            continue;
        hierarchy->fence.WaitAndClear();
        if (hierarchy->changedAny & mask)
            count += hierarchy->GetTransformCount();
    }
    return count;
}

// Shared by the range jobs of one collection (temporary job memory).
struct TransformChangeDispatch::CollectJobData
{
    struct RangeJob
    {
        CollectJobData* shared;
        uint32_t index;
    };
    uint64_t mask;
    uint64_t exclusionMask;
    TransformHierarchy** list;
    BatchCallback batchCallback;
    void* userData;
    int rangeCount;
    JobRange ranges[kMaxJobRanges];
    RangeJob rangeJobs[kMaxJobRanges];
};

void TransformChangeDispatch::CollectRangeJob(void* data)
{
    CollectJobData::RangeJob& job = *static_cast<CollectJobData::RangeJob*>(data);
    CollectRange(*job.shared, job.index);
}

void TransformChangeDispatch::CollectRange(CollectJobData& data, uint32_t rangeIndex)
{
    JobRange& range = data.ranges[rangeIndex];
    TransformAccess accesses[kBatchSize];
    uint64_t changed[kBatchSize];
    int count = 0;
    int64_t kept = 0;
    for (int64_t i = 0; i < range.itemCount; ++i)
    {
        TransformHierarchy* h = data.list[range.startIndex + i];
        uint64_t c = h->changedAny & ~data.exclusionMask;
        if (c & data.mask)
        {
            int32_t s = 0;
            for (uint32_t n = h->GetTransformCount(); n != 0; --n, s = h->next[s])
            {
                const uint64_t bits = h->changedMask[s] & data.mask;
                if (bits == 0)
                    continue;
                h->changedMask[s] &= ~data.mask;
                accesses[count] = TransformAccess{h, static_cast<uint32_t>(s)};
                changed[count] = bits;
                if (++count == kBatchSize)
                {
                    if (data.batchCallback != nullptr)
                        data.batchCallback(data.userData, static_cast<int>(rangeIndex), accesses, changed, count);
                    count = 0;
                }
            }
            c &= ~data.mask;
            h->changedAny = c;
        }
        if (c != 0)
        {
            h->dirtyListIndex = -2;
            data.list[range.startIndex + kept++] = h;
        }
        else
            h->dirtyListIndex = -1;
    }
    if (count != 0 && data.batchCallback != nullptr)
        data.batchCallback(data.userData, static_cast<int>(rangeIndex), accesses, changed, count);
    range.itemCount = kept;
}

void TransformChangeDispatch::CollectChanged(uint64_t mask, BatchCallback batchCallback, void* userData,
                                             CompletionCallback completion)
{
    if ((m_PendingMask & mask) == 0 || m_DirtyList.empty())
    {
        if (completion != nullptr)
            completion(userData);
        return;
    }
    CollectJobData* data = BRUME_NEW(CollectJobData, kMemTempJobAlloc)();
    data->mask = mask;
    data->exclusionMask = m_ExclusionMask;
    data->list = m_DirtyList.data();
    data->batchCallback = batchCallback;
    data->userData = userData;
    const int itemCount = static_cast<int>(m_DirtyList.size());
    data->rangeCount = JobComputeRanges(data->ranges, itemCount, 1);
    int64_t originalCounts[kMaxJobRanges];
    for (int r = 0; r < data->rangeCount; ++r)
    {
        originalCounts[r] = data->ranges[r].itemCount;
        data->rangeJobs[r] = CollectJobData::RangeJob{data, static_cast<uint32_t>(r)};
    }

    if (JobSystem::Exists())
    {
        JobCompletionHandle handles[kMaxJobRanges];
        dynamic_array<JobCompletionHandle> fences(kMemTempAlloc);
        JobBatch batch;
        batch.Init();
        for (int r = 0; r < data->rangeCount; ++r)
        {
            const JobRange& range = data->ranges[r];
            fences.resize_uninitialized(static_cast<size_t>(range.itemCount));
            for (int64_t i = 0; i < range.itemCount; ++i)
                fences[i] = data->list[range.startIndex + i]->fence;
            JobCompletionHandle dependency;
            batch.CombineDependencies(dependency, fences.data(), static_cast<int>(range.itemCount));
            batch.ScheduleJob(handles[r], CollectRangeJob, &data->rangeJobs[r], dependency);
        }
        batch.Kick();
        m_PendingMask &= ~mask;
        JobCompletionHandle::WaitForAll(handles, data->rangeCount);
    }
    else
    {
        m_PendingMask &= ~mask;
        for (int r = 0; r < data->rangeCount; ++r)
        {
            const JobRange& range = data->ranges[r];
            for (int64_t i = 0; i < range.itemCount; ++i)
                data->list[range.startIndex + i]->fence.WaitAndClear();
            CollectRange(*data, static_cast<uint32_t>(r));
        }
    }

    // Each range kept its still-dirty records at its front: fill the gaps
    // with records taken from the back.
    TransformHierarchy** list = data->list;
    for (int r = 0; r < data->rangeCount; ++r)
    {
        JobRange& range = data->ranges[r];
        bool drained = false;
        while (range.itemCount < originalCounts[r])
        {
            const int64_t from = JobRangesTakeLast(data->ranges, data->rangeCount, r);
            if (from == -1)
            {
                drained = true;
                break;
            }
            list[range.startIndex + range.itemCount++] = list[from];
        }
        if (drained)
            break;
    }
    const size_t kept = static_cast<size_t>(JobRangesGetCompactedEnd(data->ranges, data->rangeCount));
    m_DirtyList.resize_uninitialized(kept);
    for (size_t i = 0; i < kept; ++i)
        m_DirtyList[i]->dirtyListIndex = static_cast<int32_t>(i);

    if (completion != nullptr)
        completion(userData);
    BRUME_DELETE(data, kMemTempJobAlloc);
}

namespace
{
struct GatherState
{
    TransformAccess* accesses;
    uint64_t* masks;
    size_t capacity;
    std::atomic<size_t> written{0};
};

void GatherBatch(void* userData, int, const TransformAccess* accesses, const uint64_t* changed, int count)
{
    GatherState& state = *static_cast<GatherState*>(userData);
    const size_t at = state.written.fetch_add(static_cast<size_t>(count));
    // The bound counts whole hierarchies, so it cannot be passed; stay in
    // range regardless.
    for (int i = 0; i < count && at + i < state.capacity; ++i)
    {
        state.accesses[at + i] = accesses[i];
        if (state.masks != nullptr)
            state.masks[at + i] = changed[i];
    }
}

void CountBatch(void* userData, int, const TransformAccess*, const uint64_t*, int)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}
}

bool TransformChangeDispatch::AnyChanged(uint64_t mask)
{
    std::atomic<int> batches{0};
    CollectChanged(mask, CountBatch, &batches, nullptr);
    return batches.load() > 0;
}

size_t TransformChangeDispatch::GetChangedTransforms(uint64_t mask, dynamic_array<TransformAccess>& out)
{
    out.resize_uninitialized(CountChangedUpperBound(mask));
    GatherState state;
    state.accesses = out.data();
    state.masks = nullptr;
    state.capacity = out.size();
    CollectChanged(mask, GatherBatch, &state, nullptr);
    out.resize_uninitialized(std::min(state.written.load(), state.capacity));
    return out.size();
}

size_t TransformChangeDispatch::GetChangedTransformsAndMasks(uint64_t mask, dynamic_array<TransformAccess>& out,
                                                            dynamic_array<uint64_t>& masks)
{
    const size_t bound = CountChangedUpperBound(mask);
    out.resize_uninitialized(bound);
    masks.resize_uninitialized(bound);
    GatherState state;
    state.accesses = out.data();
    state.masks = masks.data();
    state.capacity = bound;
    CollectChanged(mask, GatherBatch, &state, nullptr);
    const size_t count = std::min(state.written.load(), state.capacity);
    out.resize_uninitialized(count);
    masks.resize_uninitialized(count);
    return count;
}

// --- TransformHierarchyChangeDispatch ------------------------------------------------

TransformHierarchyChangeDispatch* TransformHierarchyChangeDispatch::GetInstance()
{
    return g_HierarchyChangeDispatch;
}

void TransformHierarchyChangeDispatch::CreateInstance()
{
    if (g_HierarchyChangeDispatch == nullptr)
        g_HierarchyChangeDispatch = BRUME_NEW(TransformHierarchyChangeDispatch, kMemTransform)();
}

void TransformHierarchyChangeDispatch::DestroyInstance()
{
    TransformHierarchyChangeDispatch* dispatch = g_HierarchyChangeDispatch;
    g_HierarchyChangeDispatch = nullptr;
    if (dispatch != nullptr)
        BRUME_DELETE(dispatch, kMemTransform);
}

TransformHierarchyChangeDispatch::TransformHierarchyChangeDispatch() = default;

int32_t TransformHierarchyChangeDispatch::RegisterSystem(const char* name, uint32_t kinds, Callback callback)
{
    for (int32_t i = 0; i < kMaxSystems; ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.kinds != 0)
            continue;
        entry.kinds = kinds;
        entry.callback = callback;
        entry.name.assign(name);
        m_RegisteredMask |= 1u << i;
        return i;
    }
    LOG_ERROR("TransformHierarchyChangeDispatch only supports up to 31 systems");
    return -1;
}

void TransformHierarchyChangeDispatch::UnregisterSystem(int32_t& handle)
{
    if (handle == -1)
        return;
    Entry& entry = m_Entries[handle];
    m_RegisteredMask &= ~(1u << handle);
    entry.kinds = 0;
    entry.callback = nullptr;
    entry.name.clear();
    handle = -1;
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, int32_t slot, int32_t handle,
                                                           bool interested)
{
    if (interested)
        hierarchy.hierarchyInterest[slot] |= 1u << handle;
    else
        hierarchy.hierarchyInterest[slot] &= ~(1u << handle);
}

bool TransformHierarchyChangeDispatch::IsSystemInterested(const TransformHierarchy& hierarchy, int32_t slot, int32_t handle)
{
    return (hierarchy.hierarchyInterest[slot] >> handle) & 1u;
}

template<class Gather>
void TransformHierarchyChangeDispatch::Dispatch(uint32_t kinds, uint32_t capacity, Gather&& gather)
{
    TransformAccess onStack[kStackGatherCapacity];
    TransformAccess* buffer = onStack;
    if (capacity > kStackGatherCapacity)
        buffer = static_cast<TransformAccess*>(BRUME_MALLOC_ALIGNED(kMemTempAlloc, capacity * sizeof(TransformAccess), alignof(TransformAccess)));
    for (int32_t i = 0; i < kMaxSystems; ++i)
    {
        const Entry& entry = m_Entries[i];
        if ((entry.kinds & kinds) == 0 || entry.callback == nullptr)
            continue;
        const uint32_t count = gather(1u << i, buffer);
        if (count != 0)
            entry.callback(buffer, count);
    }
    if (buffer != onStack)
        BRUME_FREE(kMemTempAlloc, buffer);
}

void TransformHierarchyChangeDispatch::DispatchSelf(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds)
{
    Dispatch(kinds, 1, [&](uint32_t bit, TransformAccess* out) -> uint32_t {
        if ((hierarchy.hierarchyInterest[slot] & bit) == 0)
            return 0;
        out[0] = TransformAccess{&hierarchy, static_cast<uint32_t>(slot)};
        return 1;
    });
}

void TransformHierarchyChangeDispatch::DispatchParentChain(TransformHierarchy* hierarchy, int32_t slot, uint32_t kinds)
{
    if (hierarchy == nullptr || slot == -1)
        return;
    uint32_t depth = 0;
    for (int32_t s = slot; s != -1; s = hierarchy->parentIndices[s])
        ++depth;
    Dispatch(kinds, depth, [&](uint32_t bit, TransformAccess* out) -> uint32_t {
        uint32_t n = 0;
        for (int32_t s = slot; s != -1; s = hierarchy->parentIndices[s])
            if (hierarchy->hierarchyInterest[s] & bit)
                out[n++] = TransformAccess{hierarchy, static_cast<uint32_t>(s)};
        return n;
    });
}

void TransformHierarchyChangeDispatch::DispatchSubtree(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds)
{
    const uint32_t total = hierarchy.deepChildCount[slot];
    // One pass tells which systems any slot of the subtree wants; only theirs
    // are gathered (a system is called only for a gather that found slots).
    uint32_t wanted = 0;
    int32_t at = slot;
    for (uint32_t i = 0; i < total; ++i, at = hierarchy.next[at])
        wanted |= hierarchy.hierarchyInterest[at];
    if (wanted == 0)
        return;
    Dispatch(kinds, total, [&](uint32_t bit, TransformAccess* out) -> uint32_t {
        if ((wanted & bit) == 0)
            return 0;
        uint32_t n = 0;
        int32_t s = slot;
        for (uint32_t i = 0; i < total; ++i, s = hierarchy.next[s])
            if (hierarchy.hierarchyInterest[s] & bit)
                out[n++] = TransformAccess{&hierarchy, static_cast<uint32_t>(s)};
        return n;
    });
}

void TransformHierarchyChangeDispatch::DispatchSlots(TransformHierarchy& hierarchy, const int32_t* slots, uint32_t count,
                                                     uint32_t kinds)
{
    // Gathered apart from the captured value, which would keep it in memory.
    uint32_t any = 0;
    for (uint32_t i = 0; i < count; ++i)
        any |= hierarchy.hierarchyInterest[slots[i]];
    if (any == 0)
        return;
    const uint32_t wanted = any;
    Dispatch(kinds, count, [&](uint32_t bit, TransformAccess* out) -> uint32_t {
        if ((wanted & bit) == 0)
            return 0;
        uint32_t n = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (hierarchy.hierarchyInterest[slots[i]] & bit)
                out[n++] = TransformAccess{&hierarchy, static_cast<uint32_t>(slots[i])};
        return n;
    });
}

// --- sort helpers ---------------------------------------------------------------------

void SortIndicesByKey(const TransformAccess* keys, int32_t* indices, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        indices[i] = i;
    // Field by field: the padding after the slot index is not part of the key.
    std::sort(indices, indices + n, [keys](int32_t a, int32_t b) {
        const uintptr_t ha = reinterpret_cast<uintptr_t>(keys[a].hierarchy);
        const uintptr_t hb = reinterpret_cast<uintptr_t>(keys[b].hierarchy);
        return ha != hb ? ha < hb : keys[a].index < keys[b].index;
    });
}

void PermuteRecords(const int32_t* indices, TransformAccess* records, int32_t n)
{
    if (n <= 0)
        return;
    TransformAccess* copy = static_cast<TransformAccess*>(BRUME_MALLOC_ALIGNED(kMemTempAlloc, n * sizeof(TransformAccess), alignof(TransformAccess)));
    std::memcpy(static_cast<void*>(copy), records, n * sizeof(TransformAccess));
    for (int32_t i = 0; i < n; ++i)
        records[i] = copy[indices[i]];
    BRUME_FREE(kMemTempAlloc, copy);
}
