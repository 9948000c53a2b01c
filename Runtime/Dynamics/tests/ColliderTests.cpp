#include <cmath>

#include "Runtime/Dynamics/tests/PhysicsTestFixture.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Logging/LogCapture.h"
#include "platform/physicskit/PxPhysicsAPI.h"

using namespace pxkit;

namespace
{
using ColliderTest = PhysicsTest;

void ExpectVector(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(ColliderTest, FilterWordsAndShapeFlags)
{
    GameObject* floor = Floor();
    floor->SetLayer(5);
    GameObject* stay = Make("Stay", Vector3f(0, 5, 0));
    stay->SetLayer(3);
    Add<PhysicsProbe>(*stay)->Implement({&kCollisionStay});
    BoxCollider* stayBox = Add<BoxCollider>(*stay);
    GameObject* enter = Make("Enter", Vector3f(5, 5, 0));
    Add<PhysicsProbe>(*enter)->Implement({&kCollisionEnter});
    BoxCollider* enterBox = Add<BoxCollider>(*enter);
    Rigidbody* body = Add<Rigidbody>(*enter);
    GameObject* trigger = Make("Trigger", Vector3f(-5, 5, 0));
    SphereCollider* triggerSphere = Add<SphereCollider>(*trigger);
    triggerSphere->SetIsTrigger(true);

    struct Case
    {
        const char* name;
        Collider* collider;
        uint32_t word0, word2;
        uint8_t flags;
    };
    const uint8_t solid = PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eVISUALIZATION;
    const Case kCases[] = {
        {"static with OnCollisionStay", stayBox, 3 | 0x21C00, 1, solid},
        {"on a body with OnCollisionEnter", enterBox, 0x21400, 2, solid},
        {"static trigger", triggerSphere, 0, 1,
         PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eVISUALIZATION},
        {"plain floor", floor->QueryComponent<BoxCollider>(), 5, 1, solid},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        PxShape* shape = c.collider->GetShape();
        ASSERT_NE(shape, nullptr);
        const PxFilterData sim = shape->getSimulationFilterData();
        const PxFilterData query = shape->getQueryFilterData();
        EXPECT_EQ(sim.word0, c.word0);
        EXPECT_EQ(sim.word2, c.word2);
        EXPECT_EQ(query.word2, 0u);
        EXPECT_EQ(Collider::FromFilterWords(sim.word1, sim.word3), c.collider);
        EXPECT_EQ(Collider::FromFilterWords(query.word1, query.word3), c.collider);
        EXPECT_EQ(shape->getFlags(), c.flags);
    }

    // Detection modes and the detect-collisions switch rewrite word 2.
    body->SetCollisionDetectionMode(2);
    EXPECT_EQ(enterBox->GetShape()->getSimulationFilterData().word2, 2u | 0xCu);
    body->SetCollisionDetectionMode(1);
    EXPECT_EQ(enterBox->GetShape()->getSimulationFilterData().word2, 2u | 0x4u);
    body->SetDetectCollisions(false);
    EXPECT_EQ(enterBox->GetShape()->getSimulationFilterData().word2, 2u | 0x4u | 0x10u);

    // A new layer rewrites bits 0-7 of word 0 and nothing else.
    stay->SetLayer(7);
    EXPECT_EQ(stayBox->GetShape()->getSimulationFilterData().word0, 7u | 0x21C00);
    EXPECT_EQ(stayBox->GetShape()->getQueryFilterData().word0, 7u | 0x21C00);
}

TEST_F(ColliderTest, ShapeMovesBetweenBodiesAndItsOwnStaticActor)
{
    GameObject* parent = Make("Parent", Vector3f(1, 2, 3));
    Rigidbody* body = Add<Rigidbody>(*parent);
    GameObject* child = Make("Child", Vector3f(1, 2, 5), parent);
    BoxCollider* box = Add<BoxCollider>(*child);
    ASSERT_EQ(box->GetAttachedRigidbody(), body);
    const PxTransform local = box->GetShape()->getLocalPose();
    EXPECT_NEAR(local.p.z, 2.0f, 1e-5f);

    DestroyObjectImmediate(body);
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetShape()->getActor()->getType(), PxActorType::eRIGID_STATIC);
    EXPECT_NEAR(box->GetShape()->getActor()->getGlobalPose().p.z, 5.0f, 1e-5f);

    // A body on an inactive game object is passed over.
    GameObject* inactive = Make("Inactive", Vector3f::zero);
    Add<Rigidbody>(*inactive);
    inactive->SetActive(false);
    GameObject* under = Make("Under", Vector3f::zero, inactive);
    under->QueryTransform()->ChangeParent(nullptr, Transform::kLocalPositionStays);
    EXPECT_EQ(box->FindNewAttachedRigidbody(nullptr), nullptr);

    box->SetEnabled(false);
    EXPECT_EQ(box->GetShape(), nullptr);
    box->SetEnabled(true);
    EXPECT_NE(box->GetShape(), nullptr);
}

TEST_F(ColliderTest, PrimitiveSizesFollowTheScale)
{
    struct Case
    {
        const char* name;
        Vector3f scale;
        int kind; // 0 box, 1 sphere, 2 capsule
        int direction;
        Vector3f expected; // box half extents; sphere (r); capsule (r, half height)
    };
    const Case kCases[] = {
        {"box (2,4,6)", Vector3f(1, 0.5f, 2), 0, 1, Vector3f(1, 1, 6)},
        {"sphere", Vector3f(1, 3, 2), 1, 1, Vector3f(1.5f, 0, 0)},
        // radius 0.5 * 2 = 1, length max(1, 1e-5) - 2 = -1 raised to 1e-5
        {"capsule becomes a sphere", Vector3f(2, 1, 1), 2, 1, Vector3f(1, 0.5e-5f, 0)},
        {"capsule along z", Vector3f(1, 1, 4), 2, 2, Vector3f(0.5f, 1.5f, 0)},
        // a direction outside 0-2 means x
        {"capsule direction 7", Vector3f(4, 1, 1), 2, 7, Vector3f(0.5f, 1.5f, 0)},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        GameObject* go = Make("Shape");
        go->QueryTransform()->SetLocalScale(c.scale);
        if (c.kind == 0)
        {
            BoxCollider* box = Add<BoxCollider>(*go);
            box->SetSize(Vector3f(2, 4, 6));
            PxBoxGeometry g;
            ASSERT_TRUE(box->GetShape()->getBoxGeometry(g));
            ExpectVector(Vector3f(g.halfExtents.x, g.halfExtents.y, g.halfExtents.z), c.expected);
        }
        else if (c.kind == 1)
        {
            PxSphereGeometry g;
            ASSERT_TRUE(Add<SphereCollider>(*go)->GetShape()->getSphereGeometry(g));
            EXPECT_NEAR(g.radius, c.expected.x, 1e-5f);
        }
        else
        {
            CapsuleCollider* capsule = Add<CapsuleCollider>(*go);
            capsule->SetDirection(c.direction);
            capsule->SetHeight(capsule->GetHeight()); // recompute under the new direction
            PxCapsuleGeometry g;
            ASSERT_TRUE(capsule->GetShape()->getCapsuleGeometry(g));
            EXPECT_NEAR(g.radius, c.expected.x, 1e-5f);
            EXPECT_NEAR(g.halfHeight, c.expected.y, 1e-5f);
        }
        TearDown();
    }
}

TEST_F(ColliderTest, NegativeBoxScaleIsForcedPositiveAndWarnedAtTheNextStep)
{
    GameObject* go = Make("Box");
    BoxCollider* box = Add<BoxCollider>(*go);
    go->QueryTransform()->SetLocalScale(Vector3f(-1, 1, 1));
    LogCapture log;
    Step(1);
    PxBoxGeometry g;
    ASSERT_TRUE(box->GetShape()->getBoxGeometry(g));
    EXPECT_FLOAT_EQ(g.halfExtents.x, 0.5f);
    Step(1);
    size_t warnings = 0;
    for (const LogCapture::Record& r : log.Records())
        if (r.message.rfind("BoxColliders does not support negative scale or size.", 0) == 0)
            ++warnings;
    EXPECT_EQ(warnings, 1u);
}

TEST_F(ColliderTest, ShapeInfoOfThePrimitives)
{
    IPhysics* physics = ModuleInterfaces::GetPhysics();
    ASSERT_NE(physics, nullptr);
    GameObject* s = Make("Sphere");
    s->QueryTransform()->SetLocalScale(Vector3f(1, 3, -2));
    ColliderShapeInfo info;
    ASSERT_TRUE(physics->GetColliderShapeInfo(Add<SphereCollider>(*s), info));
    EXPECT_EQ(info.kind, 2);
    ExpectVector(info.size, Vector3f(3, 3, 3));

    GameObject* c = Make("Capsule");
    CapsuleCollider* capsule = Add<CapsuleCollider>(*c);
    capsule->SetDirection(0);
    capsule->SetHeight(2);
    ASSERT_TRUE(physics->GetColliderShapeInfo(capsule, info));
    EXPECT_EQ(info.kind, 3);
    ExpectVector(info.size, Vector3f(1, 2, 1));
    // Local y is the capsule's axis: y maps onto x.
    ExpectVector(RotateVectorByQuat(info.rotation, Vector3f(0, 1, 0)), Vector3f(1, 0, 0));

    EXPECT_FALSE(physics->GetColliderShapeInfo(nullptr, info));
    EXPECT_EQ(physics->CreateMeshFromCookedData(false, nullptr, 64), nullptr);

    // Primitive creation sets the capsule height through the interface.
    physics->SetCapsuleColliderHeight(*capsule, 3.0f);
    EXPECT_EQ(capsule->GetHeight(), 3.0f);
}

TEST_F(ColliderTest, MovedStaticColliderFollowsItsTransform)
{
    GameObject* go = Make("Wall", Vector3f(0, 0, 0));
    SphereCollider* sphere = Add<SphereCollider>(*go);
    sphere->SetCenter(Vector3f(0, 1, 0));
    go->QueryTransform()->SetWorldPosition(Vector3f(4, 0, 0));
    Manager().SyncTransforms();
    const PxTransform pose = sphere->GetShape()->getActor()->getGlobalPose();
    ExpectVector(Vector3f(pose.p.x, pose.p.y, pose.p.z), Vector3f(4, 1, 0));
    const ColliderBounds bounds = sphere->GetBounds();
    ExpectVector(bounds.center, Vector3f(4, 1, 0));
    ExpectVector(bounds.extent, Vector3f(0.5f, 0.5f, 0.5f));
}
} // namespace

