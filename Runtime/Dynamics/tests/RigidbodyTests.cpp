#include <cmath>

#include "Runtime/Dynamics/tests/PhysicsTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "platform/physicskit/PxPhysicsAPI.h"

namespace
{
using RigidbodyTest = PhysicsTest;
const char* const kUnitLength = "Rotation quaternions must be unit length.";

TEST_F(RigidbodyTest, MassIsClampedAndNaNCountsAsTooSmall)
{
    GameObject* go = Make("Body");
    Add<BoxCollider>(*go);
    Rigidbody* body = Add<Rigidbody>(*go);
    struct Case
    {
        float mass;
        float expected;
    };
    const Case kCases[] = {{0.0f, 1e-7f}, {-3.0f, 1e-7f}, {std::nanf(""), 1e-7f}, {2e9f, 1e9f}, {2.5f, 2.5f}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mass);
        body->SetMass(c.mass);
        EXPECT_FLOAT_EQ(body->GetMass(), c.expected);
        EXPECT_TRUE(std::isfinite(body->GetInertiaTensor().x));
    }
}

TEST_F(RigidbodyTest, TriggerOnlyBodyHasUnitInertiaAtItsOrigin)
{
    GameObject* go = Make("Body", Vector3f(0, 5, 0));
    SphereCollider* sphere = Add<SphereCollider>(*go);
    sphere->SetCenter(Vector3f(1, 0, 0));
    sphere->SetIsTrigger(true);
    Rigidbody* body = Add<Rigidbody>(*go);
    body->UpdateMassDistribution();
    EXPECT_EQ(body->GetCenterOfMass().x, 0.0f);
    EXPECT_EQ(body->GetInertiaTensor().y, 1.0f);

    // A solid shape moves the centre; a given centre stays when shapes change.
    sphere->SetIsTrigger(false);
    EXPECT_NEAR(body->GetCenterOfMass().x, 1.0f, 1e-5f);
    body->SetCenterOfMass(Vector3f(0, 0, 0.5f));
    const float inertia = body->GetInertiaTensor().x;
    Add<BoxCollider>(*Make("Child", Vector3f(0, 5, 3), go));
    EXPECT_NEAR(body->GetCenterOfMass().z, 0.5f, 1e-6f);
    EXPECT_NE(body->GetInertiaTensor().x, inertia);
}

TEST_F(RigidbodyTest, FrozenPositionAxisKeepsTheTransformCoordinate)
{
    Floor();
    GameObject* go = Make("Body", Vector3f(0, 3, 0));
    Add<SphereCollider>(*go);
    Rigidbody* body = Add<Rigidbody>(*go);
    body->SetConstraints(kFreezePositionX);
    body->SetVelocity(Vector3f(4, 0, 2));
    EXPECT_EQ(body->GetVelocity().x, 0.0f);
    body->AddForce(Vector3f(50, 0, 0), kForceModeImpulse);
    Step(20);
    EXPECT_NEAR(go->QueryTransform()->GetWorldPosition().x, 0.0f, 1e-5f);
    EXPECT_EQ(body->GetVelocity().x, 0.0f);
    EXPECT_GT(go->QueryTransform()->GetWorldPosition().z, 0.1f);
}

TEST_F(RigidbodyTest, ForceModesTurnIntoVelocity)
{
    // Without gravity, one step of 0.02 s from rest, mass 2.
    struct Case
    {
        int mode;
        Vector3f force;
        float expectedVelocityX;
    };
    const Case kCases[] = {
        {kForceModeForce, Vector3f(10, 0, 0), 10.0f / 2.0f * 0.02f},
        {kForceModeImpulse, Vector3f(10, 0, 0), 10.0f / 2.0f},
        {kForceModeVelocityChange, Vector3f(10, 0, 0), 10.0f},
        {kForceModeAcceleration, Vector3f(10, 0, 0), 10.0f * 0.02f},
        {kForceModeImpulse, Vector3f(0, 0, 0), 0.0f},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.mode);
        GameObject* go = Make("Body", Vector3f(0, 5, 0));
        Add<SphereCollider>(*go);
        Rigidbody* body = Add<Rigidbody>(*go);
        body->SetUseGravity(false);
        body->SetMass(2.0f);
        body->SetAngularDrag(0.0f);
        body->AddForce(c.force, c.mode);
        Step(1);
        EXPECT_NEAR(body->GetVelocity().x, c.expectedVelocityX, 1e-4f);
        TearDown();
    }
}

