// Restructuring of transform trees: re-parenting, sibling order, detaching on
// destroy, building, growing and releasing hierarchy records, and wiring
// cloned transforms. Object links and slot data change together.
#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Containers/hash_set.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/BrumeScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
constexpr uint32_t kActivationPassFlags = GameObject::kActivatingChildren | GameObject::kActivatingComponents |
                                          GameObject::kDeactivatingChildren | GameObject::kDeactivatingComponents;

bool IsBeingDestroyed(const Transform* t)
{
    const GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
    return go != nullptr && go->IsDestroying();
}

bool IsInActivationPass(const Transform* t)
{
    const GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
    return go != nullptr && (go->GetActivationState() & kActivationPassFlags) != 0;
}

void SendToGameObject(Transform* t, const MessageIdentifier& message)
{
    if (t == nullptr)
        return;
    MessageData data;
    t->SendMessageToGameObject(message, data);
}

uint64_t SystemsForKinds(uint32_t kinds)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance();
    return dispatch != nullptr ? dispatch->GetSystemsForKinds(kinds) : 0;
}

TransformHierarchyChangeDispatch* HierarchyDispatch()
{
    return TransformHierarchyChangeDispatch::GetInstance();
}

// What re-parenting learns from one pass over the subtree's slots: whether
// a component handles each of the two messages the subtree is sent, and
// whether an object's active state is not known yet (the activation walk
// would then change it).
struct SubtreeScan
{
    bool beforeReceivers = false;
    bool afterReceivers = false;
    bool unknownActiveState = false;
    bool consecutive = false; // the subtree's slots follow one another
    uint8_t facts = 0;        // the subtree's reparenting facts, or-ed
    uint32_t factsEpoch = 0;  // under which they were read
    uint32_t factsTable = 0;
};


enum : uint8_t
{
    kReparentingBeforeReceivers = 1,
    kReparentingAfterReceivers = 2,
    kReparentingUnknownActiveState = 4,
};
} // namespace

uint8_t Transform::ReparentingFacts() const
{
    // Kept in the transform, which re-parenting touches anyway, while no game
    // object changed: the scan then reads no game object.
    const uint32_t epoch = GameObject::GetFactsEpoch();
    const uint32_t table = MessageHandlerRegistry::GetVersion();
    if (m_FactsEpoch == epoch && m_FactsTable == table)
        return m_Facts;
    uint8_t facts = 0;
    if (const GameObject* go = GetGameObjectPtr())
    {
        if (go->HasReceiverFor(kBeforeTransformParentChanged.messageIndex))
            facts |= kReparentingBeforeReceivers;
        if (go->HasReceiverFor(kTransformParentChanged.messageIndex))
            facts |= kReparentingAfterReceivers;
        if (!go->IsActiveCacheKnown())
            facts |= kReparentingUnknownActiveState;
    }
    m_Facts = facts;
    m_FactsEpoch = epoch;
    m_FactsTable = table;
    return facts;
}

struct SubtreeScanAccess
{
    static uint8_t Facts(const Transform& t) { return t.ReparentingFacts(); }
    // RebindTransformsFrom over listed slots.
    static void Rebind(TransformHierarchy& hierarchy, const dynamic_array<int32_t>& slots)
    {
        for (int32_t s : slots)
        {
            Transform* owner = hierarchy.transforms[s];
            owner->m_Hierarchy = &hierarchy;
            owner->m_Index = static_cast<uint32_t>(s);
            hierarchy.parentIndices[s] = s == 0 || owner->m_Father == nullptr ? -1 : static_cast<int32_t>(owner->m_Father->m_Index);
        }
    }

