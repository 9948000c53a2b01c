#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using Calls = std::vector<std::string>;

std::vector<GameObject*> ActiveUntagged()
{
    std::vector<GameObject*> out;
    ActiveListLink* s = GameObject::GetActiveUntaggedList();
    for (ActiveListLink* l = s->next; l != s; l = l->next)
        out.push_back(GameObject::FromActiveLink(l));
    return out;
}

bool Contains(const std::vector<GameObject*>& v, GameObject* go)
{
    for (GameObject* g : v)
        if (g == go)
            return true;
    return false;
}

class GameObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        root = MakeTestGameObject("root", nullptr, "root", false);
        child = MakeTestGameObject("child", root, "child", false);
        grandchild = MakeTestGameObject("grandchild", child, "grandchild", false);
        root->InvalidateActiveCache();
        TestCallLog().clear();
    }
    void TearDown() override { DestroyTestGameObject(root); }

    GameObject* root = nullptr;
    GameObject* child = nullptr;
    GameObject* grandchild = nullptr;
};

TEST_F(GameObjectTest, ActivationReachesTheWholeHierarchyDeepestFirst)
{
    // Children join the queue before their parent's own components.
    child->SetActive(true);
    grandchild->SetActive(true);
    EXPECT_TRUE(TestCallLog().empty()); // parent still inactive
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_FALSE(Contains(ActiveUntagged(), child));

    root->Activate();
    EXPECT_EQ((Calls{"grandchild:AfterLoad(8)", "child:AfterLoad(8)", "root:AfterLoad(8)"}), TestCallLog());
    for (GameObject* go : {root, child, grandchild})
    {
        EXPECT_TRUE(go->IsActiveInHierarchy());
        EXPECT_TRUE(Contains(ActiveUntagged(), go));
    }

    TestCallLog().clear();
    root->Deactivate(3);
    EXPECT_EQ((Calls{"grandchild:Deactivate(3)", "child:Deactivate(3)", "root:Deactivate(3)"}), TestCallLog());
    for (GameObject* go : {root, child, grandchild})
    {
        EXPECT_FALSE(go->IsActiveInHierarchy());
        EXPECT_FALSE(Contains(ActiveUntagged(), go));
    }
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_TRUE(child->IsActiveIgnoringCache() == false);
}

TEST_F(GameObjectTest, ReparentingRefreshesActivation)
{
    root->Activate();
    child->SetActive(true);
    grandchild->SetActive(true);
    GameObject* other = MakeTestGameObject("other", nullptr, "other", false);
    TestCallLog().clear();
    // Moving the active child under an inactive root deactivates its subtree.
    child->QueryTransform()->ChangeParent(other->QueryTransform(), Transform::kLocalPositionStays);
    EXPECT_EQ((Calls{"grandchild:Deactivate(0)", "child:Deactivate(0)"}), TestCallLog());
    EXPECT_FALSE(grandchild->IsActiveInHierarchy());
    child->QueryTransform()->ChangeParent(root->QueryTransform(), Transform::kLocalPositionStays);
    EXPECT_TRUE(grandchild->IsActiveInHierarchy());
    DestroyTestGameObject(other);
}

TEST_F(GameObjectTest, TaggedObjectsLiveInTheOtherList)
{
    root->Activate();
    root->SetTag(5);
    ActiveListLink* tagged = GameObject::GetActiveTaggedList();
    ASSERT_EQ(root, GameObject::FromActiveLink(tagged->next));
    EXPECT_FALSE(Contains(ActiveUntagged(), root));
    root->SetTag(0);
    EXPECT_TRUE(Contains(ActiveUntagged(), root));
}

TEST_F(GameObjectTest, RefusesActivationWhileBeingDestroyed)
{
    GameObject* doomed = MakeTestGameObject("doomed", nullptr, "doomed", false);
    doomed->BeginDestroy();
    LogCapture log;
    doomed->Activate();
    EXPECT_EQ(1u, log.Count("GameObjects can not be made active when they are being destroyed."));
    EXPECT_FALSE(doomed->IsActiveInHierarchy());
    // A destroyed object's mask stays empty.
    EXPECT_EQ(0u, doomed->GetSupportedMessageMask());
    DestroyTestGameObject(doomed);
}

