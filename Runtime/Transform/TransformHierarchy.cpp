#include "Runtime/Transform/TransformHierarchy.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/CombinedBlockLayout.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
constexpr float kScaleEpsilon = 0.0001f;

bool SignBit(float f)
{
    return std::signbit(f);
}
}

dynamic_array<int32_t>& GetReleasedTransformRegistrationIds()
{
    static dynamic_array<int32_t> released(kMemTransform);
    return released;
}

TransformHierarchy* TransformHierarchy::Create(uint32_t capacity, MemLabelId label)
{
    // The header is the first array of the block; the slot arrays' pointers
    // live inside it and are patched by the layout.
    CombinedBlockLayout::Entry entries[12];
    CombinedBlockLayout layout;
    layout.Init(entries, 12);
    TransformHierarchy* header = nullptr;
    const int32_t h = layout.AddArray(reinterpret_cast<void**>(&header), 1, sizeof(TransformHierarchy), alignof(TransformHierarchy));
    auto add = [&](size_t offset, size_t elementSize, size_t align) { layout.AddArrayInOwner(h, offset, capacity, elementSize, align); };
    add(offsetof(TransformHierarchy, localTRS), sizeof(TransformTRS), 16);
    add(offsetof(TransformHierarchy, changedMask), sizeof(uint64_t), 8);
    add(offsetof(TransformHierarchy, interestMask), sizeof(uint64_t), 8);
    add(offsetof(TransformHierarchy, transforms), sizeof(Transform*), alignof(Transform*));
    add(offsetof(TransformHierarchy, parentIndices), sizeof(int32_t), 4);
    add(offsetof(TransformHierarchy, deepChildCount), sizeof(uint32_t), 4);
    add(offsetof(TransformHierarchy, registrationIds), sizeof(int32_t), 4);
    add(offsetof(TransformHierarchy, hierarchyInterest), sizeof(uint32_t), 4);
    add(offsetof(TransformHierarchy, scaleClass), sizeof(uint32_t), 4);
    add(offsetof(TransformHierarchy, next), sizeof(int32_t), 4);
    add(offsetof(TransformHierarchy, previous), sizeof(int32_t), 4);
    if (layout.Allocate(label) == nullptr)
        return nullptr;

    TransformHierarchy& r = *header;
    r.fence = JobCompletionHandle();
    r.capacity = capacity;
    r.freeHead = capacity != 0 ? 0 : -1;
    for (uint32_t i = 0; i < capacity; ++i)
    {
        r.previous[i] = static_cast<int32_t>(i) - 1;
        r.next[i] = i + 1 < capacity ? static_cast<int32_t>(i + 1) : -1;
    }
    r.dirtyListIndex = -1;
    r.changedAny = 0;
    r.interestAny = 0;
    r.label = label;
    r.factsEpoch = 0;
    r.factsTable = 0;
    r.facts = 0;
    r.localChangeSystems = r.positionSystems = r.rotationSystems = r.scaleSystems = 0;
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance())
        dispatch->CopyCachedMasks(r);
    return header;
}

void TransformHierarchy::Destroy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    hierarchy->fence.WaitAndClear();
    if (hierarchy->dirtyListIndex != -1)
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance())
            dispatch->RemoveFromDirtyList(*hierarchy);
    BRUME_FREE(hierarchy->label, hierarchy);
}

void TransformHierarchy::TakeFreeHead(int32_t slot)
{
    BRUME_DEBUG_ASSERT(slot == freeHead);
    freeHead = next[slot];
    if (freeHead != -1)
        previous[freeHead] = -1;
    next[slot] = -1;
}

void TransformHierarchy::CloseCopiedChain(int32_t nextFree, int32_t last)
{
    freeHead = nextFree;
    if (nextFree != -1)
        previous[nextFree] = -1;
    if (last != -1)
        next[last] = -1;
}

void TransformHierarchy::InsertChainAfter(int32_t slot, int32_t first, int32_t last)
{
    const int32_t after = next[slot];
    next[slot] = first;
    previous[first] = slot;
    next[last] = after;
    if (after != -1)
        previous[after] = last;
}

void TransformHierarchy::UnlinkChain(int32_t first, int32_t last)
{
    const int32_t before = previous[first];
    const int32_t after = next[last];
    previous[first] = -1;
    // A chain that starts the order (the root's) has no predecessor.
    if (before != -1)
        next[before] = after;
    next[last] = -1;
    if (after != -1)
        previous[after] = before;
}

void TransformHierarchy::ReleaseChain(int32_t first, int32_t last)
{
    const int32_t old = freeHead;
    freeHead = first;
    previous[first] = -1;
    next[last] = old;
    if (old != -1)
        previous[old] = last;
}

void TransformHierarchy::ReleaseSlots(const int32_t* slots, uint32_t count)
{
    if (count == 0)
        return;
    for (uint32_t i = 0; i + 1 < count; ++i)
    {
        next[slots[i]] = slots[i + 1];
        previous[slots[i + 1]] = slots[i];
    }
    ReleaseChain(slots[0], slots[count - 1]);
}

void TransformHierarchy::AddToDeepChildCounts(int32_t slot, int32_t delta)
{
    for (int32_t s = slot; s != -1; s = parentIndices[s])
        deepChildCount[s] += static_cast<uint32_t>(delta);
}

