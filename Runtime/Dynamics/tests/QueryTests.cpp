#include <cmath>
#include <limits>

#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/tests/PhysicsTestFixture.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Along +z: a box at z = 2 (layer 2 in some cases), a trigger sphere at
// z = 5, a sphere on a body at z = 8.
class QueryScene : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        box = Make("Box", Vector3f(0, 0, 2));
        Add<BoxCollider>(*box);
        trigger = Make("Trigger", Vector3f(0, 0, 5));
        Add<SphereCollider>(*trigger)->SetIsTrigger(true);
        ball = Make("Ball", Vector3f(0, 0, 8));
        Add<SphereCollider>(*ball);
        body = Add<Rigidbody>(*ball);
        body->SetIsKinematic(true);
    }
    int32_t Id(GameObject* go) { return go->QueryComponentByType(&Collider::s_TypeRecord)->GetInstanceID(); }

public:
    GameObject* box = nullptr;
    GameObject* trigger = nullptr;
    GameObject* ball = nullptr;
    Rigidbody* body = nullptr;
};

TEST_F(QueryScene, RaycastCases)
{
    const PhysicsQuery& q = Manager().GetPhysicsQuery();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Vector3f origin;
        float distance;
        int32_t mask;
        QueryTriggerInteraction triggers;
        bool globalHitsTriggers;
        GameObject* QueryScene::*expected; // null member: no hit
        float expectedDistance;
    };
    const Case kCases[] = {
        {"nearest", Vector3f(0, 0, 0), 100, -1, kQueryTriggerUseGlobal, true, &QueryScene::box, 1.5f},
        {"infinite distance", Vector3f(0, 0, 0), inf, -1, kQueryTriggerUseGlobal, true, &QueryScene::box, 1.5f},
        {"too short", Vector3f(0, 0, 0), 1.0f, -1, kQueryTriggerUseGlobal, true, nullptr, 0},
        // a ray starting inside the box goes on to the next collider
        {"from inside", Vector3f(0, 0, 2), 100, -1, kQueryTriggerCollide, true, &QueryScene::trigger, 2.5f},
        {"trigger ignored", Vector3f(0, 0, 3), 100, -1, kQueryTriggerIgnore, true, &QueryScene::ball, 4.5f},
        {"trigger by setting", Vector3f(0, 0, 3), 100, -1, kQueryTriggerUseGlobal, true, &QueryScene::trigger, 1.5f},
        {"no trigger by setting", Vector3f(0, 0, 3), 100, -1, kQueryTriggerUseGlobal, false, &QueryScene::ball, 4.5f},
        {"layer masked out", Vector3f(0, 0, 0), 100, static_cast<int32_t>(0xFFFFFFFBu), kQueryTriggerIgnore, true,
         &QueryScene::ball, 7.5f},
        {"zero distance", Vector3f(0, 0, 0), 0.0f, -1, kQueryTriggerUseGlobal, true, nullptr, 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Manager().SetQueriesHitTriggers(c.globalHitsTriggers);
        box->SetLayer(c.mask == -1 ? 0 : 2);
        RaycastHit hit;
        hit.distance = -1.0f;
        const Ray ray{c.origin, Vector3f(0, 0, 1)};
        const bool found = q.Raycast(ray, c.distance, hit, c.mask, c.triggers);
        EXPECT_EQ(q.RaycastTest(ray, c.distance, c.mask, c.triggers), found);
        if (c.expected == nullptr)
        {
            EXPECT_FALSE(found);
            EXPECT_EQ(hit.distance, -1.0f) << "untouched";
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.collider, Id(this->*c.expected));
        EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-3f);
        EXPECT_EQ(hit.faceID, 0xFFFFFFFFu);
    }
}