TEST_F(GameObjectTest, PersistentObjectIsNeverActive)
{
    root->SetIsPersistent(true);
    root->SetActive(true);
    EXPECT_TRUE(root->IsSelfActive());
    EXPECT_FALSE(root->IsActiveInHierarchy());
    root->SetIsPersistent(false);
}

TEST_F(GameObjectTest, LayersAreBounded)
{
    struct Case
    {
        uint32_t layer;
        uint32_t expected;
        bool error;
    };
    static const Case kCases[] = {{31, 31, false}, {32, 31, true}, {0, 0, false}, {1000, 0, true}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.layer);
        LogCapture log;
        TestCallLog().clear();
        root->SetLayer(c.layer);
        EXPECT_EQ(c.expected, root->GetLayer());
        EXPECT_EQ(c.error ? 1u : 0u,
                  log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
        EXPECT_EQ(c.error ? Calls{} : Calls{"root:LayersChanged"}, TestCallLog());
    }
}

TEST_F(GameObjectTest, ComponentQueriesUseTheTypeRange)
{
    TestDerivedComponent* derived = NewTestObject<TestDerivedComponent>();
    derived->label = "derived";
    grandchild->AddComponentInternal(derived);
    GameObject* go = grandchild;
    EXPECT_EQ(go->GetComponentAtIndex(1), go->QueryComponentByType(&TestComponent::s_TypeRecord));
    EXPECT_EQ(derived, go->QueryComponentByType(&TestDerivedComponent::s_TypeRecord));
    EXPECT_EQ(derived, go->QueryComponentByExactType(&TestDerivedComponent::s_TypeRecord));
    EXPECT_EQ(nullptr, go->QueryComponentByExactType(&Brume::Component::s_TypeRecord));
    EXPECT_EQ(go->GetComponentAtIndex(0), go->QueryComponentByType(&Brume::Component::s_TypeRecord));
    EXPECT_EQ(nullptr, go->QueryComponentByType(&TestScriptComponent::s_TypeRecord));
    EXPECT_EQ(2, go->GetComponentIndex(derived));
}

TEST_F(GameObjectTest, RemovingAComponentTellsTheOthers)
{
    TestComponent* extra = NewTestObject<TestComponent>();
    extra->label = "extra";
    root->AddComponentInternal(extra);
    TestCallLog().clear();
    root->RemoveComponentAtIndex(2);
    EXPECT_EQ(nullptr, extra->GetGameObjectPtr());
    EXPECT_EQ((Calls{"root:Removed(extra)"}), TestCallLog());
    EXPECT_EQ(-1, root->GetComponentIndex(extra));
    Object::DestroyAndFree(extra);
}

TEST_F(GameObjectTest, MessageMaskIsTheUnionAndReportedOnChange)
{
    TestComponent* a = static_cast<TestComponent*>(root->QueryComponentByType(&TestComponent::s_TypeRecord));
    a->implementedMask = 0x5;
    TestComponent* b = NewTestObject<TestComponent>();
    b->implementedMask = 0x12;
    root->AddComponentInternal(b);
    EXPECT_EQ(0x17u, root->GetSupportedMessageMask());
    EXPECT_EQ(0x17u, a->seenMask);
    EXPECT_EQ(0x17u, b->seenMask);
    root->RemoveComponentAtIndex(2);
    EXPECT_EQ(0x5u, root->GetSupportedMessageMask());
    EXPECT_EQ(0x5u, a->seenMask);
    Object::DestroyAndFree(b);
}

TEST_F(GameObjectTest, NamesAndHideFlagsReachComponents)
{
    Brume::Component* transform = root->GetComponentAtIndex(0);
    EXPECT_STREQ("root", transform->GetName());
    transform->SetName("renamed");
    EXPECT_STREQ("renamed", root->GetName());
    root->SetHideFlags(3);
    EXPECT_EQ(3u, transform->GetHideFlags());
    EXPECT_EQ(3u, root->GetComponentAtIndex(1)->GetHideFlags());

    TestComponent detached(kMemBaseObject, kCreateObjectDefault);
    EXPECT_STREQ("TestComponent", detached.GetName());
}

