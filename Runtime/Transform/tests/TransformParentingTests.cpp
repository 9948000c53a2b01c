// Re-parenting, sibling order, records split, merged, grown and rebuilt,
// subtrees copied between records, messages, and repairs of loaded links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/SceneManager/BrumeScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/tests/TransformTestEnvironment.h"

// Re-parents a transform under its own game object from its Deactivate,
// while that game object is in an activation pass.
class ReparentingOnDeactivate : public TransformTestComponent
{
public:
    using TransformTestComponent::TransformTestComponent;
    void Deactivate(int) override
    {
        if (mover != nullptr)
            result = mover->ChangeParent(GetGameObject().QueryTransform(), Transform::kLocalPositionStays);
    }
    Transform* mover = nullptr;
    bool result = true;
    BRUME_DECLARE_OBJECT_CLASS
};
BRUME_IMPLEMENT_OBJECT_CLASS(ReparentingOnDeactivate, &TransformTestComponent::s_TypeRecord, "ReparentingOnDeactivate", "", 90101,
                             false, nullptr, nullptr, nullptr)

namespace
{
using Strings = std::vector<std::string>;

GameObject* MakeListening(const char* name, GameObject* parent = nullptr)
{
    GameObject* go = MakeObject(name, parent);
    go->AddComponentInternal(NewObject<TransformTestComponent>());
    return go;
}

void ExpectNearVector(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A thousand transforms in random trees under a few roots, re-parented at
// random with and without keeping the world pose; after each move every
// record must still hold exactly its tree in children order.
class RandomReparentTest : public testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override
    {
        std::mt19937 random(GetParam() == Transform::kWorldPositionStays ? 7u : 11u);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f), magnitude(0.8f, 1.25f);
        for (int i = 0; i < 1000; ++i)
        {
            Transform* parent = nullptr;
            if (i >= 4)
                parent = all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(random)];
            Transform* t = MakeTransform(("t" + std::to_string(i)).c_str(), parent);
            t->SetLocalPosition(Vector3f(value(random), value(random), value(random)));
            t->SetLocalEulerAngles(Vector3f(value(random) * 40, value(random) * 40, value(random) * 40), kOrderZXY);
            t->SetLocalScale(Vector3f(magnitude(random), magnitude(random), magnitude(random)));
            all.push_back(t);
        }
    }
    void TearDown() override
    {
        std::vector<Transform*> roots;
        for (Transform* t : all)
            if (t->GetParent() == nullptr)
                roots.push_back(t);
        for (Transform* t : roots)
            DestroyTree(t);
    }
    std::string CheckAllRecords()
    {
        for (Transform* t : all)
            if (t->GetParent() == nullptr)
                if (std::string problem = CheckHierarchyInvariants(*t); !problem.empty())
                    return std::string(t->GetName()) + ": " + problem;
        return "";
    }
    std::vector<Transform*> all;
};

TEST_P(RandomReparentTest, RecordsStayConsistentAndPosesFollowTheOption)
{
    const uint32_t option = GetParam();
    std::mt19937 random(99);
    ASSERT_EQ("", CheckAllRecords());
    for (int step = 0; step < 300; ++step)
    {
        Transform* t = all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(random)];
        Transform* p = step % 7 == 0 ? nullptr : all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(random)];
        const bool refused = p != nullptr && p->IsDescendantOrSelf(t);
        const Vector3f world = t->GetWorldPosition();
        const Vector3f local = t->GetLocalPosition();
        EXPECT_EQ(!refused, t->ChangeParent(p, option)) << step;
        if (!refused)
        {
            EXPECT_EQ(p, t->GetParent());
        }
        ASSERT_EQ("", CheckAllRecords()) << "step " << step;
        if (option == Transform::kWorldPositionStays)
        {
            // Float rounding at the size of the world coordinates.
            const float size = 1e-5f * std::max(1.0f, Magnitude(world));
            ExpectNearVector(world, t->GetWorldPosition(), size);
        }
        else if (!refused)
        {
            EXPECT_EQ(local, t->GetLocalPosition());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Options, RandomReparentTest,
                         testing::Values(uint32_t(Transform::kWorldPositionStays), uint32_t(Transform::kLocalPositionStays)));

class ReparentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TransformMessageLog().clear();
        root = MakeListening("root");
        child = MakeListening("child", root);
        grandchild = MakeListening("grandchild", child);
        other = MakeListening("other");
        TransformMessageLog().clear();
    }
    void TearDown() override
    {
        for (GameObject* go : {root, other})
            DestroyObject(go);
    }
    Transform* T(GameObject* go) { return go->QueryTransform(); }

    GameObject *root = nullptr, *child = nullptr, *grandchild = nullptr, *other = nullptr;
};

TEST_F(ReparentTest, MessagesGoToTheSubtreeThenOldAndNewParents)
{
    ASSERT_TRUE(T(child)->ChangeParent(T(other), Transform::kLocalPositionStays));
    EXPECT_EQ((Strings{"child:OnBeforeTransformParentChanged", "grandchild:OnBeforeTransformParentChanged",
                       "child:OnTransformParentChanged", "grandchild:OnTransformParentChanged",
                       "root:OnTransformChildrenChanged", "other:OnTransformChildrenChanged"}),
              TransformMessageLog());
    EXPECT_EQ("", CheckHierarchyInvariants(*T(other)));
    EXPECT_EQ("", CheckHierarchyInvariants(*T(root)));
    EXPECT_EQ(T(other)->GetHierarchy(), T(grandchild)->GetHierarchy());
    T(child)->ChangeParent(T(root), Transform::kLocalPositionStays);
}

// Only objects whose components handle a message hear it, in the subtree's
// order. Moving under an inactive parent deactivates the whole subtree and
// moving back activates it; between active parents every state stays.
TEST_F(ReparentTest, MessagesOnlyToReceiversAndActivationOnlyWhereTheStateChanges)
{
    GameObject* plain = MakeObject("plain", grandchild);
    GameObject* leaf = MakeListening("leaf", plain);
    GameObject* off = MakeObject("off");
    off->Deactivate(0);
    TransformMessageLog().clear();

    ASSERT_TRUE(T(child)->ChangeParent(T(other), Transform::kLocalPositionStays));
    EXPECT_EQ((Strings{"child:OnBeforeTransformParentChanged", "grandchild:OnBeforeTransformParentChanged",
                       "leaf:OnBeforeTransformParentChanged", "child:OnTransformParentChanged",
                       "grandchild:OnTransformParentChanged", "leaf:OnTransformParentChanged",
                       "root:OnTransformChildrenChanged", "other:OnTransformChildrenChanged"}),
              TransformMessageLog());
    EXPECT_TRUE(plain->IsActiveInHierarchy());
    EXPECT_TRUE(leaf->IsActiveInHierarchy());

    ASSERT_TRUE(T(child)->ChangeParent(T(off), Transform::kLocalPositionStays));
    for (GameObject* go : {child, grandchild, plain, leaf})
        EXPECT_FALSE(go->IsActiveInHierarchy()) << go->GetName();
    ASSERT_TRUE(T(child)->ChangeParent(T(root), Transform::kLocalPositionStays));
    for (GameObject* go : {child, grandchild, plain, leaf})
        EXPECT_TRUE(go->IsActiveInHierarchy()) << go->GetName();
    EXPECT_EQ("", CheckHierarchyInvariants(*T(root)));
    DestroyObject(off);
}

