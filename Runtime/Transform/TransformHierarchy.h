#pragma once
// One block per root transform: a header and parallel per-slot arrays holding
// the whole tree, so that world-space walks, change collection and jobs read
// compact arrays instead of chasing component pointers.
//
// Used slots form a doubly linked depth-first chain starting at slot 0 (the
// root); a subtree is its root slot followed by deepChildCount - 1 further
// steps of `next`. Free slots reuse the same links as the free list.
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Jobs/JobCompletionHandle.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

class Transform;
struct TransformHierarchy;

// Names a transform inside its hierarchy. Sixteen bytes, as callbacks
// receive them in arrays.
struct TransformAccess
{
    TransformHierarchy* hierarchy;
    uint32_t index;

    bool operator==(const TransformAccess& other) const { return hierarchy == other.hierarchy && index == other.index; }
};

// Local position, rotation and scale of one slot; each 16-byte aligned so
// the walks can load them as four-lane vectors (the fourth lane of position
// and scale is unused).
struct alignas(16) TransformTRS
{
    Vector3f position;
    float positionPad;
    Quaternionf rotation;
    Vector3f scale;
    float scalePad;
};

// Scale classes of TransformHierarchy::scaleClass.
enum TransformScaleClass : uint32_t
{
    kNoScaleClass = 0,
    kUniformScaleClass = 1,
    kNonUniformScaleClass = 2,
    kMirroredScaleClass = 4, // always together with kNonUniformScaleClass
};

struct TransformHierarchy
{
    // Last job that reads or writes the arrays; waited for before any access.
    JobCompletionHandle fence;
    uint32_t capacity;
    int32_t freeHead; // -1 when full

    TransformTRS* localTRS;
    int32_t* parentIndices;   // -1 for the root
    uint32_t* deepChildCount; // transforms in the slot's subtree, itself included
    Transform** transforms;
    int32_t* registrationIds; // -1 none
    uint64_t* changedMask;    // change systems with an uncollected change
    uint64_t* interestMask;   // change systems interested in the slot
    uint32_t* hierarchyInterest;
    uint32_t* scaleClass;
    int32_t* next;
    int32_t* previous;

    // Position in the dispatch's dirty list; -1 not listed, -2 while a
    // collection keeps it listed.
    int32_t dirtyListIndex;
    uint64_t changedAny;
    // Copies of the dispatch's systems for change kinds 7 (local change of
    // the transform itself), 0, 1 and 2, so setters decide which bits to
    // raise without the global registry.
    uint64_t localChangeSystems;
    uint64_t positionSystems;
    uint64_t rotationSystems;
    uint64_t scaleSystems;
    uint64_t interestAny;
    MemLabelId label;
    // What re-parenting learnt of every transform of the record (the bits of
    // their reparenting facts, or-ed) while the game objects' facts epoch and
    // the message handler table had these values; epoch 0: nothing known.
    uint32_t factsEpoch;
    uint32_t factsTable;
    uint8_t facts;

    // One allocation under `label`; every slot on the free list in index
    // order. Other arrays are filled when transforms take the slots.
    static TransformHierarchy* Create(uint32_t capacity, MemLabelId label);
    // Waits for the fence and leaves the dispatch's dirty list first; null is
    // ignored.
    static void Destroy(TransformHierarchy* hierarchy);

    // `slot` must be the free head: it leaves the free list (next -1).
    void TakeFreeHead(int32_t slot);
    // After copies filled the free list's slots from its head up to `last`
    // (-1: none): `nextFree` is the new head and the copied chain ends at last.
    void CloseCopiedChain(int32_t nextFree, int32_t last);
    // Links the chain first..last (already linked among itself) after slot.
    void InsertChainAfter(int32_t slot, int32_t first, int32_t last);
    // Cuts first..last out of the depth-first order; its ends become -1.
    void UnlinkChain(int32_t first, int32_t last);
    // Puts the chain first..last at the front of the free list.
    void ReleaseChain(int32_t first, int32_t last);
    // Puts the listed slots (out of the order already) at the front of the
    // free list, in the list's order.
    void ReleaseSlots(const int32_t* slots, uint32_t count);
    // Slot and every ancestor; slot -1 does nothing.
    void AddToDeepChildCounts(int32_t slot, int32_t delta);

    // Copies the subtree of sourceSlot, in the source's depth-first order,
    // into the first free slots of `destination` (their links become the
    // copy's chain). Parent slots are left to the caller. With filterFlag the
    // interest masks are limited to interestFilter, the hierarchy interest to
    // hierarchyInterestFilter and registration ids dropped. The destination
    // must have enough free slots. `slots`, when given, lists the source
    // subtree's slots in that order and gets the copy's slots in their place.
    static void CopySubtree(const TransformHierarchy& source, int32_t sourceSlot, TransformHierarchy& destination,
                            int32_t& outFirst, int32_t& outLast, uint64_t interestFilter, uint64_t extraChanged,
                            uint32_t hierarchyInterestFilter, bool filterFlag, int32_t* slots = nullptr);
    // The same into slots 0..k-1 of a record just made by Create.
    static void CopySubtreeToNew(const TransformHierarchy& source, int32_t sourceSlot, TransformHierarchy& destination,
                                 uint64_t interestFilter, uint64_t extraChanged, uint32_t hierarchyInterestFilter,
                                 bool filterFlag);

    // Moves the subtree's registration ids to the process-wide released list.
    void ReleaseRegistrationIds(int32_t slot);

    // Raises `self` on the slot and `descendants` on the rest of its subtree,
    // each limited to the systems interested in the slot; changedAny follows.
    void MarkChanged(int32_t slot, uint64_t self, uint64_t descendants);
    // The same over a subtree's slots listed in chain order (its root first).
    void MarkChangedSlots(const int32_t* slots, uint32_t count, uint64_t self, uint64_t descendants);
    // Hands the record to the change dispatch (when there is one) after
    // changed bits were raised.
    void QueueChanges();

    uint32_t SetLocalTRS(int32_t slot, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    uint32_t UpdateScaleClass(int32_t slot);
    uint32_t ClassifyLocalScale(int32_t slot) const;
    // Bits 0 and 1 accumulate up the parent chain, bit 2 is the parity of the
    // mirrors; uniform is dropped when non-uniform is set.
    uint32_t GetWorldScaleClass(int32_t slot) const;

    // The class of one scale vector (-0 counts as negative).
    static uint32_t ClassifyScale(const Vector3f& scale);
    // Combines a class with an ancestor's.
    static uint32_t CombineScaleClass(uint32_t inner, uint32_t ancestor)
    {
        return ((inner | ancestor) & ~uint32_t(kMirroredScaleClass)) | ((inner ^ ancestor) & kMirroredScaleClass);
    }

    uint32_t GetTransformCount() const { return deepChildCount[0]; }
};

// Registration ids released by ReleaseRegistrationIds, for the job-side
// transform access arrays to recycle.
dynamic_array<int32_t>& GetReleasedTransformRegistrationIds();