TEST_F(QueryScene, BodiesThatDetectNoCollisionsAreInvisible)
{
    body->SetDetectCollisions(false);
    RaycastHit hit;
    EXPECT_FALSE(Manager().GetPhysicsQuery().Raycast({Vector3f(0, 0, 6), Vector3f(0, 0, 1)}, 100, hit, -1,
                                                     kQueryTriggerIgnore));
}

TEST_F(QueryScene, RaycastAllReportsEveryCollider)
{
    const dynamic_array<RaycastHit> hits =
        Manager().GetPhysicsQuery().RaycastAll({Vector3f(0, 0, -1), Vector3f(0, 0, 1)}, 100, -1, kQueryTriggerCollide);
    ASSERT_EQ(hits.size(), 3u);
    std::vector<int32_t> ids;
    for (const RaycastHit& h : hits)
        ids.push_back(h.collider);
    for (GameObject* go : {box, trigger, ball})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), Id(go)), 1);
}

TEST_F(QueryScene, CapsuleCasts)
{
    const PhysicsQuery& q = Manager().GetPhysicsQuery();
    RaycastHit hit;
    // Coinciding points: a sphere cast.
    ASSERT_TRUE(q.CapsuleCast(Vector3f(0, 0, -2), Vector3f(0, 0, -2), 0.25f, Vector3f(0, 0, 1), 100, hit, -1,
                              kQueryTriggerIgnore));
    EXPECT_EQ(hit.collider, Id(box));
    EXPECT_NEAR(hit.distance, 3.5f - 0.25f, 0.01f);
    EXPECT_EQ(hit.uv.x, 0.0f);
    // A capsule lying across the path, swept down onto the box top.
    ASSERT_TRUE(q.CapsuleCast(Vector3f(-1, 3, 2), Vector3f(1, 3, 2), 0.2f, Vector3f(0, -1, 0), 10, hit, -1,
                              kQueryTriggerIgnore));
    EXPECT_NEAR(hit.distance, 3.0f - 0.5f - 0.2f, 0.01f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(q.CapsuleCast(Vector3f(-1, 3, 2), Vector3f(1, 3, 2), 0.2f, Vector3f(0, 1, 0), 10, hit, -1,
                               kQueryTriggerIgnore));
}

TEST_F(QueryScene, ClosestPoints)
{
    BoxCollider* collider = box->QueryComponent<BoxCollider>();
    struct Case
    {
        Vector3f point;
        Vector3f expected;
    };
    const Case kCases[] = {
        {Vector3f(0, 0, 2.2f), Vector3f(0, 0, 2.2f)}, // inside: itself
        {Vector3f(3, 0, 2), Vector3f(0.5f, 0, 2)},
        {Vector3f(3, 3, 2), Vector3f(0.5f, 0.5f, 2)},
    };
    for (const Case& c : kCases)
    {
        const Vector3f p = collider->ClosestPoint(c.point);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
    }
}

TEST_F(QueryScene, RaycastInterfaceFindsTheBodyGameObject)
{
    IRaycast* raycast = ModuleInterfaces::GetRaycast();
    ASSERT_NE(raycast, nullptr);
    // A child collider of the ball's body: the hit leads to the body's object.
    GameObject* child = Make("Child", Vector3f(0, 0, 9.5f), ball);
    Add<BoxCollider>(*child);
    RaycastHit hit;
    ASSERT_TRUE(raycast->Raycast({Vector3f(0, 0, 20), Vector3f(0, 0, -1)}, -1, kQueryTriggerIgnore, hit, 100));
    EXPECT_EQ(hit.collider, child->QueryComponent<BoxCollider>()->GetInstanceID());
    EXPECT_EQ(raycast->GetHitGameObject(hit), ball);
    dynamic_array<RaycastHit> all(kMemTempAlloc);
    raycast->RaycastAll({Vector3f(0, 0, 20), Vector3f(0, 0, -1)}, -1, kQueryTriggerIgnore, all, 100);
    EXPECT_EQ(all.size(), 3u);
}
} // namespace