namespace
{
TEST_F(ColliderTest, CollidersInChildrenLeaveDisabledOnesOutUnlessAsked)
{
    IPhysics* physics = ModuleInterfaces::GetPhysics();
    GameObject* root = Make("Root");
    Add<BoxCollider>(*root);
    GameObject* child = Make("Child", Vector3f::zero, root);
    Add<SphereCollider>(*child)->SetEnabled(false);
    Add<CapsuleCollider>(*Make("Grandchild", Vector3f::zero, child));
    struct Case
    {
        bool includeDisabled;
        size_t count;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 3}})
    {
        dynamic_array<Collider*> found(kMemTempAlloc);
        physics->GetCollidersInChildren(*root, false, c.includeDisabled, found);
        EXPECT_EQ(found.size(), c.count);
    }
}

TEST_F(ColliderTest, WithoutAutoSyncQueriesSeeTheLastPushedPoses)
{
    GameObject* go = Make("Box", Vector3f(0, 0, 0));
    Add<BoxCollider>(*go);
    go->QueryTransform()->SetWorldPosition(Vector3f(0, 0, 10));
    Manager().SetAutoSyncTransforms(false);
    ModuleInterfaces::GetPhysics()->AutoSyncTransforms();
    RaycastHit hit;
    const Ray down{Vector3f(0, 5, 0), Vector3f(0, -1, 0)};
    EXPECT_TRUE(Manager().GetPhysicsQuery().Raycast(down, 10, hit, -1, kQueryTriggerIgnore));
    Manager().SetAutoSyncTransforms(true);
    EXPECT_FALSE(Manager().GetPhysicsQuery().Raycast(down, 10, hit, -1, kQueryTriggerIgnore));
}

TEST_F(ColliderTest, VeryDeepBodiesShareTheLastDepthList)
{
    GameObject* parent = nullptr;
    for (int depth = 0; depth <= 70; ++depth)
        parent = Make("Link", Vector3f::zero, parent);
    Add<SphereCollider>(*parent);
    Rigidbody* body = Add<Rigidbody>(*parent);
    LogCapture log;
    body->RegisterBodyOrder();
    // Once per registration.
    EXPECT_EQ(log.Count("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"), 1u);
    EXPECT_EQ(body->GetDepth(), PhysicsManager::kMaxDepth - 1);
    Step(1); // written back from the last list
}
} // namespace