    // CopySubtree (unfiltered, from listed slots), Rebind and
    // MarkChangedSlots(moved, moved) in one pass over the subtree. Where a
    // run of the list is consecutive both in the source and in the
    // destination's free list, its slot data moves array by array and the
    // parents inside the run by offset; elsewhere slot by slot. A parent comes
    // before its children in the list, so its new slot is known when they
    // are bound.
    static void MoveListed(const TransformHierarchy& source, TransformHierarchy& dst, int32_t* slots, uint32_t count,
                           uint64_t moved, int32_t& outFirst, int32_t& outLast)
    {
        constexpr uint32_t kBulkRun = 16;
        const int32_t* const dstNext = dst.next;
        TransformHierarchy* const record = &dst;
        int32_t d = dst.freeHead;
        int32_t last = -1;
        outFirst = d;
        uint64_t changedAny = 0, interestAny = 0;
        for (uint32_t i = 0; i < count;)
        {
            BRUME_ASSERT(d != -1); // the caller made room
            const int32_t s = slots[i];
            uint32_t run = 1;
            while (i + run < count && slots[i + run] == s + static_cast<int32_t>(run) &&
                   dstNext[d + static_cast<int32_t>(run) - 1] == d + static_cast<int32_t>(run))
                ++run;
            if (run < kBulkRun)
                run = 1;
            const uint32_t n = run;
            if (n == 1)
            {
                dst.localTRS[d] = source.localTRS[s];
                dst.scaleClass[d] = source.scaleClass[s];
                dst.deepChildCount[d] = source.deepChildCount[s];
                dst.transforms[d] = source.transforms[s];
                dst.interestMask[d] = source.interestMask[s];
                dst.hierarchyInterest[d] = source.hierarchyInterest[s];
                dst.registrationIds[d] = source.registrationIds[s];
            }
            else
            {
                std::memcpy(dst.localTRS + d, source.localTRS + s, n * sizeof(TransformTRS));
                std::memcpy(dst.scaleClass + d, source.scaleClass + s, n * sizeof(uint32_t));
                std::memcpy(dst.deepChildCount + d, source.deepChildCount + s, n * sizeof(uint32_t));
                std::memcpy(dst.transforms + d, source.transforms + s, n * sizeof(Transform*));
                std::memcpy(dst.interestMask + d, source.interestMask + s, n * sizeof(uint64_t));
                std::memcpy(dst.hierarchyInterest + d, source.hierarchyInterest + s, n * sizeof(uint32_t));
                std::memcpy(dst.registrationIds + d, source.registrationIds + s, n * sizeof(int32_t));
            }
            const uint64_t* __restrict interest = source.interestMask + s;
            const uint64_t* __restrict changedFrom = source.changedMask + s;
            uint64_t* __restrict changedTo = dst.changedMask + d;
            for (uint32_t k = 0; k < n; ++k)
            {
                const uint64_t changed = interest[k] & (changedFrom[k] | moved);
                changedTo[k] = changed;
                changedAny |= changed;
                interestAny |= interest[k];
            }
            const int32_t* __restrict parentFrom = source.parentIndices + s;
            int32_t* __restrict parentTo = dst.parentIndices + d;
            Transform* const* bound = dst.transforms + d;
            for (uint32_t k = 0; k < n; ++k)
            {
                Transform* owner = bound[k];
                const int32_t at = d + static_cast<int32_t>(k);
                owner->m_Hierarchy = record;
                owner->m_Index = static_cast<uint32_t>(at);
                slots[i + k] = at;
                // Inside the run a parent keeps its distance.
                const int32_t parent = parentFrom[k];
                if (static_cast<uint32_t>(parent - s) < n)
                    parentTo[k] = parent + (d - s);
                else
                    parentTo[k] = at == 0 || owner->m_Father == nullptr ? -1 : static_cast<int32_t>(owner->m_Father->m_Index);
            }
            last = d + static_cast<int32_t>(n) - 1;
            d = dstNext[last];
            i += n;
        }
        dst.changedAny |= changedAny;
        dst.interestAny |= interestAny;
        dst.CloseCopiedChain(d, last);
        outLast = last;
    }
};