void TransformHierarchy::CopySubtree(const TransformHierarchy& source, int32_t sourceSlot, TransformHierarchy& destination,
                                     int32_t& outFirst, int32_t& outLast, uint64_t interestFilter, uint64_t extraChanged,
                                     uint32_t hierarchyInterestFilter, bool filterFlag, int32_t* slots)
{
    const uint32_t count = source.deepChildCount[sourceSlot];
    int32_t s = sourceSlot;
    int32_t d = destination.freeHead;
    int32_t last = -1;
    outFirst = d;
    uint64_t changedAny = 0, interestAny = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        BRUME_ASSERT(d != -1); // the caller made room
        // From the list the source's chain need not be walked.
        if (slots != nullptr)
        {
            s = slots[i];
            slots[i] = d;
        }
        destination.localTRS[d] = source.localTRS[s];
        destination.scaleClass[d] = source.scaleClass[s];
        destination.deepChildCount[d] = source.deepChildCount[s];
        destination.transforms[d] = source.transforms[s];
        uint64_t f = source.interestMask[s];
        const uint64_t h = extraChanged | source.changedMask[s];
        if (filterFlag)
        {
            f &= interestFilter;
            destination.hierarchyInterest[d] = source.hierarchyInterest[s] & hierarchyInterestFilter;
            destination.registrationIds[d] = -1;
        }
        else
        {
            destination.hierarchyInterest[d] = source.hierarchyInterest[s];
            destination.registrationIds[d] = source.registrationIds[s];
        }
        destination.changedMask[d] = f & h;
        destination.interestMask[d] = f;
        changedAny |= f & h;
        interestAny |= f;
        last = d;
        if (slots == nullptr)
            s = source.next[s];
        d = destination.next[d];
    }
    destination.changedAny |= changedAny;
    destination.interestAny |= interestAny;
    destination.factsEpoch = 0; // new transforms: not learnt yet
    destination.CloseCopiedChain(d, last);
    outLast = last;
}

void TransformHierarchy::CopySubtreeToNew(const TransformHierarchy& source, int32_t sourceSlot, TransformHierarchy& destination,
                                          uint64_t interestFilter, uint64_t extraChanged, uint32_t hierarchyInterestFilter,
                                          bool filterFlag)
{
    // A fresh record's free list is 0, 1, 2 ...: the copy lands in slot j
    // for the j-th transform of the walk.
    BRUME_DEBUG_ASSERT(destination.freeHead == 0);
    int32_t first, last;
    CopySubtree(source, sourceSlot, destination, first, last, interestFilter, extraChanged, hierarchyInterestFilter, filterFlag);
}

void TransformHierarchy::ReleaseRegistrationIds(int32_t slot)
{
    dynamic_array<int32_t>& released = GetReleasedTransformRegistrationIds();
    int32_t s = slot;
    for (uint32_t i = deepChildCount[slot]; i != 0; --i, s = next[s])
    {
        if (registrationIds[s] != -1)
        {
            released.push_back(registrationIds[s]);
            registrationIds[s] = -1;
        }
    }
}

void TransformHierarchy::MarkChanged(int32_t slot, uint64_t self, uint64_t descendants)
{
    uint64_t added = interestMask[slot] & self;
    changedMask[slot] |= added;
    int32_t s = slot;
    for (uint32_t n = deepChildCount[slot] - 1; n != 0; --n)
    {
        s = next[s];
        const uint64_t bits = interestMask[s] & descendants;
        changedMask[s] |= bits;
        added |= bits;
    }
    changedAny |= added;
}

void TransformHierarchy::MarkChangedSlots(const int32_t* slots, uint32_t count, uint64_t self, uint64_t descendants)
{
    if (count == 0)
        return;
    uint64_t added = interestMask[slots[0]] & self;
    changedMask[slots[0]] |= added;
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t s = slots[i];
        const uint64_t bits = interestMask[s] & descendants;
        changedMask[s] |= bits;
        added |= bits;
    }
    changedAny |= added;
}

void TransformHierarchy::QueueChanges()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::GetInstance())
        dispatch->QueueHierarchy(*this);
}

uint32_t TransformHierarchy::ClassifyScale(const Vector3f& v)
{
    const bool mirrored = SignBit(v.x) ^ SignBit(v.y) ^ SignBit(v.z);
    if (mirrored)
        return kNonUniformScaleClass | kMirroredScaleClass;
    const bool nonUniform = std::fabs(v.x - v.y) > kScaleEpsilon || std::fabs(v.y - v.z) > kScaleEpsilon ||
                            std::fabs(v.z - v.x) > kScaleEpsilon;
    if (nonUniform)
        return kNonUniformScaleClass;
    const bool scaled = std::fabs(v.x - 1.0f) > kScaleEpsilon && std::fabs(v.y - 1.0f) > kScaleEpsilon &&
                        std::fabs(v.z - 1.0f) > kScaleEpsilon;
    return scaled ? kUniformScaleClass : kNoScaleClass;
}

uint32_t TransformHierarchy::ClassifyLocalScale(int32_t slot) const
{
    return ClassifyScale(localTRS[slot].scale);
}

uint32_t TransformHierarchy::UpdateScaleClass(int32_t slot)
{
    return scaleClass[slot] = ClassifyLocalScale(slot);
}

uint32_t TransformHierarchy::SetLocalTRS(int32_t slot, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    TransformTRS& trs = localTRS[slot];
    trs.position = position;
    trs.positionPad = 0.0f;
    trs.rotation = rotation;
    trs.scale = scale;
    trs.scalePad = 0.0f;
    return UpdateScaleClass(slot);
}

uint32_t TransformHierarchy::GetWorldScaleClass(int32_t slot) const
{
    uint32_t c = scaleClass[slot];
    for (int32_t a = parentIndices[slot]; a != -1; a = parentIndices[a])
        c = CombineScaleClass(c, scaleClass[a]);
    if (c & kNonUniformScaleClass)
        c &= ~uint32_t(kUniformScaleClass);
    return c;
}
