// Change systems: registration, which setters raise which bits, bulk
// collection over jobs, interests that follow components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/CoreMessages.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/tests/TransformTestEnvironment.h"

namespace
{
TransformChangeDispatch& Dispatch()
{
    return *TransformChangeDispatch::GetInstance();
}

// Everything a collection delivered, in batches.
struct Collected
{
    std::mutex mutex;
    std::vector<int> batchSizes;
    std::set<Transform*> transforms;
    std::vector<uint64_t> bits;

    static void OnBatch(void* self, int, const TransformAccess* accesses, const uint64_t* changed, int count)
    {
        Collected& c = *static_cast<Collected*>(self);
        std::lock_guard<std::mutex> lock(c.mutex);
        c.batchSizes.push_back(count);
        for (int i = 0; i < count; ++i)
        {
            c.transforms.insert(accesses[i].hierarchy->transforms[accesses[i].index]);
            c.bits.push_back(changed[i]);
        }
    }
};

std::set<Transform*> Collect(uint64_t mask)
{
    dynamic_array<TransformAccess> out(kMemTempAlloc);
    Dispatch().GetChangedTransforms(mask, out);
    std::set<Transform*> result;
    for (const TransformAccess& a : out)
        result.insert(a.hierarchy->transforms[a.index]);
    return result;
}

// Two systems (A by position and rotation, B by scale) interested in a small
// tree: root -> (a -> a1), b.
class ChangeMarkingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        systemA = Dispatch().RegisterSystem("A", kTransformChangePosition | kTransformChangeRotation);
        systemB = Dispatch().RegisterSystem("B", kTransformChangeScale);
        systemDirect = Dispatch().RegisterSystem("direct", kTransformChangeLocal);
        root = MakeTransform("root");
        a = MakeTransform("a", root);
        a1 = MakeTransform("a1", a);
        b = MakeTransform("b", root);
        for (Transform* t : {root, a, a1, b})
            for (int32_t s : {systemA, systemB, systemDirect})
            {
                TransformAccess slot = t->GetHierarchySlot();
                Dispatch().SetSystemInterested(*slot.hierarchy, static_cast<int32_t>(slot.index), s, true);
            }
        Drain();
    }
    void TearDown() override
    {
        DestroyTree(root);
        for (int32_t* s : {&systemA, &systemB, &systemDirect})
            Dispatch().UnregisterSystem(*s);
    }
    void Drain() { Collect(Bit(systemA) | Bit(systemB) | Bit(systemDirect)); }
    static uint64_t Bit(int32_t s) { return uint64_t(1) << s; }
    uint64_t Changed(Transform* t)
    {
        TransformAccess slot = t->GetHierarchySlot();
        return slot.hierarchy->changedMask[slot.index] & (Bit(systemA) | Bit(systemB) | Bit(systemDirect));
    }

    int32_t systemA = -1, systemB = -1, systemDirect = -1;
    Transform *root = nullptr, *a = nullptr, *a1 = nullptr, *b = nullptr;
};