TEST_F(RigidbodyTest, KinematicBodiesIgnoreForcesAndFollowTargets)
{
    Floor();
    GameObject* go = Make("Bat", Vector3f(0, 2, 0));
    Add<BoxCollider>(*go);
    Rigidbody* body = Add<Rigidbody>(*go);
    body->SetIsKinematic(true);
    body->AddForce(Vector3f(0, 100, 0), kForceModeImpulse);
    Step(5);
    EXPECT_NEAR(go->QueryTransform()->GetWorldPosition().y, 2.0f, 1e-6f);

    // Moved by the body: ends the step at the target and the transform follows.
    body->MovePosition(Vector3f(1, 2, 0));
    Step(1);
    EXPECT_NEAR(go->QueryTransform()->GetWorldPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(body->GetPosition().x, 1.0f, 1e-5f);

    // Moved by a script through the transform: the body follows the transform.
    go->QueryTransform()->SetWorldPosition(Vector3f(-3, 2, 0));
    Step(1);
    EXPECT_NEAR(body->GetPosition().x, -3.0f, 1e-5f);
    EXPECT_NEAR(go->QueryTransform()->GetWorldPosition().x, -3.0f, 1e-5f);
}

TEST_F(RigidbodyTest, RotationsMustBeUnitLength)
{
    GameObject* go = Make("Body", Vector3f(0, 5, 0));
    Add<SphereCollider>(*go);
    Rigidbody* body = Add<Rigidbody>(*go);
    body->SetUseGravity(false);
    const float s = std::sqrt(0.5f);
    struct Case
    {
        float scale;
        bool accepted;
    };
    const Case kCases[] = {{1.02f, false}, {1.005f, true}, {NAN, false}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.scale);
        body->MoveRotation(Quaternionf::identity);
        LogCapture log;
        body->MoveRotation(Quaternionf(0, s * c.scale, 0, s * c.scale));
        EXPECT_EQ(log.Count(kUnitLength), c.accepted ? 0u : 1u);
        EXPECT_EQ(body->GetRotation().y != 0.0f, c.accepted);
    }
}

TEST_F(RigidbodyTest, ReleasingAFreezeWakesTheBody)
{
    Floor();
    GameObject* go = Make("Body", Vector3f(0, 0.5f, 0));
    Add<BoxCollider>(*go);
    Rigidbody* body = Add<Rigidbody>(*go);
    body->SetConstraints(kFreezeRotation);
    body->Sleep();
    ASSERT_TRUE(body->IsSleeping());
    body->SetConstraints(kFreezeRotationX | kFreezeRotationZ);
    EXPECT_FALSE(body->IsSleeping());
}

TEST_F(RigidbodyTest, InterpolationPlacesTheTransformBetweenSteps)
{
    GameObject* go = Make("Ball", Vector3f(0, 10, 0));
    Add<SphereCollider>(*go);
    Rigidbody* body = Add<Rigidbody>(*go);
    body->SetUseGravity(false);
    body->SetInterpolation(kInterpolate);
    body->SetVelocity(Vector3f(10, 0, 0));
    Step(1); // captures x = 0, ends at 0.2
    Step(1); // captures 0.2, ends at 0.4
    const float after = body->GetPosition().x;
    EXPECT_NEAR(after, 0.4f, 1e-4f);
    // Without a time manager the clock reads the last step time: t = 0.
    Manager().InterpolateBodies();
    EXPECT_NEAR(go->QueryTransform()->GetWorldPosition().x, 0.2f, 1e-4f);
    Manager().ResetInterpolatedTransformPosition();
    EXPECT_NEAR(go->QueryTransform()->GetWorldPosition().x, 0.4f, 1e-4f);

    // Teleported bodies are left alone until the next step.
    body->SetPosition(Vector3f(5, 10, 0), true, false);
    go->QueryTransform()->SetWorldPosition(Vector3f(5, 10, 0));
    Manager().InterpolateBodies();
    EXPECT_NEAR(go->QueryTransform()->GetWorldPosition().x, 5.0f, 1e-4f);
}
} // namespace
