// The hierarchy record on its own: free list, chain edits, subtree copies,
// scale classes.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/tests/TransformTestEnvironment.h"

namespace
{
std::vector<int32_t> Walk(const TransformHierarchy& h, int32_t from)
{
    std::vector<int32_t> out;
    for (int32_t s = from; s != -1 && out.size() <= h.capacity; s = h.next[s])
        out.push_back(s);
    return out;
}

struct RecordDeleter
{
    void operator()(TransformHierarchy* h) const { TransformHierarchy::Destroy(h); }
};
using Record = std::unique_ptr<TransformHierarchy, RecordDeleter>;

TEST(TransformHierarchy, NewRecordChainsEverySlotAsFree)
{
    Record h(TransformHierarchy::Create(4, kMemTransform));
    EXPECT_EQ(0, h->freeHead);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), Walk(*h, h->freeHead));
    EXPECT_EQ(-1, h->previous[0]);
    EXPECT_EQ(2, h->previous[3]);
    EXPECT_EQ(-1, h->dirtyListIndex);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(h->localTRS) % 16);
    // Taking the head leaves the rest chained from the next slot.
    h->TakeFreeHead(0);
    EXPECT_EQ(1, h->freeHead);
    EXPECT_EQ(-1, h->previous[1]);
    EXPECT_EQ(-1, h->next[0]);
}

// A source record holding root 0 with a chain 0 -> 1 -> 2 (1 and 2 children
// of 0), each slot with its own masks.
Record MakeSource()
{
    Record src(TransformHierarchy::Create(3, kMemTransform));
    for (int32_t s = 0; s < 3; ++s)
    {
        src->TakeFreeHead(s);
        if (s > 0)
            src->InsertChainAfter(s - 1, s, s);
        src->SetLocalTRS(s, Vector3f(float(s), 0, 0), Quaternionf::identity, Vector3f(1, 1, 1));
        src->parentIndices[s] = s == 0 ? -1 : 0;
        src->deepChildCount[s] = s == 0 ? 3 : 1;
        src->transforms[s] = nullptr;
        src->interestMask[s] = 0b1111;
        src->changedMask[s] = 0b0001;
        src->hierarchyInterest[s] = 0b11;
        src->registrationIds[s] = 40 + s;
    }
    return src;
}

TEST(TransformHierarchy, SubtreeCopyFollowsTheDestinationFreeList)
{
    Record src = MakeSource();
    Record dst(TransformHierarchy::Create(10, kMemTransform));
    // Free list 5, 2, 7, 9.
    const int32_t order[] = {5, 2, 7, 9};
    dst->freeHead = 5;
    for (int i = 0; i < 4; ++i)
    {
        dst->next[order[i]] = i + 1 < 4 ? order[i + 1] : -1;
        dst->previous[order[i]] = i > 0 ? order[i - 1] : -1;
    }
    int32_t first = -1, last = -1;
    TransformHierarchy::CopySubtree(*src, 0, *dst, first, last, 0b0110, 0b1000, 0b01, false);
    EXPECT_EQ(5, first);
    EXPECT_EQ(7, last);
    EXPECT_EQ(9, dst->freeHead);
    EXPECT_EQ(-1, dst->previous[9]);
    EXPECT_EQ((std::vector<int32_t>{5, 2, 7}), Walk(*dst, 5));
    EXPECT_EQ(2.0f, dst->localTRS[7].position.x);
    EXPECT_EQ(3u, dst->deepChildCount[5]);
    // Without the filter: changed = interest & (extra | old changed),
    // hierarchy interest and registration ids kept.
    EXPECT_EQ(0b1001u, dst->changedMask[2]);
    EXPECT_EQ(0b1111u, dst->interestMask[2]);
    EXPECT_EQ(0b11u, dst->hierarchyInterest[2]);
    EXPECT_EQ(41, dst->registrationIds[2]);
    EXPECT_EQ(0b1001u, dst->changedAny);
    EXPECT_EQ(0b1111u, dst->interestAny);
}

TEST(TransformHierarchy, FilteredCopyToNewDropsIdsAndLimitsInterests)
{
    Record src = MakeSource();
    Record dst(TransformHierarchy::Create(5, kMemTransform));
    TransformHierarchy::CopySubtreeToNew(*src, 0, *dst, 0b0110, 0b1000, 0b01, true);
    EXPECT_EQ(3, dst->freeHead);
    EXPECT_EQ(-1, dst->previous[3]);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Walk(*dst, 0));
    EXPECT_EQ(0b0110u, dst->interestMask[1]);
    EXPECT_EQ(0u, dst->changedMask[1]); // (0b0110) & (0b1001)
    EXPECT_EQ(0b01u, dst->hierarchyInterest[1]);
    EXPECT_EQ(-1, dst->registrationIds[1]);
}