TEST_F(ChangeMarkingTest, SettersMarkTheChangedTransformAndItsSubtreeByKind)
{
    struct Row
    {
        const char* what;
        void (*apply)(Transform&);
        bool selfA, selfB, childA, childB;
    };
    const Row rows[] = {
        {"position", [](Transform& t) { t.SetLocalPosition(Vector3f(1, 2, 3)); }, true, false, true, false},
        {"rotation", [](Transform& t) { t.SetLocalEulerAngles(Vector3f(0, 30, 0), kOrderZXY); }, true, false, true, false},
        // a scale change moves, turns and scales the descendants
        {"scale", [](Transform& t) { t.SetLocalScale(Vector3f(2, 2, 2)); }, false, true, true, true},
        {"world position", [](Transform& t) { t.SetWorldPosition(Vector3f(5, 0, 0)); }, true, false, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Drain();
        row.apply(*a);
        EXPECT_EQ(row.selfA, (Changed(a) & Bit(systemA)) != 0);
        EXPECT_EQ(row.selfB, (Changed(a) & Bit(systemB)) != 0);
        // Only the changed transform itself gets the direct kind.
        EXPECT_NE(0u, Changed(a) & Bit(systemDirect));
        EXPECT_EQ(0u, Changed(a1) & Bit(systemDirect));
        EXPECT_EQ(row.childA, (Changed(a1) & Bit(systemA)) != 0);
        EXPECT_EQ(row.childB, (Changed(a1) & Bit(systemB)) != 0);
        // Siblings and the parent are untouched.
        EXPECT_EQ(0u, Changed(b));
        EXPECT_EQ(0u, Changed(root));
    }
}

TEST_F(ChangeMarkingTest, SettingTheSameValueMarksNothing)
{
    a->SetLocalPosition(Vector3f(1, 2, 3));
    a->SetLocalRotation(Quaternionf(0, 0, 0, 2)); // stored normalised
    EXPECT_EQ(Quaternionf::identity, a->GetLocalRotation());
    Drain();
    TransformHierarchy& h = *a->GetHierarchy();
    a->SetLocalPosition(Vector3f(1, 2, 3));
    a->SetLocalRotation(Quaternionf(0, 0, 0, 2));
    a->SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_FALSE(a->SetWorldPositionAndRotation(a->GetWorldPosition(), a->GetWorldRotation()));
    EXPECT_EQ(0u, Changed(a));
    EXPECT_EQ(0u, Changed(a1));
    EXPECT_EQ(-1, h.dirtyListIndex);
    EXPECT_TRUE(Collect(Bit(systemA)).empty());
    // A degenerate rotation becomes the identity.
    a->SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(Quaternionf::identity, a->GetLocalRotation());
    EXPECT_EQ(0u, Changed(a));
    // NaN never compares equal: storing it counts as a change.
    a->SetLocalPosition(Vector3f(std::nanf(""), 0, 0));
    EXPECT_NE(0u, Changed(a));
}

TEST_F(ChangeMarkingTest, ExcludedAndExtraSystems)
{
    a->SetLocalPositionExcluding(Vector3f(4, 0, 0), Bit(systemA));
    EXPECT_EQ(0u, Changed(a) & Bit(systemA));
    EXPECT_EQ(0u, Changed(a1) & Bit(systemA));
    EXPECT_NE(0u, Changed(a) & Bit(systemDirect));
    Drain();
    a->SetLocalPositionWithSystems(Vector3f(5, 0, 0), Bit(systemB));
    EXPECT_NE(0u, Changed(a1) & Bit(systemB));
    // Batch setters leave the listing to their caller.
    Drain();
    a->SetWorldPositionNoRegister(Vector3f(9, 9, 9));
    EXPECT_EQ(-1, a->GetHierarchy()->dirtyListIndex);
    a->MarkHierarchyChanged();
    EXPECT_NE(-1, a->GetHierarchy()->dirtyListIndex);
}

TEST_F(ChangeMarkingTest, CollectingOneSystemLeavesTheOther)
{
    a->SetLocalScale(Vector3f(3, 3, 3)); // B on a and a1, A on a1
    a->SetLocalPosition(Vector3f(1, 0, 0)); // A on a and a1
    EXPECT_EQ((std::set<Transform*>{a, a1}), Collect(Bit(systemA)));
    EXPECT_TRUE(Collect(Bit(systemA)).empty());
    EXPECT_NE(-1, a->GetHierarchy()->dirtyListIndex);
    EXPECT_EQ((std::set<Transform*>{a, a1}), Collect(Bit(systemB)));
}

TEST_F(ChangeMarkingTest, OnlyHasChangedBitsLeaveTheDirtyList)
{
    // The has-changed system is interested in every transform but never
    // collected: a record with only its bits drops out at the next
    // collection of any other system.
    const uint64_t hasChanged = Transform::GetDeprecatedSystemBit();
    ASSERT_NE(0u, hasChanged);
    TransformHierarchy& h = *a->GetHierarchy();
    h.changedMask[a->GetHierarchyIndex()] |= hasChanged;
    h.changedAny |= hasChanged | Bit(systemA);
    h.changedMask[a->GetHierarchyIndex()] |= Bit(systemA);
    Dispatch().QueueHierarchy(h);
    ASSERT_NE(-1, h.dirtyListIndex);
    Collect(Bit(systemA));
    EXPECT_EQ(-1, h.dirtyListIndex);
}

// Seventy changed transforms in one record arrive as batches of 32, 32 and
// 6, with and without worker threads.
class CollectBatchesTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (GetParam() > 0)
            JobSystem::Create("Transform Test Jobs", "Worker Thread", GetParam());
        system = Dispatch().RegisterSystem("batches", kTransformChangePosition);
    }
    void TearDown() override
    {
        Dispatch().UnregisterSystem(system);
        if (GetParam() > 0)
            JobSystem::DestroyDefault();
    }
    int32_t system = -1;
};