namespace
{
// The slots of the subtree at `first`, in the chain's order: one walk down
// the chain, after which the passes over them do not wait on each other.
void CollectSubtreeSlots(const TransformHierarchy& h, int32_t first, dynamic_array<int32_t>& slots)
{
    const uint32_t count = h.deepChildCount[first];
    slots.resize_uninitialized(count);
    int32_t s = first;
    for (uint32_t i = 0; i < count; ++i, s = h.next[s])
        slots[i] = s;
}

// CollectSubtreeSlots and the scan of what the subtree's objects ask of
// re-parenting in one walk: the chain and the transforms are read together.
// Where the record knows that none of its transforms asks anything, the
// transforms are not read; a subtree of at least half its record teaches the
// record what all of them ask.
SubtreeScan CollectAndScanSubtree(TransformHierarchy& h, int32_t first, dynamic_array<int32_t>& slots)
{
    SubtreeScan scan;
    // Where sending is not allowed it is refused with a warning: that path
    // keeps sending.
    if (GetDisallowedCallFlags() & kDisallowSendMessage)
        scan.beforeReceivers = scan.afterReceivers = true;
    const uint32_t epoch = GameObject::GetFactsEpoch();
    const uint32_t table = MessageHandlerRegistry::GetVersion();
    const bool known = h.factsEpoch == epoch && h.factsTable == table;
    const bool readTransforms = !known || h.facts != 0;
    const uint32_t count = h.deepChildCount[first];
    slots.resize_uninitialized(count);
    uint8_t facts = 0;
    // Subtrees mostly fill runs of consecutive slots: within a run the links
    // are checked side by side instead of followed one after the other.
    bool consecutive = true;
    for (uint32_t i = 0, s = static_cast<uint32_t>(first);;)
    {
        const uint32_t limit = std::min(count - i, h.capacity - s);
        slots[i] = static_cast<int32_t>(s);
        uint32_t run = 1;
        for (; run < limit && h.next[s + run - 1] == static_cast<int32_t>(s + run); ++run)
            slots[i + run] = static_cast<int32_t>(s + run);
        i += run;
        if (i == count)
            break;
        s = static_cast<uint32_t>(h.next[s + run - 1]);
        consecutive = false;
    }
    if (readTransforms)
        for (uint32_t i = 0; i < count; ++i)
            facts |= SubtreeScanAccess::Facts(*h.transforms[slots[i]]);
    if (!known && 2 * uint64_t(count) >= h.GetTransformCount())
    {
        uint8_t all = facts;
        int32_t s = 0;
        for (uint32_t n = h.GetTransformCount(); n != 0; --n, s = h.next[s])
            all |= SubtreeScanAccess::Facts(*h.transforms[s]);
        h.factsEpoch = epoch;
        h.factsTable = table;
        h.facts = all;
    }
    scan.consecutive = consecutive;
    scan.facts = facts;
    scan.factsEpoch = epoch;
    scan.factsTable = table;
    scan.beforeReceivers |= (facts & kReparentingBeforeReceivers) != 0;
    scan.afterReceivers |= (facts & kReparentingAfterReceivers) != 0;
    scan.unknownActiveState = (facts & kReparentingUnknownActiveState) != 0;
    return scan;
}

// A subtree scanned before any handler ran joined `dst` (`fresh`: a record
// made for it alone): the record's knowledge takes its facts in, or is dropped.
void NoteJoinedFacts(TransformHierarchy& dst, const SubtreeScan& scan, bool fresh)
{
    const bool current = !scan.beforeReceivers && scan.factsEpoch == GameObject::GetFactsEpoch() &&
                         scan.factsTable == MessageHandlerRegistry::GetVersion();
    if (current && fresh)
    {
        dst.factsEpoch = scan.factsEpoch;
        dst.factsTable = scan.factsTable;
        dst.facts = scan.facts;
    }
    else if (current && dst.factsEpoch == scan.factsEpoch && dst.factsTable == scan.factsTable)
        dst.facts |= scan.facts;
    else
        dst.factsEpoch = 0;
}
}

void RebindTransformsFrom(TransformHierarchy& hierarchy, int32_t first)
{
    int32_t s = first;
    for (uint32_t n = hierarchy.deepChildCount[first]; n != 0; --n, s = hierarchy.next[s])
    {
        Transform* owner = hierarchy.transforms[s];
        owner->m_Hierarchy = &hierarchy;
        owner->m_Index = static_cast<uint32_t>(s);
        hierarchy.parentIndices[s] = s == 0 || owner->m_Father == nullptr ? -1 : static_cast<int32_t>(owner->m_Father->m_Index);
    }
}

void ConnectClonedTransforms(TransformHierarchy& hierarchy, Transform* const* sourceBySlot, const int32_t* newSlotBySourceSlot,
                             int32_t first)
{
    int32_t s = first;
    for (uint32_t n = hierarchy.deepChildCount[first]; n != 0; --n, s = hierarchy.next[s])
    {
        Transform* made = hierarchy.transforms[s];
        made->m_Hierarchy = &hierarchy;
        made->m_Index = static_cast<uint32_t>(s);
        const int32_t parent = hierarchy.parentIndices[s];
        made->m_Father = parent == -1 ? nullptr : hierarchy.transforms[parent];
        const Transform* source = sourceBySlot[s];
        made->m_Children.resize_uninitialized(source->m_Children.size());
        for (size_t i = 0; i < source->m_Children.size(); ++i)
            made->m_Children[i] = hierarchy.transforms[newSlotBySourceSlot[source->m_Children[i]->m_Index]];
    }
    // A copy made under a parent becomes its last child.
    if (Transform* father = hierarchy.transforms[first]->m_Father)
        father->m_Children.push_back(hierarchy.transforms[first]);
}

void Transform::RemoveChild(Transform* child)
{
    const size_t at = FindChildSlot(child);
    if (at != m_Children.size())
        m_Children.erase(m_Children.begin() + at);
}

void Transform::BroadcastMessageToSubtree(const MessageIdentifier& message, MessageData& data)
{
    // Depth-first with an explicit stack: deep trees must not exhaust it.
    struct Frame
    {
        Transform* transform;
        size_t nextChild;
    };
    dynamic_array<Frame> stack(kMemTempAlloc);
    SendMessageToGameObject(message, data);
    stack.push_back(Frame{this, 0});
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.nextChild >= top.transform->m_Children.size())
        {
            stack.pop_back();
            continue;
        }
        Transform* child = top.transform->m_Children[top.nextChild++];
        child->SendMessageToGameObject(message, data);
        stack.push_back(Frame{child, 0});
    }
}

// --- re-parenting -------------------------------------------------------------------------