// A record learns that none of its objects asks anything of re-parenting
// from a subtree of at least half of it; a receiver added later is still
// heard, and activation still follows the new parent.
TEST_F(ReparentTest, WhatARecordLearntGivesWayToNewReceivers)
{
    GameObject* hostA = MakeObject("hostA");
    GameObject* hostB = MakeObject("hostB");
    GameObject* mover = MakeObject("mover", hostA);
    GameObject* leaf = MakeObject("leaf", mover);
    MakeObject("leaf2", mover);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(T(mover)->ChangeParent(T(hostB), Transform::kLocalPositionStays));
        ASSERT_TRUE(T(mover)->ChangeParent(T(hostA), Transform::kLocalPositionStays));
    }
    EXPECT_TRUE(TransformMessageLog().empty());

    leaf->AddComponentInternal(NewObject<TransformTestComponent>());
    ASSERT_TRUE(T(mover)->ChangeParent(T(hostB), Transform::kLocalPositionStays));
    EXPECT_EQ((Strings{"leaf:OnBeforeTransformParentChanged", "leaf:OnTransformParentChanged"}), TransformMessageLog());

    hostA->Deactivate(0);
    ASSERT_TRUE(T(mover)->ChangeParent(T(hostA), Transform::kLocalPositionStays));
    EXPECT_FALSE(leaf->IsActiveInHierarchy());
    ASSERT_TRUE(T(mover)->ChangeParent(T(hostB), Transform::kLocalPositionStays));
    EXPECT_TRUE(leaf->IsActiveInHierarchy());
    EXPECT_EQ("", CheckHierarchyInvariants(*T(hostB)));
    DestroyObject(hostA);
    DestroyObject(hostB);
}

TEST_F(ReparentTest, RefusalsChangeNothing)
{
    // To the current parent: true, silently.
    EXPECT_TRUE(T(child)->ChangeParent(T(root), Transform::kWorldPositionStays));
    // Under its own descendant: false.
    EXPECT_FALSE(T(child)->ChangeParent(T(grandchild), Transform::kWorldPositionStays));
    EXPECT_FALSE(T(child)->ChangeParent(T(child), Transform::kWorldPositionStays));
    EXPECT_TRUE(TransformMessageLog().empty());
    EXPECT_EQ(T(root), T(child)->GetParent());
    EXPECT_EQ("", CheckHierarchyInvariants(*T(root)));
}

TEST_F(ReparentTest, RefusedWhileTheNewParentIsBeingActivated)
{
    GameObject* host = MakeObject("host");
    ReparentingOnDeactivate* component = NewObject<ReparentingOnDeactivate>();
    host->AddComponentInternal(component);
    component->mover = T(other);
    LogCapture log;
    host->Deactivate(0);
    EXPECT_FALSE(component->result);
    EXPECT_EQ(1u, log.Count("Cannot change GameObject hierarchy while activating or deactivating the parent."));
    EXPECT_EQ(nullptr, T(other)->GetParent());
    component->mover = nullptr;
    DestroyObject(host);
}

TEST_F(ReparentTest, KeepingTheWorldPoseOrTheLocalValues)
{
    T(grandchild)->ChangeParent(nullptr, Transform::kLocalPositionStays);
    T(grandchild)->SetLocalPosition(Vector3f(1, 2, 3));
    T(other)->SetLocalPosition(Vector3f(10, 0, 0));
    T(other)->SetLocalEulerAngles(Vector3f(0, 90, 0), kOrderZXY);
    ASSERT_TRUE(T(grandchild)->ChangeParent(T(other), Transform::kWorldPositionStays));
    ExpectNearVector(Vector3f(1, 2, 3), T(grandchild)->GetWorldPosition(), 1e-5f);
    T(grandchild)->ChangeParent(nullptr, Transform::kWorldPositionStays);
    ExpectNearVector(Vector3f(1, 2, 3), T(grandchild)->GetLocalPosition(), 1e-5f);
    T(grandchild)->SetLocalPosition(Vector3f(1, 2, 3));
    ASSERT_TRUE(T(grandchild)->ChangeParent(T(other), Transform::kLocalPositionStays));
    EXPECT_EQ(Vector3f(1, 2, 3), T(grandchild)->GetLocalPosition());
    T(grandchild)->ChangeParent(T(child), Transform::kLocalPositionStays);
}

