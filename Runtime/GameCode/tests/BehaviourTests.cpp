#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
std::vector<std::string> g_Calls;

// Joins all three managers at its execution order and records its calls;
// a hook lets a test act from inside a call.
class ProbeBehaviour : public Behaviour
{
public:
    explicit ProbeBehaviour(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode), updateNode(this), fixedNode(this), lateNode(this)
    {
    }
    ~ProbeBehaviour() override { RemoveFromManager(); }

    void Update() override { Record("U"); }
    void FixedUpdate() override { Record("F"); }
    void LateUpdate() override { Record("L"); }
    void AddToManager() override
    {
        ++adds;
        GetBehaviourManager().MoveToQueue(updateNode, order);
        GetFixedBehaviourManager().MoveToQueue(fixedNode, order);
        GetLateBehaviourManager().MoveToQueue(lateNode, order);
    }
    void RemoveFromManager() override
    {
        ++removes;
        GetBehaviourManager().RemoveFromQueue(updateNode);
        GetFixedBehaviourManager().RemoveFromQueue(fixedNode);
        GetLateBehaviourManager().RemoveFromQueue(lateNode);
    }

    void Record(const char* pass)
    {
        g_Calls.push_back(name + ":" + pass);
        if (onCall)
            onCall(this);
    }

    std::string name;
    int32_t order = 0;
    int adds = 0;
    int removes = 0;
    void (*onCall)(ProbeBehaviour*) = nullptr;
    ProbeBehaviour* other = nullptr;
    BehaviourListNode updateNode, fixedNode, lateNode;

    BRUME_DECLARE_OBJECT_CLASS
};
}
BRUME_IMPLEMENT_OBJECT_CLASS(ProbeBehaviour, &Behaviour::s_TypeRecord, "ProbeBehaviour", "", 90030, false, nullptr, nullptr, nullptr)

namespace
{
class BehaviourTest : public testing::Test
{
protected:
    void SetUp() override
    {
        go = MakeTestGameObject("go", nullptr, nullptr, true);
        g_Calls.clear();
    }
    void TearDown() override { DestroyTestGameObject(go); }

    ProbeBehaviour* Add(const char* name, int32_t order, GameObject* on = nullptr)
    {
        ProbeBehaviour* b = NewTestObject<ProbeBehaviour>();
        b->name = name;
        b->order = order;
        (on != nullptr ? on : go)->AddComponentInternal(b);
        return b;
    }
    static std::vector<std::string> Pass(BaseBehaviourManager& manager)
    {
        g_Calls.clear();
        manager.Update();
        return g_Calls;
    }