bool Transform::ChangeParent(Transform* newParent, uint32_t options)
{
    Transform* const T = this;
    Transform* const P = newParent;
    Transform* const O = m_Father;
    // Both trees need records before their slots can move.
    EnsureHierarchy();
    m_Hierarchy->fence.WaitAndClear();
    if (P != nullptr)
    {
        P->EnsureHierarchy();
        P->m_Hierarchy->fence.WaitAndClear();
    }
    if (P == O)
        return true;
    if (IsBeingDestroyed(T) || IsBeingDestroyed(P))
        return false;
    if (IsInActivationPass(O) || IsInActivationPass(P))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Cannot change GameObject hierarchy while activating or deactivating the parent.");
        return false;
    }
    if (P != nullptr && P->IsDescendantOrSelf(T))
        return false;

    // Only where a component's class handles the message; the order is the
    // broadcast's.
    MessageData none;
    dynamic_array<int32_t> slots(kMemTempAlloc);
    SubtreeScan scan = CollectAndScanSubtree(*m_Hierarchy, static_cast<int32_t>(m_Index), slots);
    if (scan.beforeReceivers)
        BroadcastMessageToSubtree(kBeforeTransformParentChanged, none);
    // A handler may have moved the transform already.
    if (m_Father != O)
        return m_Father == P;

    const bool keepWorld = (options & kWorldPositionStays) != 0;
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    // An exact rect transform also keeps its world rectangle.
    RectTransform* rect = keepWorld && GetRuntimeTypeIndex() == RectTransform::s_TypeRecord.runtimeTypeIndex
                              ? static_cast<RectTransform*>(this)
                              : nullptr;
    Vector3f rectPosition;
    Vector2f rectSize;
    if (keepWorld)
    {
        GetWorldPositionAndRotation(worldPosition, worldRotation);
        worldScale = GetWorldScaleMatrix();
        if (rect != nullptr)
            rect->GetWorldPositionAndSize(rectPosition, rectSize);
    }

    if (O != nullptr)
        O->RemoveChild(T);
    int32_t c = -1;
    if (P != nullptr)
    {
        if (O == nullptr || O->m_Hierarchy != P->m_Hierarchy)
            P->EnsureHierarchyCapacity(T->m_Hierarchy->deepChildCount[T->m_Index]);
        c = P->GetLastDescendantIndex();
        P->m_Children.push_back(T);
    }
    m_Father = P;

    TransformHierarchy* old = m_Hierarchy;
    const int32_t t = static_cast<int32_t>(m_Index);
    const int32_t f = static_cast<int32_t>(old->deepChildCount[t]);
    const int32_t g = GetLastDescendantIndex();
    // A handler of the first message may have changed the subtree.
    if (scan.beforeReceivers)
        CollectSubtreeSlots(*old, t, slots);
    BRUME_ASSERT(slots.size() == static_cast<size_t>(f));
    const uint64_t moved = SystemsForKinds(kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale |
                                           kTransformChangeParent);
    bool marked = false;
    uint32_t event;
    if (O == nullptr)
    {
        // A root joins P's record; its own record goes.
        TransformHierarchy& dst = *P->m_Hierarchy;
        int32_t first, last;
        SubtreeScanAccess::MoveListed(*old, dst, slots.data(), static_cast<uint32_t>(f), moved, first, last);
        NoteJoinedFacts(dst, scan, false);
        marked = true;
        dst.InsertChainAfter(c, first, last);
        dst.AddToDeepChildCounts(static_cast<int32_t>(P->m_Index), f);
        TransformHierarchy::Destroy(old);
        event = kHierarchyChangeAccess | kHierarchyChangeParent;
    }
    else if (P != nullptr && O->m_Hierarchy == P->m_Hierarchy)
    {
        // Within one record the slots only move in the order.
        TransformHierarchy& h = *old;
        h.UnlinkChain(t, g);
        h.AddToDeepChildCounts(static_cast<int32_t>(O->m_Index), -f);
        h.InsertChainAfter(c, t, g);
        h.AddToDeepChildCounts(static_cast<int32_t>(P->m_Index), f);
        // The subtree keeps its slots and their order, and only its root
        // changes parent, unless a handler of the first message changed it.
        if (scan.beforeReceivers)
            SubtreeScanAccess::Rebind(h, slots);
        else
            h.parentIndices[t] = static_cast<int32_t>(P->m_Index);
        event = kHierarchyChangeParent;
    }
    else if (P != nullptr)
    {
        TransformHierarchy& dst = *P->m_Hierarchy;
        int32_t first, last;
        // Freed in slot order, so that a subtree moving in later takes
        // consecutive slots where these were.
        dynamic_array<int32_t> freed(kMemTempAlloc);
        if (!(scan.consecutive && !scan.beforeReceivers) && !std::is_sorted(slots.begin(), slots.end()))
        {
            freed.assign(slots.begin(), slots.end());
            std::sort(freed.begin(), freed.end());
        }
        SubtreeScanAccess::MoveListed(*old, dst, slots.data(), static_cast<uint32_t>(f), moved, first, last);
        NoteJoinedFacts(dst, scan, false);
        marked = true;
        old->UnlinkChain(t, g);
        old->AddToDeepChildCounts(static_cast<int32_t>(O->m_Index), -f);
        if (freed.empty())
            old->ReleaseChain(t, g);
        else
            old->ReleaseSlots(freed.data(), static_cast<uint32_t>(freed.size()));
        dst.InsertChainAfter(c, first, last);
        dst.AddToDeepChildCounts(static_cast<int32_t>(P->m_Index), f);
        event = kHierarchyChangeAccess | kHierarchyChangeParent;
    }
    else
    {
        // T becomes the root of a record sized exactly for its subtree.
        TransformHierarchy* fresh = TransformHierarchy::Create(static_cast<uint32_t>(f), GetMemoryLabel());
        TransformHierarchy::CopySubtreeToNew(*old, t, *fresh, 0, 0, 0, false);
        NoteJoinedFacts(*fresh, scan, true);
        old->UnlinkChain(t, g);
        old->ReleaseChain(t, g);
        old->AddToDeepChildCounts(static_cast<int32_t>(O->m_Index), -f);
        // The copy took slots 0 to f - 1 in the subtree's order.
        for (int32_t i = 0; i < f; ++i)
            slots[i] = i;
        SubtreeScanAccess::Rebind(*fresh, slots);
        event = kHierarchyChangeAccess | kHierarchyChangeParent;
    }

    // `slots` now lists the subtree's slots in its record, in chain order.
    TransformHierarchy& h = *m_Hierarchy;
    if (!marked)
        h.MarkChangedSlots(slots.data(), static_cast<uint32_t>(slots.size()), moved, moved);
    h.QueueChanges();
    if (keepWorld)
    {
        SetWorldPoseWithScaleMatrix(h, static_cast<int32_t>(m_Index), worldPosition, worldRotation, worldScale);
        if (rect != nullptr)
            rect->SetWorldPositionAndSize(rectPosition, rectSize, 1);
        m_Hierarchy->QueueChanges();
    }

    if (TransformHierarchyChangeDispatch* dispatch = HierarchyDispatch())
    {
        dispatch->DispatchSlots(*m_Hierarchy, slots.data(), static_cast<uint32_t>(slots.size()), event);
        if (O != nullptr)
            dispatch->DispatchParentChain(O->m_Hierarchy, static_cast<int32_t>(O->m_Index), kHierarchyChangeChildren);
        if (P != nullptr)
            dispatch->DispatchParentChain(P->m_Hierarchy, static_cast<int32_t>(P->m_Index), kHierarchyChangeChildren);
    }

    // Handlers may have added or removed components and objects: the
    // subtree is scanned again after them.
    bool rescan = scan.beforeReceivers;
    if (rescan)
    {
        scan = CollectAndScanSubtree(*m_Hierarchy, static_cast<int32_t>(m_Index), slots);
    }
    // The walk over the subtree only where an active state changes: the
    // moved object's (its descendants follow it) or one not known yet.
    if (GameObject* go = GetGameObjectPtr())
    {
        if (scan.unknownActiveState ? go->IsActiveCacheKnown() : go->IsActiveCacheStale())
        {
            go->RefreshActivation();
            rescan = true;
        }
    }
    if (rescan)
    {
        scan = CollectAndScanSubtree(*m_Hierarchy, static_cast<int32_t>(m_Index), slots);
    }
    if (scan.afterReceivers)
        BroadcastMessageToSubtree(kTransformParentChanged, none);
    SendToGameObject(O, kTransformChildrenChanged);
    SendToGameObject(P, kTransformChildrenChanged);

    if (O == nullptr)
        RuntimeSceneManager::RemoveRoot(*this);
    else if (P == nullptr)
    {
        Transform* oldRoot = O->m_SceneRootNode.IsInList() ? O : &O->FindRoot();
        BrumeScene* scene = oldRoot->m_Scene != nullptr ? oldRoot->m_Scene : GetSceneManager().GetSceneForNewRoots();
        if (m_Father == nullptr && scene != nullptr && !IsPersistent())
            GetSceneManager().AddRoot(*scene, *this);
    }
    return true;
}