TEST_F(ReparentTest, RecordsSplitMergeAndGrow)
{
    // A root of 3 in a record of exactly 3 receiving 2 transforms grows to
    // twice the needed count.
    Transform* a = MakeTransform("a");
    Transform* a1 = MakeTransform("a1");
    Transform* a2 = MakeTransform("a2");
    a->SetHierarchyCapacity(3);
    a1->ChangeParent(a, Transform::kLocalPositionStays);
    a2->ChangeParent(a, Transform::kLocalPositionStays);
    ASSERT_EQ(3u, a->GetHierarchy()->capacity);
    Transform* b = MakeTransform("b");
    Transform* b1 = MakeTransform("b1", b);
    TransformHierarchy* bRecord = b->GetHierarchy();
    (void)bRecord;
    ASSERT_TRUE(b->ChangeParent(a1, Transform::kLocalPositionStays));
    EXPECT_EQ(10u, a->GetHierarchy()->capacity);
    EXPECT_EQ(a->GetHierarchy(), b1->GetHierarchy());
    EXPECT_EQ("", CheckHierarchyInvariants(*a));

    // Splitting off: the new root's record is exactly its subtree.
    BrumeScene& scene = *GetSceneManager().AddNewScene(core::string(), core::string(), nullptr, -1);
    GetSceneManager().AddRoot(scene, *a);
    ASSERT_TRUE(b->ChangeParent(nullptr, Transform::kLocalPositionStays));
    EXPECT_EQ(2u, b->GetHierarchy()->capacity);
    EXPECT_EQ(0u, b->GetHierarchyIndex());
    EXPECT_EQ("", CheckHierarchyInvariants(*b));
    EXPECT_EQ("", CheckHierarchyInvariants(*a));
    // It joins the old root's scene.
    EXPECT_EQ(&scene, b->GetScene());
    EXPECT_EQ(&scene, b1->GetScene());
    // A persistent transform does not.
    b1->SetIsPersistent(true);
    b1->ChangeParent(nullptr, Transform::kLocalPositionStays);
    EXPECT_EQ(nullptr, b1->GetScene());
    b1->SetIsPersistent(false);
    // Joining a parent leaves the root list.
    b->ChangeParent(a2, Transform::kLocalPositionStays);
    EXPECT_EQ(1u, scene.GetRootCount());
    DestroyTree(a);
    DestroyTree(b1);
    GetSceneManager().RemoveScene(&scene);
}

TEST_F(ReparentTest, LargeSubtreesMoveBetweenRecordsWithTheirData)
{
    // Built breadth first under `a`, so its slots do not follow its order;
    // `b` is added in the middle and leaves a gap among them.
    Transform* r = MakeTransform("r");
    Transform* a = MakeTransform("a", r);
    Transform* o = MakeTransform("o");
    std::vector<Transform*> subtree{MakeTransform("s0", a)};
    Transform* b = nullptr;
    for (int i = 1; i < 300; ++i)
    {
        if (i == 150)
            b = MakeTransform("b", r);
        subtree.push_back(MakeTransform(("s" + std::to_string(i)).c_str(), subtree[(i - 1) / 4]));
        subtree.back()->SetLocalPosition(Vector3f(float(i), 0.5f * float(i), -float(i)));
    }
    Transform* targets[] = {o, b, o, a, o, a};
    for (Transform* target : targets)
    {
        ASSERT_TRUE(subtree[0]->ChangeParent(target, Transform::kLocalPositionStays));
        ASSERT_EQ("", CheckHierarchyInvariants(*r));
        ASSERT_EQ("", CheckHierarchyInvariants(*o));
        for (int i = 1; i < 300; ++i)
        {
            ASSERT_EQ(Vector3f(float(i), 0.5f * float(i), -float(i)), subtree[i]->GetLocalPosition()) << i;
            ASSERT_EQ(target->GetHierarchy(), subtree[i]->GetHierarchy()) << i;
        }
    }
    // Slots freed in slot order: after a round trip the subtree fills
    // consecutive slots in its own order, except around b's.
    std::vector<uint32_t> order;
    std::vector<Transform*> stack{subtree[0]};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        order.push_back(t->GetHierarchyIndex());
        for (size_t c = t->GetChildrenCount(); c-- > 0;)
            stack.push_back(&t->GetChild(c));
    }
    ASSERT_EQ(300u, order.size());
    size_t breaks = 0;
    for (size_t i = 1; i < order.size(); ++i)
        breaks += order[i] != order[i - 1] + 1;
    EXPECT_LE(breaks, 1u);
    DestroyTree(r);
    DestroyTree(o);
}