    GameObject* go = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(BehaviourTest, PassesRunInExecutionOrderThenJoinOrder)
{
    Add("A", 0);
    Add("B", -100);
    Add("C", 0);
    EXPECT_EQ((Calls{"B:U", "A:U", "C:U"}), Pass(GetBehaviourManager()));
    // The other passes integrate their own pending lists.
    EXPECT_EQ((Calls{"B:F", "A:F", "C:F"}), Pass(GetFixedBehaviourManager()));
    EXPECT_EQ((Calls{"B:L", "A:L", "C:L"}), Pass(GetLateBehaviourManager()));
    EXPECT_EQ((Calls{"B:U", "A:U", "C:U"}), Pass(GetBehaviourManager()));
}

TEST_F(BehaviourTest, MembershipFollowsEnabledAndActive)
{
    ProbeBehaviour* b = Add("A", 0);
    EXPECT_TRUE(b->IsAddedToManager());
    EXPECT_EQ(1, b->adds);
    b->SetEnabled(true); // no change: not added twice
    EXPECT_EQ(1, b->adds);
    b->SetEnabled(false);
    EXPECT_FALSE(b->IsAddedToManager());
    EXPECT_EQ(1, b->removes);
    EXPECT_TRUE(Pass(GetBehaviourManager()).empty());
    b->SetEnabled(true);
    EXPECT_EQ((Calls{"A:U"}), Pass(GetBehaviourManager()));

    // Deactivating the game object takes it out; a disabled behaviour on an
    // inactive object changes only its flag.
    go->SetActive(false);
    EXPECT_FALSE(b->IsAddedToManager());
    EXPECT_TRUE(Pass(GetBehaviourManager()).empty());
    int adds = b->adds, removes = b->removes;
    b->SetEnabled(false);
    EXPECT_FALSE(b->GetEnabled());
    EXPECT_EQ(adds, b->adds);
    EXPECT_EQ(removes, b->removes);
    b->SetEnabled(true);
    go->SetActive(true);
    EXPECT_TRUE(b->IsAddedToManager());
    EXPECT_EQ((Calls{"A:U"}), Pass(GetBehaviourManager()));
}

TEST_F(BehaviourTest, BehavioursJoiningAndLeavingDuringAPass)
{
    ProbeBehaviour* a = Add("A", 0);
    ProbeBehaviour* b = Add("B", 0);
    ProbeBehaviour* c = Add("C", 0);
    ProbeBehaviour* late = Add("Late", 50);
    ProbeBehaviour* sleeper = Add("Sleeper", 0);
    sleeper->SetEnabled(false);
    Pass(GetBehaviourManager());

    // A disables itself and C; B wakes the sleeper, which joins the pending
    // list and runs from the next pass on; Late was disabled by A as well.
    a->other = c;
    a->onCall = [](ProbeBehaviour* self) {
        self->SetEnabled(false);
        self->other->SetEnabled(false);
        self->onCall = nullptr;
    };
    b->other = sleeper;
    b->onCall = [](ProbeBehaviour* self) {
        self->other->SetEnabled(true);
        self->onCall = nullptr;
    };
    late->SetEnabled(false);
    EXPECT_EQ((Calls{"A:U", "B:U"}), Pass(GetBehaviourManager()));
    EXPECT_EQ((Calls{"B:U", "Sleeper:U"}), Pass(GetBehaviourManager()));

    // Removed and added again during its own call: next pass only.
    b->onCall = [](ProbeBehaviour* self) {
        self->SetEnabled(false);
        self->SetEnabled(true);
        self->onCall = nullptr;
    };
    EXPECT_EQ((Calls{"B:U", "Sleeper:U"}), Pass(GetBehaviourManager()));
    EXPECT_EQ((Calls{"Sleeper:U", "B:U"}), Pass(GetBehaviourManager()));
}

TEST_F(BehaviourTest, DetachedBehaviourStaysOutOfTheManagers)
{
    ProbeBehaviour* loose = NewTestObject<ProbeBehaviour>();
    loose->AfterLoad(kAfterLoadCreated);
    EXPECT_FALSE(loose->IsAddedToManager());
    loose->SetEnabled(false);
    loose->SetEnabled(true);
    EXPECT_EQ(0, loose->adds);
    EXPECT_TRUE(loose->SupportsEnabled());
    Object::DestroyAndFree(loose);
}
}

#include "Runtime/Containers/dynamic_array.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/TypeTree.h"

namespace
{
TEST_F(BehaviourTest, EnabledFlagIsSerializedAndAligned)
{
    ProbeBehaviour* b = Add("A", 0);
    b->SetEnabled(false);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*b, bytes, 0);
    // The game-object link (12 bytes), the flag, three bytes of padding.
    ASSERT_EQ(16u, bytes.size());
    EXPECT_EQ(0, bytes[12]);

    ProbeBehaviour* copy = NewTestObject<ProbeBehaviour>();
    bytes[12] = 1;
    ReadObjectFromVector(*copy, bytes, 0);
    EXPECT_TRUE(copy->GetEnabled());
    EXPECT_EQ(go, copy->GetGameObjectPtr());

    TypeTree tree;
    GenerateTypeTree(*copy, tree, 0);
    TypeTreeIterator enabled = tree.Root().FirstChild().Next();
    EXPECT_STREQ("m_Enabled", enabled.Name());
    EXPECT_STREQ("UInt8", enabled.Type());
    EXPECT_EQ(1, enabled.GetNode().byteSize);
    EXPECT_EQ(0x101u, enabled.GetNode().metaFlags & 0x101u);
    EXPECT_STREQ("ProbeBehaviour", tree.Root().Type());
    Object::DestroyAndFree(copy);
}
}