TEST_P(CollectBatchesTest, SeventyChangesInBatchesOf32)
{
    Transform* root = MakeTransform("root");
    std::vector<Transform*> all{root};
    for (int i = 0; i < 69; ++i)
        all.push_back(MakeTransform("leaf", root));
    for (Transform* t : all)
    {
        TransformAccess slot = t->GetHierarchySlot();
        Dispatch().SetSystemInterested(*slot.hierarchy, static_cast<int32_t>(slot.index), system, true);
    }
    root->SetLocalPosition(Vector3f(1, 1, 1)); // marks all 70

    Collected collected;
    bool completed = false;
    const uint64_t mask = uint64_t(1) << system;
    EXPECT_EQ(70u, Dispatch().CountChangedUpperBound(mask));
    Dispatch().CollectChanged(mask, Collected::OnBatch, &collected, [](void* c) {
        EXPECT_FALSE(static_cast<Collected*>(c)->batchSizes.empty());
    });
    completed = true;
    std::vector<int> sizes = collected.batchSizes;
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ((std::vector<int>{6, 32, 32}), sizes);
    EXPECT_EQ(70u, collected.transforms.size());
    for (uint64_t bits : collected.bits)
        EXPECT_EQ(mask, bits);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(Dispatch().AnyChanged(mask));

    // Changes in several records, each range job batching its own.
    Transform* other = MakeTransform("other");
    TransformAccess otherSlot = other->GetHierarchySlot();
    Dispatch().SetSystemInterested(*otherSlot.hierarchy, 0, system, true);
    other->SetLocalPosition(Vector3f(3, 3, 3));
    all[5]->SetLocalPosition(Vector3f(3, 3, 3));
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    EXPECT_EQ(2u, Dispatch().GetChangedTransformsAndMasks(mask, changed, masks));
    EXPECT_EQ(mask, masks[0]);
    EXPECT_FALSE(Dispatch().AnyChanged(mask));
    DestroyTree(root);
    DestroyTree(other);
}

INSTANTIATE_TEST_SUITE_P(Workers, CollectBatchesTest, testing::Values(0, 3));

TEST(TransformChangeDispatch, RegistrationLimitsAndReuse)
{
    TransformChangeDispatch& dispatch = Dispatch();
    std::vector<int32_t> handles;
    LogCapture log;
    for (;;)
    {
        int32_t h = dispatch.RegisterSystem("filler", kTransformChangePosition);
        if (h == -1)
            break;
        handles.push_back(h);
    }
    EXPECT_EQ(1u, log.Count("Only up to 64 systems are supported in TransformChangeDispatch"));
    EXPECT_EQ(~uint64_t(0), dispatch.GetRegisteredMask());
    // A freed bit is the next one handed out.
    int32_t freed = handles[handles.size() / 2];
    const int32_t reused = freed;
    dispatch.UnregisterSystem(freed);
    EXPECT_EQ(-1, freed);
    EXPECT_EQ(0u, dispatch.GetSystemsForKinds(kTransformChangePosition) & (uint64_t(1) << reused));
    EXPECT_EQ(reused, dispatch.RegisterSystem("again", kTransformChangeScale));
    EXPECT_STREQ("again", dispatch.GetSystemName(reused));
    for (int32_t h : handles)
        dispatch.UnregisterSystem(h);
    int32_t none = -1;
    dispatch.UnregisterSystem(none); // ignored

    TransformHierarchyChangeDispatch& hierarchy = *TransformHierarchyChangeDispatch::GetInstance();
    std::vector<int32_t> hierarchyHandles;
    log.Clear();
    for (;;)
    {
        int32_t h = hierarchy.RegisterSystem("filler", kHierarchyChangeChildren, [](const TransformAccess*, uint32_t) {});
        if (h == -1)
            break;
        hierarchyHandles.push_back(h);
    }
    EXPECT_EQ(1u, log.Count("TransformHierarchyChangeDispatch only supports up to 31 systems"));
    EXPECT_EQ(0x7fffffffu, hierarchy.GetRegisteredMask());
    for (int32_t h : hierarchyHandles)
        hierarchy.UnregisterSystem(h);
}