TEST_F(ReparentTest, SiblingOrderMovesSlotsAndNotifies)
{
    Transform* p = T(other);
    std::vector<Transform*> kids;
    for (const char* name : {"k0", "k1", "k2"})
        kids.push_back(MakeTransform(name, p));
    MakeTransform("k1child", kids[1]);
    auto order = [&] {
        std::string s;
        for (size_t i = 0; i < p->GetChildrenCount(); ++i)
            s += p->GetChild(i).GetName();
        return s;
    };
    TransformMessageLog().clear();
    kids[0]->MoveToSiblingIndex(0, true); // already first: nothing
    EXPECT_TRUE(TransformMessageLog().empty());
    kids[2]->MoveToSiblingIndex(2147483647, true); // already last: re-inserted, notified
    EXPECT_EQ((Strings{"other:OnTransformChildrenChanged"}), TransformMessageLog());
    kids[0]->MoveToSiblingIndex(-1, true); // negative: last
    EXPECT_EQ("k1k2k0", order());
    kids[1]->MoveToSiblingIndex(1, true);
    EXPECT_EQ("k2k1k0", order());
    EXPECT_EQ(1, kids[1]->FindSiblingIndex());
    EXPECT_EQ("", CheckHierarchyInvariants(*p));
}

TEST_F(ReparentTest, HierarchySystemsHearOfMovesAndChildren)
{
    static Strings heard;
    heard.clear();
    TransformHierarchyChangeDispatch& dispatch = *TransformHierarchyChangeDispatch::GetInstance();
    int32_t moved = dispatch.RegisterSystem("moved", kHierarchyChangeAccess | kHierarchyChangeParent,
                                            [](const TransformAccess* list, uint32_t count) {
                                                for (uint32_t i = 0; i < count; ++i)
                                                    heard.push_back(std::string("moved ") + list[i].hierarchy->transforms[list[i].index]->GetName());
                                            });
    int32_t children = dispatch.RegisterSystem("children", kHierarchyChangeChildren, [](const TransformAccess* list, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            heard.push_back(std::string("children ") + list[i].hierarchy->transforms[list[i].index]->GetName());
    });
    for (GameObject* go : {root, child, grandchild, other})
    {
        TransformAccess a = T(go)->GetHierarchySlot();
        TransformHierarchyChangeDispatch::SetSystemInterested(*a.hierarchy, static_cast<int32_t>(a.index), moved, true);
        TransformHierarchyChangeDispatch::SetSystemInterested(*a.hierarchy, static_cast<int32_t>(a.index), children, true);
    }
    T(child)->ChangeParent(T(other), Transform::kLocalPositionStays);
        // other's record grew first (every slot moved), then the move itself.
    EXPECT_EQ((Strings{"moved other", "moved child", "moved grandchild", "children root", "children other"}), heard);
    heard.clear();
    T(grandchild)->DetachForDestroy(true);
    EXPECT_EQ((Strings{"children child", "children other"}), heard);
    dispatch.UnregisterSystem(moved);
    dispatch.UnregisterSystem(children);
    // The detached game object is destroyed on its own.
    Transform* g = T(grandchild);
    TransformTestAccess::SetFather(*g, nullptr);
    DestroyObject(grandchild);
    T(child)->ChangeParent(T(root), Transform::kLocalPositionStays);
}

