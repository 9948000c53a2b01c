#include <algorithm>

#include "Runtime/Dynamics/tests/PhysicsTestFixture.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using MessageTest = PhysicsTest;

size_t CountOf(const std::string& receiver, const std::string& message, const std::string& other = "")
{
    size_t n = 0;
    for (const ProbeEvent& e : PhysicsProbe::Events())
        if (e.receiver == receiver && e.message == message && (other.empty() || e.other == other))
            ++n;
    return n;
}

// A trigger on G falls through a box whose body sits on the parent P of
// the box's game object.
TEST_F(MessageTest, TriggerMessagesGoToTheTriggerAndToTheOtherBody)
{
    GameObject* p = Make("P", Vector3f(0, 0, 0));
    Rigidbody* body = Add<Rigidbody>(*p);
    body->SetIsKinematic(true);
    GameObject* box = Make("Box", Vector3f(0, 0, 0), p);
    Add<BoxCollider>(*box);
    GameObject* g = Make("G", Vector3f(0, 3, 0));
    Add<SphereCollider>(*g)->SetIsTrigger(true);
    Add<Rigidbody>(*g);
    for (GameObject* go : {p, box, g})
        Add<PhysicsProbe>(*go);

    Step(60);
    EXPECT_EQ(CountOf("G", "OnTriggerEnter", "Box"), 1u);
    EXPECT_EQ(CountOf("P", "OnTriggerEnter", "G"), 1u);
    // The box is no trigger: its own game object hears nothing.
    EXPECT_EQ(CountOf("Box", "OnTriggerEnter"), 0u);
    EXPECT_EQ(CountOf("G", "OnTriggerExit", "Box"), 1u);
    EXPECT_EQ(CountOf("P", "OnTriggerExit", "G"), 1u);
    // Nobody implements OnTriggerStay.
    EXPECT_EQ(CountOf("G", "OnTriggerStay"), 0u);
}

TEST_F(MessageTest, TriggerStayStartsWhenAnOwnerImplementsIt)
{
    GameObject* zone = Make("Zone", Vector3f(0, 0, 0));
    Add<BoxCollider>(*zone)->SetIsTrigger(true);
    PhysicsProbe* zoneProbe = Add<PhysicsProbe>(*zone);
    GameObject* ball = Make("Ball", Vector3f(0, 0, 0));
    Add<SphereCollider>(*ball);
    Add<Rigidbody>(*ball)->SetUseGravity(false);
    Step(2);
    EXPECT_EQ(CountOf("Zone", "OnTriggerEnter", "Ball"), 1u);
    EXPECT_EQ(CountOf("Zone", "OnTriggerStay"), 0u);
    zoneProbe->Implement({&kTriggerStay});
    Step(3);
    EXPECT_EQ(CountOf("Zone", "OnTriggerStay", "Ball"), 3u);
}

TEST_F(MessageTest, DisablingAColliderInsideATriggerSendsNoExit)
{
    GameObject* zone = Make("Zone", Vector3f(0, 0, 0));
    Add<BoxCollider>(*zone)->SetIsTrigger(true);
    PhysicsProbe* probe = Add<PhysicsProbe>(*zone);
    probe->Implement({&kTriggerStay});
    GameObject* ball = Make("Ball", Vector3f(0, 0, 0));
    SphereCollider* sphere = Add<SphereCollider>(*ball);
    Add<Rigidbody>(*ball)->SetUseGravity(false);
    Step(2);
    ASSERT_EQ(CountOf("Zone", "OnTriggerEnter"), 1u);
    sphere->SetEnabled(false);
    PhysicsProbe::Events().clear();
    Step(3);
    EXPECT_TRUE(PhysicsProbe::Events().empty());
}