void Transform::MoveToSiblingIndex(int32_t index, bool notify)
{
    if (m_Hierarchy != nullptr)
        m_Hierarchy->fence.WaitAndClear();
    Transform* parent = m_Father;
    if (parent == nullptr)
        return;
    const size_t count = parent->m_Children.size();
    const size_t at = parent->FindChildSlot(this);
    if (index >= 0 && static_cast<size_t>(index) < count && at == static_cast<size_t>(index))
        return;
    const size_t b = index < 0 ? count - 1 : std::min(static_cast<size_t>(index), count - 1);
    if (at != count)
        parent->m_Children.erase(parent->m_Children.begin() + at);
    parent->m_Children.insert(parent->m_Children.begin() + std::min(b, parent->m_Children.size()), this);

    if (m_Hierarchy != nullptr)
    {
        TransformHierarchy& h = *m_Hierarchy;
        const int32_t t = static_cast<int32_t>(m_Index);
        const int32_t g = GetLastDescendantIndex();
        h.UnlinkChain(t, g);
        const int32_t after = b > 0 ? parent->m_Children[b - 1]->GetLastDescendantIndex() : static_cast<int32_t>(parent->m_Index);
        h.InsertChainAfter(after, t, g);
    }
    if (!notify)
        return;
    if (m_Hierarchy != nullptr)
    {
        if (TransformHierarchyChangeDispatch* dispatch = HierarchyDispatch())
            dispatch->DispatchParentChain(m_Hierarchy, static_cast<int32_t>(parent->m_Index), kHierarchyChangeChildren);
        const uint64_t reordered = SystemsForKinds(kTransformChangeSiblingOrder);
        m_Hierarchy->MarkChanged(static_cast<int32_t>(m_Index), reordered, reordered);
        m_Hierarchy->QueueChanges();
    }
    SendToGameObject(parent, kTransformChildrenChanged);
}