// Loaded links that no API call could make: the record build repairs them
// instead of recursing forever.
TEST(TransformLoadedLinks, ParentCycleIsCutWhenTheRecordIsBuilt)
{
    // a <-> b as a loader would link them, plus c under b.
    Transform* a = NewObject<Transform>();
    Transform* b = NewObject<Transform>();
    Transform* c = NewObject<Transform>();
    TransformTestAccess::SetFather(*a, b);
    TransformTestAccess::SetFather(*b, a);
    TransformTestAccess::SetFather(*c, b);
    TransformTestAccess::Children(*a).push_back(b);
    TransformTestAccess::Children(*b).push_back(a);
    TransformTestAccess::Children(*b).push_back(c);
    LogCapture log;
    a->AfterLoad(kAfterLoadDefault);
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("its own ancestor"));
    // The walk from a climbed to b, then found a again: b lost its parent.
    EXPECT_EQ(nullptr, b->GetParent());
    EXPECT_EQ("", CheckHierarchyInvariants(*b));
    EXPECT_EQ(3u, b->GetHierarchy()->GetTransformCount());
    EXPECT_EQ(b->GetHierarchy(), c->GetHierarchy());
    for (Transform* t : {c, a, b})
    {
        if (t->GetParent() != nullptr)
            t->DetachForDestroy(true);
    }
    for (Transform* t : {c, a, b})
        Object::DestroyAndFree(t);
}

TEST(TransformLoadedLinks, BrokenChildListsAreRepaired)
{
    Transform* root = NewObject<Transform>();
    Transform* kid = NewObject<Transform>();
    Transform* stranger = NewObject<Transform>();
    Transform* orphan = NewObject<Transform>();
    TransformTestAccess::SetFather(*kid, root);
    TransformTestAccess::SetFather(*orphan, root);
    // kid twice, a null entry, a child that names another parent; orphan
    // names root as parent but is missing from its list.
    for (Transform* entry : {kid, static_cast<Transform*>(nullptr), kid, stranger})
        TransformTestAccess::Children(*root).push_back(entry);
    LogCapture log;
    orphan->AfterLoad(kAfterLoadDefault);
    EXPECT_EQ(4u, log.Count());
    ASSERT_EQ(2u, root->GetChildrenCount());
    EXPECT_EQ(kid, &root->GetChild(0));
    EXPECT_EQ(orphan, &root->GetChild(1));
    EXPECT_EQ("", CheckHierarchyInvariants(*root));
    EXPECT_EQ(nullptr, stranger->GetHierarchy());
    for (Transform* t : {kid, orphan})
        t->DetachForDestroy(true);
    for (Transform* t : {kid, orphan, root, stranger})
        Object::DestroyAndFree(t);
}

// What object cloning does with the record operations: copy a subtree into
// free slots of another record and wire fresh transforms to the copy.
TEST(TransformClone, SubtreeCopiedIntoAnotherRecord)
{
    Transform* source = MakeTransform("source");
    Transform* s1 = MakeTransform("s1", source);
    Transform* s2 = MakeTransform("s2", source);
    MakeTransform("s21", s2);
    s1->SetLocalPosition(Vector3f(1, 0, 0));
    s2->SetLocalScale(Vector3f(2, 2, 2));
    Transform* target = MakeTransform("target");
    MakeTransform("existing", target);

    TransformHierarchy& src = *source->GetHierarchy();
    const uint32_t n = src.deepChildCount[source->GetHierarchyIndex()];
    target->EnsureHierarchyCapacity(n);
    TransformHierarchy& dst = *target->GetHierarchy();
    const int32_t after = target->GetLastDescendantIndex();
    int32_t first, last;
    TransformHierarchy::CopySubtree(src, static_cast<int32_t>(source->GetHierarchyIndex()), dst, first, last,
                                    Transform::GetPerTypeSystemsMask() | Transform::GetDeprecatedSystemBit(), 0,
                                    Transform::GetRectTransformHierarchySystemBit(), true);
    // Fresh transforms own the new slots; parents map through the source.
    std::vector<Transform*> sourceBySlot(dst.capacity, nullptr);
    std::vector<int32_t> newSlotBySourceSlot(src.capacity, -1);
    std::vector<Transform*> made;
    int32_t s = static_cast<int32_t>(source->GetHierarchyIndex()), d = first;
    for (uint32_t i = 0; i < n; ++i, s = src.next[s], d = dst.next[d])
    {
        sourceBySlot[d] = src.transforms[s];
        newSlotBySourceSlot[s] = d;
        Transform* copy = NewObject<Transform>();
        made.push_back(copy);
        dst.transforms[d] = copy;
        dst.parentIndices[d] = s == static_cast<int32_t>(source->GetHierarchyIndex()) ? static_cast<int32_t>(target->GetHierarchyIndex())
                                                                                      : newSlotBySourceSlot[src.parentIndices[s]];
    }
    ConnectClonedTransforms(dst, sourceBySlot.data(), newSlotBySourceSlot.data(), first);
    dst.InsertChainAfter(after, first, last);
    dst.AddToDeepChildCounts(static_cast<int32_t>(target->GetHierarchyIndex()), static_cast<int32_t>(n));

    EXPECT_EQ("", CheckHierarchyInvariants(*target));
    ASSERT_EQ(2u, made[0]->GetChildrenCount());
    EXPECT_EQ(Vector3f(1, 0, 0), made[0]->GetChild(0).GetLocalPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), made[0]->GetChild(1).GetLocalScale());
    EXPECT_EQ(1u, made[0]->GetChild(1).GetChildrenCount());
    EXPECT_EQ(Vector3f(1, 0, 0), made[0]->GetChild(0).GetWorldPosition());
    // Detach and free the copies, then the originals.
    made[0]->DetachForDestroy(true);
    for (Transform* t : made)
        Object::DestroyAndFree(t);
    DestroyTree(source);
    DestroyTree(target);
}