TEST(TransformChangeDispatch, InterestFollowsComponentsOfRegisteredTypes)
{
    int32_t system = Dispatch().RegisterSystemForType("component system", &TransformTestComponent::s_TypeRecord,
                                                      kTransformChangePosition);
    const uint64_t bit = uint64_t(1) << system;
    GameObject* go = MakeObject("go");
    Transform* t = go->QueryTransform();
    EXPECT_FALSE(Dispatch().IsSystemInterested(*t->GetHierarchy(), 0, system));

    TransformTestComponent* component = NewObject<TransformTestComponent>();
    go->AddComponentInternal(component);
    MessageData added;
    added.type = &Brume::Component::s_TypeRecord;
    added.data = component;
    go->SendMessageToComponents(kDidAddComponent, added);
    EXPECT_TRUE(Dispatch().IsSystemInterested(*t->GetHierarchy(), 0, system));
    t->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_NE(0u, t->GetHierarchy()->changedMask[0] & bit);

    // Removing the component drops the interest and the pending bit.
    go->RemoveComponentAtIndex(static_cast<size_t>(go->GetComponentIndex(component)));
    Object::DestroyAndFree(component);
    EXPECT_FALSE(Dispatch().IsSystemInterested(*t->GetHierarchy(), 0, system));
    EXPECT_EQ(0u, t->GetHierarchy()->changedMask[0] & bit);
    // The transform's own type systems stay.
    EXPECT_NE(0u, t->GetHierarchy()->interestMask[0] & Transform::GetDeprecatedSystemBit());
    DestroyObject(go);
    Dispatch().UnregisterSystem(system);
}

TEST(TransformHierarchyChangeDispatch, ChainSubtreeAndSelfReachOnlyInterestedTransforms)
{
    static std::vector<std::vector<Transform*>> calls;
    calls.clear();
    TransformHierarchyChangeDispatch& dispatch = *TransformHierarchyChangeDispatch::GetInstance();
    int32_t system = dispatch.RegisterSystem("recorder", kHierarchyChangeChildren, [](const TransformAccess* list, uint32_t count) {
        std::vector<Transform*> call;
        for (uint32_t i = 0; i < count; ++i)
            call.push_back(list[i].hierarchy->transforms[list[i].index]);
        calls.push_back(call);
    });
    Transform* root = MakeTransform("root");
    Transform* mid = MakeTransform("mid", root);
    Transform* leaf = MakeTransform("leaf", mid);
    TransformHierarchy& h = *root->GetHierarchy();
    for (Transform* t : {root, leaf})
        TransformHierarchyChangeDispatch::SetSystemInterested(h, static_cast<int32_t>(t->GetHierarchyIndex()), system, true);

    dispatch.DispatchParentChain(&h, static_cast<int32_t>(leaf->GetHierarchyIndex()), kHierarchyChangeChildren);
    dispatch.DispatchParentChain(&h, -1, kHierarchyChangeChildren);           // nothing
    dispatch.DispatchSubtree(h, 0, kHierarchyChangeParent);                    // other kind: nothing
    dispatch.DispatchSubtree(h, 0, kHierarchyChangeChildren | kHierarchyChangeParent);
    dispatch.DispatchSelf(h, static_cast<int32_t>(mid->GetHierarchyIndex()), kHierarchyChangeChildren); // not interested
    EXPECT_EQ((std::vector<std::vector<Transform*>>{{leaf, root}, {root, leaf}}), calls);
    dispatch.UnregisterSystem(system);
    DestroyTree(root);
}

TEST(TransformAccessSort, IndicesOrderByRecordThenSlotAndPermute)
{
    TransformHierarchy* low = reinterpret_cast<TransformHierarchy*>(uintptr_t(0x1000));
    TransformHierarchy* high = reinterpret_cast<TransformHierarchy*>(uintptr_t(0x2000));
    TransformAccess records[] = {{high, 1}, {low, 7}, {high, 0}, {low, 2}};
    int32_t indices[4];
    SortIndicesByKey(records, indices, 4);
    EXPECT_EQ((std::vector<int32_t>{3, 1, 2, 0}), std::vector<int32_t>(indices, indices + 4));
    PermuteRecords(indices, records, 4);
    EXPECT_EQ(low, records[0].hierarchy);
    EXPECT_EQ(2u, records[0].index);
    EXPECT_EQ(high, records[3].hierarchy);
    EXPECT_EQ(1u, records[3].index);
}
}
