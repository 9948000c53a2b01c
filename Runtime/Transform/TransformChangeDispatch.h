#pragma once
// Two process-wide registries through which engine systems learn about
// transform changes without a callback per change:
//
// TransformChangeDispatch gives up to 64 systems a bit. Each slot of a
// TransformHierarchy keeps an interest mask and a changed mask of these bits;
// the Transform setters raise the changed bits of interested systems by kind
// of change, and each system later collects its changed transforms in bulk
// (over jobs), which clears its bits.
//
// TransformHierarchyChangeDispatch gives up to 31 systems a callback, called
// at once when the structure of a hierarchy changes.
#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/Transform/TransformHierarchy.h"

struct TypeRecord;
namespace Brume
{
class Component;
}

// Bits of the kinds argument of TransformChangeDispatch::RegisterSystem.
enum TransformChangeKind : uint32_t
{
    kTransformChangePosition = 1u << 0,
    kTransformChangeRotation = 1u << 1,
    kTransformChangeScale = 1u << 2,
    kTransformChangeRendererExtra = 1u << 3,
    kTransformChangeParent = 1u << 4,
    kTransformChangeSiblingOrder = 1u << 5,
    kTransformChangeAnimation = 1u << 6,
    kTransformChangeLocal = 1u << 7, // the transform's own local value, never its descendants
    kTransformChangeKindCount = 9,
};

// Bits of the kinds argument of TransformHierarchyChangeDispatch.
enum TransformHierarchyChangeKind : uint32_t
{
    kHierarchyChangeAccess = 1u << 0, // moved to another slot or hierarchy
    kHierarchyChangeChildren = 1u << 1,
    kHierarchyChangeParent = 1u << 2,
    kHierarchyChangeDestroyed = 1u << 3,
};

class TransformChangeDispatch
{
public:
    static constexpr int kMaxSystems = 64;
    static constexpr int kBatchSize = 32;

    // Receives up to kBatchSize changed transforms and the bits cleared for
    // each; may run on several worker threads at once.
    typedef void (*BatchCallback)(void* userData, int jobIndex, const TransformAccess* accesses, const uint64_t* changed,
                                  int count);
    typedef void (*CompletionCallback)(void* userData);

    // The process-wide instance: made by a runtime start-up callback (order
    // -2), gone after shutdown; null outside that span.
    static TransformChangeDispatch* GetInstance();
    static void CreateInstance();
    static void DestroyInstance();

    TransformChangeDispatch();
    ~TransformChangeDispatch();
    TransformChangeDispatch(const TransformChangeDispatch&) = delete;
    TransformChangeDispatch& operator=(const TransformChangeDispatch&) = delete;

    // -1 after logging when all 64 bits are taken.
    int32_t RegisterSystem(const char* name, uint32_t kinds);
    // The bit also goes to the type and every type derived from it.
    int32_t RegisterSystemForType(const char* name, const TypeRecord* type, uint32_t kinds);
    // Stored interest and changed bits stay; -1 is ignored. Sets handle -1.
    void UnregisterSystem(int32_t& handle);
    uint64_t GetSystemsForKinds(uint32_t kinds) const;
    void SetSystemInterested(TransformHierarchy& hierarchy, int32_t slot, int32_t handle, bool interested);
    bool IsSystemInterested(const TransformHierarchy& hierarchy, int32_t slot, int32_t handle) const;

    // After raising changed bits: lists the hierarchy unless its changes only
    // concern excluded systems.
    void QueueHierarchy(TransformHierarchy& hierarchy);
    void AddTypeInterest(TransformHierarchy& hierarchy, int32_t slot, const Brume::Component& component);
    // Recomputes the slot's type-driven interest from the transform's own
    // type and its game object's other components. With a removed component,
    // only when that component's type has systems; without one (a transform
    // entering a hierarchy), always.
    void RecalculateInterest(TransformHierarchy& hierarchy, int32_t slot, const Brume::Component* removed = nullptr);

    size_t CountChangedUpperBound(uint64_t mask);
    // Walks the listed hierarchies over jobs, clears mask's bits and hands the
    // transforms that had them to batchCallback in batches of 32; blocks
    // until done, then calls completion (either callback may be null).
    void CollectChanged(uint64_t mask, BatchCallback batchCallback, void* userData, CompletionCallback completion);
    // The three below clear what they collect.
    bool AnyChanged(uint64_t mask);
    size_t GetChangedTransforms(uint64_t mask, dynamic_array<TransformAccess>& out);
    size_t GetChangedTransformsAndMasks(uint64_t mask, dynamic_array<TransformAccess>& out, dynamic_array<uint64_t>& masks);