TEST_F(MessageTest, CollisionMessagesReachBothSidesInOrder)
{
    GameObject* floor = Floor();
    Add<PhysicsProbe>(*floor)->Implement({&kCollisionEnter, &kCollisionStay, &kCollisionExit});
    GameObject* ball = Make("Ball", Vector3f(0, 1, 0));
    Add<SphereCollider>(*ball);
    Rigidbody* body = Add<Rigidbody>(*ball);
    Add<PhysicsProbe>(*ball);
    Step(40);
    EXPECT_EQ(CountOf("Floor", "OnCollisionEnter", "Ball"), 1u);
    EXPECT_EQ(CountOf("Ball", "OnCollisionEnter", "Floor"), 1u);
    EXPECT_GT(CountOf("Ball", "OnCollisionStay"), 5u);
    // Each record goes to side 0 first, then side 1.
    const auto& events = PhysicsProbe::Events();
    auto enter = std::find_if(events.begin(), events.end(), [](const ProbeEvent& e) { return e.message == "OnCollisionEnter"; });
    ASSERT_NE(enter, events.end());
    EXPECT_EQ(enter->side, 0);
    EXPECT_EQ((enter + 1)->side, 1);

    body->SetPosition(Vector3f(0, 10, 0), true, false);
    Step(2);
    EXPECT_EQ(CountOf("Ball", "OnCollisionExit", "Floor"), 1u);
}

TEST_F(MessageTest, IgnoredLayersAndCollidersNeverTouch)
{
    struct Case
    {
        const char* name;
        bool ignoreLayers;
        bool ignoreColliders;
    };
    const Case kCases[] = {{"layers", true, false}, {"colliders", false, true}, {"neither", false, false}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        GameObject* floor = Floor();
        floor->SetLayer(8);
        GameObject* ball = Make("Ball", Vector3f(0, 1, 0));
        ball->SetLayer(9);
        SphereCollider* sphere = Add<SphereCollider>(*ball);
        Add<Rigidbody>(*ball);
        Manager().IgnoreLayerCollision(8, 9, c.ignoreLayers);
        if (c.ignoreColliders)
            sphere->IgnoreCollision(floor->QueryComponent<BoxCollider>(), true);
        Step(60);
        const bool fellThrough = ball->QueryTransform()->GetWorldPosition().y < -1.0f;
        EXPECT_EQ(fellThrough, c.ignoreLayers || c.ignoreColliders);
        Manager().IgnoreLayerCollision(8, 9, false);
        TearDown();
    }
}

TEST_F(MessageTest, DestroyedColliderLeavesNoIgnoreEntryBehind)
{
    GameObject* a = Make("A");
    BoxCollider* colliderA = Add<BoxCollider>(*a);
    GameObject* b = Make("B");
    BoxCollider* colliderB = Add<BoxCollider>(*b);
    colliderA->IgnoreCollision(colliderB, true);
    EXPECT_TRUE(colliderA->IsCollisionIgnored(colliderB));
    const Collider* formerB = colliderB; // only compared, never used
    DestroyObjectImmediate(b);
    // A collider made later at B's address must not be ignored by A.
    EXPECT_FALSE(colliderA->IsCollisionIgnored(formerB));
}

TEST_F(MessageTest, ColliderDestroyedByAnEarlierMessageGetsNoneOfItsRecords)
{
    Floor();
    GameObject* first = Make("First", Vector3f(-2, 0.45f, 0));
    Add<BoxCollider>(*first);
    Add<Rigidbody>(*first);
    GameObject* second = Make("Second", Vector3f(2, 0.45f, 0));
    Add<BoxCollider>(*second);
    Add<Rigidbody>(*second);
    static GameObject* s_Victim;
    s_Victim = second;
    for (GameObject* go : {first, second})
    {
        PhysicsProbe* probe = Add<PhysicsProbe>(*go);
        probe->Implement({&kDidVelocityChange, &kCollisionEnter});
        // Velocity messages are sent without the call restriction: a body
        // destroyed there must not be named by a record sent afterwards.
        probe->onMessage = [](PhysicsProbe& p, const std::string& message, MessageData&) {
            if (message == "OnDidVelocityChange" && &p.GetGameObject() != s_Victim && s_Victim != nullptr)
            {
                GameObject* victim = s_Victim;
                s_Victim = nullptr;
                DestroyObjectImmediate(victim);
            }
        };
    }
    Step(3);
    EXPECT_EQ(CountOf("Second", "OnCollisionEnter"), 0u);
    EXPECT_EQ(CountOf("First", "OnCollisionEnter", "Floor"), 1u);
}
} // namespace
