#include <cmath>

#include "Runtime/Dynamics/tests/PhysicsTestFixture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Logging/LogCapture.h"
#include "platform/physicskit/PxPhysicsAPI.h"

namespace
{
const char* const kNegativeTime =
    "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was not run.";
const char* const kFromCallback = "Physics.Simulate(...) was called from a physics callback. This is not supported as it "
                                  "can cause many side effects therefore the simulation was not run.";

using SimulationTest = PhysicsTest;

TEST_F(SimulationTest, BodyFallsOntoTheFloorAndItsTransformFollows)
{
    Floor();
    GameObject* ball = Make("Ball", Vector3f(0, 3, 0));
    Add<SphereCollider>(*ball);
    Rigidbody* body = Add<Rigidbody>(*ball);
    ASSERT_NE(body->GetActor(), nullptr);
    Step(150);
    EXPECT_NEAR(ball->QueryTransform()->GetWorldPosition().y, 0.5f, 0.03f);
    EXPECT_NEAR(body->GetPosition().y, 0.5f, 0.03f);
}

TEST_F(SimulationTest, RefusedStepsChangeNothing)
{
    GameObject* ball = Make("Ball", Vector3f(0, 3, 0));
    Add<SphereCollider>(*ball);
    Add<Rigidbody>(*ball);
    Step(1);
    const float duration = Manager().GetLastStepDuration();
    const float y = ball->QueryTransform()->GetWorldPosition().y;
    // NaN fails "step <= 0" as well as "step > 0": it is refused too.
    for (float step : {0.0f, -0.02f, std::nanf(""), INFINITY})
    {
        SCOPED_TRACE(step);
        LogCapture log;
        Manager().Simulate(step);
        EXPECT_EQ(log.Count(kNegativeTime), 1u);
        EXPECT_EQ(Manager().GetLastStepDuration(), duration);
        EXPECT_EQ(ball->QueryTransform()->GetWorldPosition().y, y);
    }
}

TEST_F(SimulationTest, StepFromInsideAMessageIsRefusedAndTheOuterStepFinishes)
{
    Floor();
    GameObject* box = Make("Box", Vector3f(0, 0.6f, 0));
    Add<BoxCollider>(*box);
    Add<Rigidbody>(*box);
    PhysicsProbe* probe = Add<PhysicsProbe>(*box);
    probe->Implement({&kCollisionEnter});
    int nested = 0;
    static int* s_Nested;
    s_Nested = &nested;
    probe->onMessage = [](PhysicsProbe&, const std::string&, MessageData&) {
        ++*s_Nested;
        GetPhysicsManager().Simulate(0.02f);
    };
    LogCapture log;
    Step(20);
    EXPECT_GE(nested, 1);
    EXPECT_EQ(log.Count(kFromCallback), static_cast<size_t>(nested));
    EXPECT_FALSE(Manager().IsSimulating());
}

TEST_F(SimulationTest, ParentBodyIsWrittenBackBeforeItsChild)
{
    // Created child first, so only the depth order puts the parent first.
    GameObject* parent = Make("Parent", Vector3f(0, 10, 0));
    GameObject* child = Make("Child", Vector3f(2, 10, 0), parent);
    Add<SphereCollider>(*child);
    Rigidbody* childBody = Add<Rigidbody>(*child);
    Add<SphereCollider>(*parent);
    Rigidbody* parentBody = Add<Rigidbody>(*parent);
    childBody->SetUseGravity(false);
    parentBody->SetVelocity(Vector3f(0, 0, 5));
    Step(10);
    // The parent's later write would have dragged the child along.
    EXPECT_NEAR(child->QueryTransform()->GetWorldPosition().z, 0.0f, 1e-4f);
    EXPECT_NEAR(child->QueryTransform()->GetWorldPosition().y, 10.0f, 1e-4f);
    EXPECT_GT(parent->QueryTransform()->GetWorldPosition().z, 0.9f);
    EXPECT_EQ(childBody->GetDepth(), 1);
}

TEST_F(SimulationTest, EmptySceneIsNotStepped)
{
    Step(1);
    EXPECT_EQ(Manager().GetLastStepDuration(), 0.0f);
}

TEST_F(SimulationTest, TwoIdenticalRunsEndAtIdenticalPoses)
{
    // The second run steps as a job on worker threads: the same poses.
    std::vector<Vector3f> runs[2];
    for (int run = 0; run < 2; ++run)
    {
        if (run == 1)
            JobSystem::Create("Physics Test Jobs", "Physics Worker", 2);
        Floor();
        std::vector<GameObject*> bodies;
        for (int i = 0; i < 20; ++i)
        {
            GameObject* go = Make("Body", Vector3f(0.3f * (i % 4), 1.0f + 1.1f * i, 0.2f * (i % 3)));
            if (i % 2)
                Add<SphereCollider>(*go);
            else
                Add<BoxCollider>(*go);
            Add<Rigidbody>(*go);
            bodies.push_back(go);
        }
        Step(100);
        for (GameObject* go : bodies)
            runs[run].push_back(go->QueryTransform()->GetWorldPosition());
        TearDown();
        if (run == 1)
            JobSystem::DestroyDefault();
    }
    for (size_t i = 0; i < runs[0].size(); ++i)
    {
        EXPECT_EQ(runs[0][i].x, runs[1][i].x);
        EXPECT_EQ(runs[0][i].y, runs[1][i].y);
        EXPECT_EQ(runs[0][i].z, runs[1][i].z);
    }
}
} // namespace