void Transform::DetachForDestroy(bool notify)
{
    TransformHierarchy* h = m_Hierarchy;
    if (h != nullptr)
    {
        h->fence.WaitAndClear();
        if (notify)
            if (TransformHierarchyChangeDispatch* dispatch = HierarchyDispatch())
                dispatch->DispatchSubtree(*h, static_cast<int32_t>(m_Index), kHierarchyChangeDestroyed);
        h->ReleaseRegistrationIds(static_cast<int32_t>(m_Index));
    }
    Transform* parent = m_Father;
    if (parent == nullptr)
        return;
    parent->RemoveChild(this);
    if (!notify)
        return;
    if (h != nullptr)
    {
        const int32_t t = static_cast<int32_t>(m_Index);
        const int32_t g = GetLastDescendantIndex();
        const int32_t f = static_cast<int32_t>(h->deepChildCount[t]);
        h->UnlinkChain(t, g);
        h->ReleaseChain(t, g);
        h->AddToDeepChildCounts(static_cast<int32_t>(parent->m_Index), -f);
        if (TransformHierarchyChangeDispatch* dispatch = HierarchyDispatch())
            dispatch->DispatchParentChain(h, static_cast<int32_t>(parent->m_Index), kHierarchyChangeChildren);
    }
    SendToGameObject(parent, kTransformChildrenChanged);
}

// --- records ---------------------------------------------------------------------------------

Transform& Transform::RepairLinksToRoot()
{
    // Parent cycles and one-sided links exist only in loaded data: the
    // transform whose parent would close a cycle becomes a root, and every
    // transform on the way is made sure to be in its parent's child list, so
    // the walk from the root reaches this one.
    core::hash_set<Transform*> chain(kMemTempAlloc);
    Transform* t = this;
    chain.insert(t);
    for (Transform* parent = t->m_Father; parent != nullptr; parent = t->m_Father)
    {
        if (chain.contains(parent))
        {
            LOG_ERROR_OBJ(t->GetInstanceID(), "Transform '%s' is its own ancestor: its parent link was removed.", t->GetName());
            parent->RemoveChild(t);
            t->m_Father = nullptr;
            break;
        }
        if (parent->FindChildSlot(t) == parent->m_Children.size())
        {
            LOG_ERROR_OBJ(t->GetInstanceID(), "Transform '%s' was missing from its parent's children: added.", t->GetName());
            parent->m_Children.push_back(t);
        }
        chain.insert(parent);
        t = parent;
    }
    return *t;
}

void Transform::CollectTreeRepairingLinks(dynamic_array<Transform*>& order)
{
    // Pre-order over the children arrays, keeping only entries that exist,
    // name this transform as their parent and were not reached before: the
    // walk then visits a tree, whatever the loaded links said.
    struct Frame
    {
        Transform* transform;
        size_t nextChild;
    };
    core::hash_set<Transform*> visited(kMemTempAlloc);
    dynamic_array<Frame> stack(kMemTempAlloc);
    order.push_back(this);
    visited.insert(this);
    stack.push_back(Frame{this, 0});
    while (!stack.empty())
    {
        const size_t top = stack.size() - 1;
        Transform* t = stack[top].transform;
        const size_t i = stack[top].nextChild;
        if (i >= t->m_Children.size())
        {
            stack.pop_back();
            continue;
        }
        Transform* child = t->m_Children[i];
        if (child == nullptr || child->m_Father != t || visited.contains(child))
        {
            if (child == nullptr)
                LOG_ERROR_OBJ(t->GetInstanceID(), "Transform '%s' has a missing child: removed.", t->GetName());
            else if (child->m_Father != t)
                LOG_ERROR_OBJ(child->GetInstanceID(), "Transform '%s' is listed as a child of another parent: removed from that list.",
                              child->GetName());
            else
                LOG_ERROR_OBJ(child->GetInstanceID(), "Transform '%s' is linked more than once to its parent: extra links removed.",
                              child->GetName());
            t->m_Children.erase(t->m_Children.begin() + i);
            continue;
        }
        stack[top].nextChild = i + 1;
        visited.insert(child);
        order.push_back(child);
        stack.push_back(Frame{child, 0});
    }
}