TEST(TransformHierarchy, ChainEditsKeepBothLists)
{
    Record h = MakeSource();
    // Cut slot 1 out, free it, then take it back and relink it at the end.
    h->UnlinkChain(1, 1);
    EXPECT_EQ((std::vector<int32_t>{0, 2}), Walk(*h, 0));
    EXPECT_EQ(0, h->previous[2]);
    h->ReleaseChain(1, 1);
    EXPECT_EQ(1, h->freeHead);
    EXPECT_EQ((std::vector<int32_t>{1}), Walk(*h, h->freeHead));
    h->TakeFreeHead(1);
    EXPECT_EQ(-1, h->freeHead);
    h->InsertChainAfter(2, 1, 1);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1}), Walk(*h, 0));
    h->AddToDeepChildCounts(2, 4);
    EXPECT_EQ(5u, h->deepChildCount[2]);
    EXPECT_EQ(7u, h->deepChildCount[0]);
    h->AddToDeepChildCounts(-1, 4); // nothing
    EXPECT_EQ(7u, h->deepChildCount[0]);
}

TEST(TransformHierarchy, ReleasedRegistrationIdsAreCollected)
{
    Record h = MakeSource();
    GetReleasedTransformRegistrationIds().clear();
    h->registrationIds[1] = -1;
    h->ReleaseRegistrationIds(0);
    EXPECT_EQ((std::vector<int32_t>{40, 42}),
              std::vector<int32_t>(GetReleasedTransformRegistrationIds().begin(), GetReleasedTransformRegistrationIds().end()));
    EXPECT_EQ(-1, h->registrationIds[0]);
    GetReleasedTransformRegistrationIds().clear();
}

TEST(TransformHierarchy, ScaleClasses)
{
    struct Row
    {
        Vector3f scale;
        uint32_t expected;
    };
    const Row rows[] = {
        {Vector3f(2, 2, 2), 1},
        {Vector3f(1, 1, 1), 0},
        {Vector3f(1, 2, 1), 2},
        {Vector3f(-1, 1, 1), 6},
        {Vector3f(-1, -1, 1), 2},
        {Vector3f(-1, -1, -1), 6},
        {Vector3f(-2, -2, -2), 6},
        // within 0.0001 of 1 on one axis is still unscaled
        {Vector3f(1.00005f, 1, 1), 0},
        {Vector3f(1, 1.00005f, 1), 0},
        // -0 counts as negative
        {Vector3f(-0.0f, 1, 1), 6},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.scale.x << "," << row.scale.y << "," << row.scale.z);
        EXPECT_EQ(row.expected, TransformHierarchy::ClassifyScale(row.scale));
    }
}

TEST(TransformHierarchy, WorldScaleClassCombinesUpTheChain)
{
    Record h = MakeSource();
    h->SetLocalTRS(0, Vector3f::zero, Quaternionf::identity, Vector3f(-1, 1, 1));
    h->SetLocalTRS(1, Vector3f::zero, Quaternionf::identity, Vector3f(2, 2, 2));
    EXPECT_EQ(6u, h->GetWorldScaleClass(1));
    // Two mirrors cancel; non-uniform stays.
    h->SetLocalTRS(1, Vector3f::zero, Quaternionf::identity, Vector3f(1, -1, 1));
    EXPECT_EQ(2u, h->GetWorldScaleClass(1));
    h->SetLocalTRS(0, Vector3f::zero, Quaternionf::identity, Vector3f(3, 3, 3));
    h->SetLocalTRS(1, Vector3f::zero, Quaternionf::identity, Vector3f(2, 2, 2));
    EXPECT_EQ(1u, h->GetWorldScaleClass(1));
}

TEST(TransformHierarchy, DestroyingAListedRecordMovesTheLastIntoItsPlace)
{
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::GetInstance();
    const size_t before = dispatch.GetDirtyListSize();
    int32_t system = dispatch.RegisterSystem("test", kTransformChangePosition);
    TransformHierarchy* records[3];
    for (TransformHierarchy*& r : records)
    {
        r = MakeSource().release();
        r->changedAny = uint64_t(1) << system;
        dispatch.QueueHierarchy(*r);
    }
    EXPECT_EQ(static_cast<int32_t>(before), records[0]->dirtyListIndex);
    TransformHierarchy::Destroy(records[0]);
    EXPECT_EQ(static_cast<int32_t>(before), records[2]->dirtyListIndex);
    EXPECT_EQ(records[2], dispatch.GetDirtyListEntry(before));
    EXPECT_EQ(before + 2, dispatch.GetDirtyListSize());
    TransformHierarchy::Destroy(records[1]);
    TransformHierarchy::Destroy(records[2]);
    EXPECT_EQ(before, dispatch.GetDirtyListSize());
    dispatch.UnregisterSystem(system);
}
}