TEST(TransformReplace, RectTransformTakesTheSlotParentAndChildren)
{
    GameObject* parent = MakeObject("parent");
    GameObject* go = MakeObject("go", parent);
    GameObject* kid = MakeObject("kid", go);
    Transform* old = go->QueryTransform();
    old->SetLocalPosition(Vector3f(3, 4, 5));
    const uint32_t slot = old->GetHierarchyIndex();
    TransformHierarchy* record = old->GetHierarchy();
    RectTransform* rect = NewObject<RectTransform>();
    go->ReplaceTransform(*rect);
    EXPECT_EQ(rect, go->QueryTransform());
    EXPECT_EQ(rect, go->GetComponentAtIndex(0));
    EXPECT_EQ(RectTransform::s_TypeRecord.runtimeTypeIndex, go->GetComponentTypeIndexAtIndex(0));
    EXPECT_EQ(record, rect->GetHierarchy());
    EXPECT_EQ(slot, rect->GetHierarchyIndex());
    EXPECT_EQ(parent->QueryTransform(), rect->GetParent());
    EXPECT_EQ(rect, kid->QueryTransform()->GetParent());
    EXPECT_EQ(Vector3f(3, 4, 5), rect->GetLocalPosition());
    EXPECT_EQ("", CheckHierarchyInvariants(*parent->QueryTransform()));
    // Its rect-transform interests follow its type.
    EXPECT_TRUE(TransformHierarchyChangeDispatch::IsSystemInterested(*record, static_cast<int32_t>(slot),
                                                                     __builtin_ctz(Transform::GetRectTransformHierarchySystemBit())));
    DestroyObject(parent);
}

TEST(TransformMerge, RectTransformSurvivesWithThePlainOnesPlacement)
{
    GameObject* go = MakeObject("go");
    Transform* plain = go->QueryTransform();
    GameObject* kid = MakeObject("kid", go);
    plain->SetLocalPosition(Vector3f(7, 8, 9));
    RectTransform* rect = NewObject<RectTransform>();
    go->AppendComponentPair(rect);
    rect->AfterLoad(kAfterLoadCreated);
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(1u, log.Count("GameObject has multiple Transform components! Merged into single one."));
    EXPECT_EQ(rect, go->QueryTransform());
    EXPECT_EQ(rect, go->GetComponentAtIndex(0));
    EXPECT_EQ(rect, kid->QueryTransform()->GetParent());
    EXPECT_EQ(Vector3f(7, 8, 9), rect->GetLocalPosition());
    EXPECT_EQ("", CheckHierarchyInvariants(*rect));
    DestroyObject(go);
}
}