void Transform::RebuildHierarchy()
{
    Transform& root = RepairLinksToRoot();
    dynamic_array<Transform*> order(kMemTempAlloc);
    root.CollectTreeRepairingLinks(order);
    const uint32_t n = static_cast<uint32_t>(order.size());

    TransformHierarchy* fresh = TransformHierarchy::Create(n, root.GetMemoryLabel());
    TransformHierarchy& h = *fresh;
    const uint64_t hasChanged = GetDeprecatedSystemBit();
    dynamic_array<TransformHierarchy*> olds(kMemTempAlloc);
    for (uint32_t i = 0; i < n; ++i)
    {
        Transform* t = order[i];
        const int32_t slot = static_cast<int32_t>(i);
        h.TakeFreeHead(slot);
        if (slot > 0)
            h.InsertChainAfter(slot - 1, slot, slot);
        TransformHierarchy* old = t->m_Hierarchy;
        h.transforms[slot] = t;
        h.parentIndices[slot] = slot == 0 ? -1 : static_cast<int32_t>(t->m_Father->m_Index);
        h.deepChildCount[slot] = 1;
        if (old != nullptr)
        {
            old->fence.WaitAndClear();
            const int32_t from = static_cast<int32_t>(t->m_Index);
            h.localTRS[slot] = old->localTRS[from];
            h.scaleClass[slot] = old->scaleClass[from];
            h.changedMask[slot] = old->changedMask[from];
            h.interestMask[slot] = old->interestMask[from];
            h.hierarchyInterest[slot] = old->hierarchyInterest[from];
            h.registrationIds[slot] = old->registrationIds[from];
            if (std::find(olds.begin(), olds.end(), old) == olds.end())
                olds.push_back(old);
        }
        t->m_Hierarchy = fresh;
        t->m_Index = i;
        if (old == nullptr)
        {
            t->ApplyStoredValues();
            h.changedMask[slot] = hasChanged;
            h.interestMask[slot] = hasChanged;
            h.hierarchyInterest[slot] = 0;
            h.registrationIds[slot] = -1;
            t->UpdateSystemInterests();
        }
        h.changedAny |= h.changedMask[slot];
        h.interestAny |= h.interestMask[slot];
    }
    for (uint32_t i = n; i-- > 1;)
        h.deepChildCount[h.parentIndices[i]] += h.deepChildCount[i];

    h.QueueChanges();
    // A record goes once its root is in the new one (every transform laid
    // out above points at it); a record rooted elsewhere keeps serving that
    // tree.
    for (TransformHierarchy* old : olds)
        if (old->freeHead != 0 && old->transforms[0]->m_Hierarchy == fresh)
            TransformHierarchy::Destroy(old);
    if (TransformHierarchyChangeDispatch* dispatch = HierarchyDispatch())
        dispatch->DispatchSubtree(h, 0, kHierarchyChangeAccess);
}

void Transform::EnsureHierarchy()
{
    if (m_Hierarchy == nullptr)
        RebuildHierarchy();
}

void Transform::ReleaseHierarchy()
{
    TransformHierarchy* h = m_Hierarchy;
    if (h == nullptr)
        return;
    h->fence.WaitAndClear();
    int32_t s = 0;
    for (uint32_t n = h->GetTransformCount(); n != 0; --n, s = h->next[s])
    {
        Transform* owner = h->transforms[s];
        owner->CaptureStoredValues();
        owner->m_Hierarchy = nullptr;
    }
    TransformHierarchy::Destroy(h);
}

void Transform::EnsureHierarchyCapacity(uint32_t extraSlots)
{
    TransformAccess a = GetHierarchySlot();
    const uint32_t need = a.hierarchy->GetTransformCount() + extraSlots;
    if (a.hierarchy->capacity < need)
        SetHierarchyCapacity(2 * need);
}