    // Systems whose changes never keep a hierarchy listed.
    void AddExcludedSystems(uint64_t mask) { m_ExclusionMask |= mask; }
    uint64_t GetExclusionMask() const { return m_ExclusionMask; }
    uint64_t GetTypeDrivenMask() const { return m_TypeDrivenMask; }
    uint64_t GetPendingMask() const { return m_PendingMask; }
    uint64_t GetRegisteredMask() const { return m_RegisteredMask; }
    // The systems registered for a runtime type index (0 when none).
    uint64_t GetSystemsForType(uint32_t runtimeTypeIndex) const;
    const char* GetSystemName(int32_t handle) const { return m_Names[handle].c_str(); }

    size_t GetDirtyListSize() const { return m_DirtyList.size(); }
    TransformHierarchy* GetDirtyListEntry(size_t i) const { return m_DirtyList[i]; }
    void RemoveFromDirtyList(TransformHierarchy& hierarchy);
    // The kind 7, 0, 1 and 2 systems into the hierarchy's cached masks.
    void CopyCachedMasks(TransformHierarchy& hierarchy) const;

private:
    struct CollectJobData;
    static void CollectRangeJob(void* rangeJob);
    static void CollectRange(CollectJobData& data, uint32_t rangeIndex);

    uint64_t m_PendingMask = 0;
    dynamic_array<TransformHierarchy*> m_DirtyList;
    uint64_t m_KindMasks[kTransformChangeKindCount] = {};
    uint64_t m_RegisteredMask = 0;
    core::string m_Names[kMaxSystems];
    uint64_t m_TypeDrivenMask = 0;
    core::hash_map<uint32_t, uint64_t> m_TypeMap;
    uint64_t m_ExclusionMask = 0;
};

class TransformHierarchyChangeDispatch
{
public:
    static constexpr int kMaxSystems = 31;
    typedef void (*Callback)(const TransformAccess* transforms, uint32_t count);

    // Made by a runtime start-up callback (order -2); null outside that span.
    static TransformHierarchyChangeDispatch* GetInstance();
    static void CreateInstance();
    static void DestroyInstance();

    TransformHierarchyChangeDispatch();

    // -1 after logging when all 31 entries are taken.
    int32_t RegisterSystem(const char* name, uint32_t kinds, Callback callback);
    void UnregisterSystem(int32_t& handle);
    static void SetSystemInterested(TransformHierarchy& hierarchy, int32_t slot, int32_t handle, bool interested);
    static bool IsSystemInterested(const TransformHierarchy& hierarchy, int32_t slot, int32_t handle);

    // Each system whose kinds share a bit with `kinds` gets the interested
    // transforms of the slot alone, of the chain up to the root (nothing for
    // slot -1), or of the subtree; a system with none is not called.
    void DispatchSelf(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds);
    void DispatchParentChain(TransformHierarchy* hierarchy, int32_t slot, uint32_t kinds);
    void DispatchSubtree(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds);
    // The same for a subtree's slots listed in chain order.
    void DispatchSlots(TransformHierarchy& hierarchy, const int32_t* slots, uint32_t count, uint32_t kinds);

    uint32_t GetRegisteredMask() const { return m_RegisteredMask; }

private:
    template<class Gather>
    void Dispatch(uint32_t kinds, uint32_t capacity, Gather&& gather);

    struct Entry
    {
        uint32_t kinds = 0; // 0 marks a free entry
        Callback callback = nullptr;
        core::string name;
    };
    uint32_t m_RegisteredMask = 0;
    Entry m_Entries[kMaxSystems];
};

// Indices 0..n-1 ordered so that the referenced 16-byte keys ascend by their
// first 64-bit word, then their second (a TransformAccess sorts by hierarchy,
// then slot).
void SortIndicesByKey(const TransformAccess* keys, int32_t* indices, int32_t n);
// records[i] = old records[indices[i]], through a temporary copy.
void PermuteRecords(const int32_t* indices, TransformAccess* records, int32_t n);