TEST(Component, SetEnabledOnAPlainComponentOnlyWarns)
{
    TestComponent* c = NewTestObject<TestComponent>();
    LogCapture log;
    c->SetEnabled(false);
    c->SetEnabled(false);
    EXPECT_EQ(2u, log.Count("Component of class 'TestComponent' does not support SetEnabled calls. Do not call SetEnabled on this class."));
    EXPECT_TRUE(c->GetEnabled());
    Object::DestroyAndFree(c);
}

// --- consistency repair ---------------------------------------------------

TEST(GameObjectConsistency, MissingTransformIsAddedAtTheFront)
{
    GameObject* go = NewTestObject<GameObject>();
    TestComponent* c = NewTestObject<TestComponent>();
    go->AppendComponentPair(c);
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ((std::vector<std::string>{"Transform component could not be found on game object. Adding one!"}), log.Messages());
    ASSERT_EQ(2u, go->GetComponentCount());
    EXPECT_TRUE(go->GetComponentAtIndex(0)->Is<Transform>());
    EXPECT_EQ(c, go->GetComponentAtIndex(1));
    DestroyTestGameObject(go);
}

TEST(GameObjectConsistency, DuplicatesAndForeignComponentsAreRemoved)
{
    GameObject* go = MakeTestGameObject("go", nullptr, "mine", false);
    GameObject* other = MakeTestGameObject("other", nullptr, "theirs", false);
    Brume::Component* mine = go->GetComponentAtIndex(1);
    Brume::Component* theirs = other->GetComponentAtIndex(1);
    TestComponent* orphan = NewTestObject<TestComponent>();
    go->AppendComponentPair(mine);    // listed twice
    go->AppendComponentPair(theirs);  // belongs to another object
    theirs->SetGameObjectInternal(other);
    go->AppendComponentPair(orphan);
    orphan->SetGameObjectInternal(nullptr); // lost its back-reference

    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(1u, log.Count("Object GameObject (named 'go') has multiple entries of the same TestComponent component. Removing it!"));
    EXPECT_EQ(1u, log.Count("Failed to load component (TestComponent)! Removing it!"));
    EXPECT_EQ(1u, log.Count("Component (TestComponent) has a broken GameObject reference. Fixing!"));
    EXPECT_EQ(3u, go->GetComponentCount());
    EXPECT_EQ(mine, go->GetComponentAtIndex(1));
    EXPECT_EQ(orphan, go->GetComponentAtIndex(2));
    EXPECT_EQ(go, orphan->GetGameObjectPtr());
    EXPECT_EQ(other, theirs->GetGameObjectPtr());
    EXPECT_EQ(61u, theirs->GetHideFlags());
    DestroyTestGameObject(go);
    DestroyTestGameObject(other);
}

TEST(GameObjectConsistency, SecondTransformIsMergedIntoTheFirst)
{
    GameObject* go = MakeTestGameObject("go", nullptr, nullptr, false);
    GameObject* kid = MakeTestGameObject("kid", nullptr, nullptr, false);
    Transform* second = NewTestObject<Transform>();
    go->AppendComponentPair(second);
    kid->QueryTransform()->ChangeParent(second, Transform::kLocalPositionStays);
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(1u, log.Count("GameObject has multiple Transform components! Merged into single one."));
    ASSERT_EQ(1u, go->GetComponentCount());
    EXPECT_EQ(go->QueryTransform(), kid->QueryTransform()->GetParent());
    DestroyTestGameObject(go);
}

TEST(ComponentConsistency, ComponentUnknownToItsGameObjectIsReattached)
{
    GameObject* go = MakeTestGameObject("go", nullptr, nullptr, false);
    TestComponent* c = NewTestObject<TestComponent>();
    c->label = "lost";
    c->SetGameObjectInternal(go);
    LogCapture log;
    c->CheckConsistency();
    EXPECT_EQ(1u, log.Count("CheckConsistency: GameObject does not reference component TestComponent. Fixing."));
    EXPECT_EQ(1, go->GetComponentIndex(c));
    log.Clear();
    c->CheckConsistency();
    EXPECT_EQ(0u, log.Count());
    DestroyTestGameObject(go);
}
}