void Transform::SetHierarchyCapacity(uint32_t capacity)
{
    TransformAccess a = GetHierarchySlot();
    TransformHierarchy* old = a.hierarchy;
    if (old->capacity == capacity)
        return;
    // Copying from slot 0 in depth-first order also compacts the slots.
    TransformHierarchy* fresh = TransformHierarchy::Create(capacity, old->transforms[0]->GetMemoryLabel());
    TransformHierarchy::CopySubtreeToNew(*old, 0, *fresh, 0, 0, 0, false);
    RebindTransformsFrom(*fresh, 0);
    TransformHierarchy::Destroy(old);
    fresh->QueueChanges();
    if (TransformHierarchyChangeDispatch* dispatch = HierarchyDispatch())
        dispatch->DispatchSubtree(*fresh, 0, kHierarchyChangeAccess);
}

void Transform::UpdateSystemInterests()
{
    TransformHierarchy& h = *m_Hierarchy;
    const int32_t slot = static_cast<int32_t>(m_Index);
    const uint32_t rectBit = GetRectTransformHierarchySystemBit();
    if (rectBit != 0)
    {
        if (Is<RectTransform>())
            h.hierarchyInterest[slot] |= rectBit;
        else
            h.hierarchyInterest[slot] &= ~rectBit;
    }
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance())
        dispatch->RecalculateInterest(h, slot, nullptr);
}

// --- merging two transforms of one game object ------------------------------------------------------

void Transform::HandOverTo(Transform& successor)
{
    if (m_Hierarchy != nullptr)
        m_Hierarchy->fence.WaitAndClear();
    if (m_Father != nullptr)
    {
        const size_t at = m_Father->FindChildSlot(this);
        if (at != m_Father->m_Children.size())
            m_Father->m_Children[at] = &successor;
        successor.m_Father = m_Father;
    }
    successor.m_Children.assign(m_Children.begin(), m_Children.end());
    for (Transform* child : successor.m_Children)
        child->m_Father = &successor;
    m_Children.clear();
    m_Father = nullptr;
    if (m_SceneRootNode.IsInList())
    {
        BrumeScene* scene = m_Scene;
        RuntimeSceneManager::RemoveRoot(*this);
        GetSceneManager().AddRoot(*scene, successor);
    }
    if (m_Hierarchy != nullptr)
    {
        successor.m_Hierarchy = m_Hierarchy;
        successor.m_Index = m_Index;
        m_Hierarchy->transforms[m_Index] = &successor;
        m_Hierarchy->factsEpoch = 0;
        successor.CaptureStoredValues();
        successor.UpdateSystemInterests();
        m_Hierarchy = nullptr;
    }
    else
    {
        successor.m_LocalPosition = m_LocalPosition;
        successor.m_LocalRotation = m_LocalRotation;
        successor.m_LocalScale = m_LocalScale;
    }
}

void Transform::MergeInto(Transform& survivor)
{
    // A rare repair: release the records of both trees, relink the objects,
    // then lay out records again for the trees that had them.
    Transform* oldParent = m_Father;
    const bool hadRecords = m_Hierarchy != nullptr || survivor.m_Hierarchy != nullptr;
    ReleaseHierarchy();
    survivor.ReleaseHierarchy();

    if (survivor.IsDescendantOrSelf(this) && survivor.m_Father != nullptr)
    {
        // The survivor hangs below this one: cut it loose first so moving
        // the children under it cannot close a cycle.
        survivor.m_Father->RemoveChild(&survivor);
        survivor.m_Father = nullptr;
    }
    for (Transform* child : m_Children)
    {
        if (child == &survivor)
            continue;
        child->m_Father = &survivor;
        survivor.m_Children.push_back(child);
    }
    m_Children.clear();
    if (oldParent != nullptr)
    {
        const size_t at = oldParent->FindChildSlot(this);
        if (survivor.m_Father == nullptr && oldParent != &survivor && at != oldParent->m_Children.size())
        {
            oldParent->m_Children[at] = &survivor;
            survivor.m_Father = oldParent;
        }
        else
            oldParent->RemoveChild(this);
    }
    else if (m_SceneRootNode.IsInList() && survivor.m_Father == nullptr)
    {
        BrumeScene* scene = m_Scene;
        RuntimeSceneManager::RemoveRoot(*this);
        if (!survivor.m_SceneRootNode.IsInList())
            GetSceneManager().AddRoot(*scene, survivor);
    }
    m_Father = nullptr;
    RuntimeSceneManager::RemoveRoot(*this);

    if (hadRecords)
    {
        survivor.RebuildHierarchy();
        if (oldParent != nullptr && oldParent->m_Hierarchy == nullptr)
            oldParent->RebuildHierarchy();
    }
}

void Transform::TakeLocalValuesFrom(const Transform& other)
{
    Vector3f position = other.m_LocalPosition;
    Quaternionf rotation = other.m_LocalRotation;
    Vector3f scale = other.m_LocalScale;
    if (other.m_Hierarchy != nullptr)
    {
        const TransformTRS& trs = other.m_Hierarchy->localTRS[other.m_Index];
        position = trs.position;
        rotation = trs.rotation;
        scale = trs.scale;
    }
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    m_LocalScale = scale;
    ApplyStoredValues();
}
