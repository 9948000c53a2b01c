#include "platform/physicskit/PxPhysicsAPI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace pxkit;

namespace
{
class NullErrors : public PxErrorCallback
{
public:
    void reportError(PxErrorCode::Enum, const char*, const char*, int) override {}
};

class HeapAllocator : public PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override { return ::operator new(size); }
    void deallocate(void* p) override { ::operator delete(p); }
};

// A kit, a scene with gravity and a ground box whose top face is at y = 0.
struct World
{
    World()
    {
        foundation = PxCreateFoundation(allocator, errors);
        physics = PxCreatePhysics(*foundation);
        PxSceneDesc desc;
        desc.gravity = PxVec3(0, -9.81f, 0);
        scene = physics->createScene(desc);
        material = physics->createMaterial(0.6f, 0.6f, 0.0f);
        ground = physics->createRigidStatic(PxTransform(PxVec3(0, -1, 0)));
        groundShape = ground->createShape(PxBoxGeometry(50, 1, 50), *material);
        scene->addActor(*ground);
    }
    ~World()
    {
        for (PxRigidActor* a : actors)
            a->release();
        ground->release();
        scene->release();
        material->release();
        physics->release();
        foundation->release();
    }
    PxRigidDynamic* AddBody(const PxGeometry& g, const PxVec3& at)
    {
        PxRigidDynamic* body = physics->createRigidDynamic(PxTransform(at));
        body->createShape(g, *material);
        scene->addActor(*body);
        actors.push_back(body);
        return body;
    }
    void Step(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            scene->simulate(1.0f / 60.0f);
            scene->fetchResults(true);
        }
    }

    NullErrors errors;
    HeapAllocator allocator;
    PxFoundation* foundation;
    PxPhysics* physics;
    PxScene* scene;
    PxMaterial* material;
    PxRigidStatic* ground;
    PxShape* groundShape;
    std::vector<PxRigidActor*> actors;
};
} // namespace

TEST(PhysicsKit, BodyFallsUnderGravityAndRestsOnBox)
{
    World w;
    PxRigidDynamic* box = w.AddBody(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxVec3(0, 5, 0));
    w.Step(10);
    EXPECT_LT(box->getGlobalPose().p.y, 5.0f);
    EXPECT_LT(box->getLinearVelocity().y, -1.0f);
    w.Step(290);
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.5f, 0.05f);
    EXPECT_NEAR(box->getLinearVelocity().y, 0.0f, 0.05f);

    PxRigidDynamic* capsule = w.AddBody(PxCapsuleGeometry(0.25f, 1.0f), PxVec3(5, 3, 0));
    w.Step(300);
    EXPECT_NEAR(capsule->getGlobalPose().p.y, 0.25f, 0.05f);
}

TEST(PhysicsKit, StepRefusesZeroNegativeAndNaN)
{
    World w;
    PxRigidDynamic* body = w.AddBody(PxSphereGeometry(0.5f), PxVec3(0, 5, 0));
    for (float dt : {0.0f, -0.1f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        w.scene->simulate(dt);
    EXPECT_EQ(body->getGlobalPose().p.y, 5.0f);
}

TEST(PhysicsKit, ZeroInertiaComponentLocksThatAxis)
{
    World w;
    w.scene->setGravity(PxVec3(0, 0, 0));
    PxRigidDynamic* body = w.AddBody(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxVec3(0, 5, 0));
    body->setMassSpaceInertiaTensor(PxVec3(1, 0, 1));
    body->addTorque(PxVec3(1, 1, 1), PxForceMode::eIMPULSE);
    w.Step(1);
    const PxVec3 spin = body->getAngularVelocity();
    EXPECT_GT(spin.x, 0.5f);
    EXPECT_EQ(spin.y, 0.0f);
    EXPECT_GT(spin.z, 0.5f);
}

TEST(PhysicsKit, MaterialCombineModesUseTheHigherMode)
{
    struct Case
    {
        PxCombineMode::Enum a, b;
        float expected;
    };
    const Case cases[] = {
        {PxCombineMode::eAVERAGE, PxCombineMode::eAVERAGE, 0.5f},
        {PxCombineMode::eAVERAGE, PxCombineMode::eMIN, 0.2f},
        {PxCombineMode::eMULTIPLY, PxCombineMode::eMIN, 0.16f},
        {PxCombineMode::eMULTIPLY, PxCombineMode::eMAX, 0.8f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PxCombine(c.a, c.b, 0.2f, 0.8f), c.expected) << c.a << " " << c.b;
}

TEST(PhysicsKit, BouncyMaterialMakesBodyRebound)
{
    World w;
    PxMaterial* bouncy = w.physics->createMaterial(0.5f, 0.5f, 1.0f);
    bouncy->setRestitutionCombineMode(PxCombineMode::eMAX);
    PxRigidDynamic* ball = w.physics->createRigidDynamic(PxTransform(PxVec3(0, 2, 0)));
    ball->createShape(PxSphereGeometry(0.5f), *bouncy);
    w.scene->addActor(*ball);
    w.actors.push_back(ball);
    bool rebounded = false;
    for (int i = 0; i < 120 && !rebounded; ++i)
    {
        w.Step(1);
        rebounded = ball->getLinearVelocity().y > 2.0f;
    }
    EXPECT_TRUE(rebounded);
    ball->release();
    w.actors.clear();
    bouncy->release();
}

TEST(PhysicsKit, RaycastTable)
{
    World w;
    PxRigidDynamic* box = w.AddBody(PxBoxGeometry(1, 1, 1), PxVec3(0, 10, 0));
    box->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        PxVec3 origin, dir;
        float distance;
        bool hit;
        float hitDistance;
        PxVec3 normal;
    };
    const Case cases[] = {
        {"down onto the ground", {5, 3, 0}, {0, -1, 0}, 10, true, 3, {0, 1, 0}},
        {"sideways into the box", {-5, 10, 0}, {1, 0, 0}, 10, true, 4, {-1, 0, 0}},
        {"up into the box", {0, 2, 0}, {0, 1, 0}, 100, true, 7, {0, -1, 0}},
        {"too short", {5, 3, 0}, {0, -1, 0}, 2.5f, false, 0, {}},
        {"zero length", {5, 3, 0}, {0, -1, 0}, 0, false, 0, {}},
        {"negative length", {5, 3, 0}, {0, -1, 0}, -10, false, 0, {}},
        {"NaN length", {5, 3, 0}, {0, -1, 0}, nan, false, 0, {}},
        {"infinite length", {5, 3, 0}, {0, -1, 0}, inf, false, 0, {}},
        {"NaN origin", {nan, 3, 0}, {0, -1, 0}, 10, false, 0, {}},
        {"NaN direction", {5, 3, 0}, {0, nan, 0}, 10, false, 0, {}},
        {"zero direction", {5, 3, 0}, {0, 0, 0}, 10, false, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PxRaycastBuffer hit;
        EXPECT_EQ(w.scene->raycast(c.origin, c.dir, c.distance, hit), c.hit);
        EXPECT_EQ(hit.hasBlock, c.hit);
        if (!c.hit)
            continue;
        EXPECT_NEAR(hit.block.distance, c.hitDistance, 1e-3f);
        EXPECT_NEAR(hit.block.normal.x, c.normal.x, 1e-3f);
        EXPECT_NEAR(hit.block.normal.y, c.normal.y, 1e-3f);
        EXPECT_NEAR(hit.block.normal.z, c.normal.z, 1e-3f);
        EXPECT_NEAR(hit.block.position.y, c.origin.y + c.dir.y * c.hitDistance, 1e-3f);
    }
}

TEST(PhysicsKit, RaycastFiltersByActorKindShapeFlagAndWord)
{
    World w;
    PxRigidDynamic* box = w.AddBody(PxBoxGeometry(1, 1, 1), PxVec3(0, 5, 0));
    box->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    PxShape* boxShape;
    box->getShapes(&boxShape, 1);
    boxShape->setQueryFilterData(PxFilterData(4, 0, 0, 0));
    w.groundShape->setQueryFilterData(PxFilterData(1, 0, 0, 0));

    const PxVec3 origin(0, 10, 0), down(0, -1, 0);
    PxRaycastBuffer hit;
    ASSERT_TRUE(w.scene->raycast(origin, down, 20, hit));
    EXPECT_EQ(hit.block.shape, boxShape);
    EXPECT_EQ(hit.block.actor, box);

    ASSERT_TRUE(w.scene->raycast(origin, down, 20, hit, PxQueryFilterData(PxFilterData(), PxQueryFlag::eSTATIC)));
    EXPECT_EQ(hit.block.actor, w.ground);
    ASSERT_TRUE(w.scene->raycast(origin, down, 20, hit, PxQueryFilterData(PxFilterData(1, 0, 0, 0), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC)));
    EXPECT_EQ(hit.block.actor, w.ground);

    boxShape->setFlag(PxShapeFlag::eSCENE_QUERY_SHAPE, false);
    ASSERT_TRUE(w.scene->raycast(origin, down, 20, hit));
    EXPECT_EQ(hit.block.actor, w.ground);
    EXPECT_FALSE(w.scene->raycast(origin, down, 20, hit, PxQueryFilterData(PxFilterData(), PxQueryFlag::eDYNAMIC)));
}

TEST(PhysicsKit, KinematicTargetMovesBodyAndClearingTheFlagLetsItFall)
{
    World w;
    PxRigidDynamic* mover = w.AddBody(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxVec3(0, 0.5f, 0));
    mover->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    mover->setKinematicTarget(PxTransform(PxVec3(1, 0.5f, 0)));
    w.Step(1);
    EXPECT_FLOAT_EQ(mover->getGlobalPose().p.x, 1.0f);
    w.Step(10);
    EXPECT_FLOAT_EQ(mover->getGlobalPose().p.x, 1.0f);

    mover->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, false);
    mover->setGlobalPose(PxTransform(PxVec3(1, 3, 0)));
    w.Step(60);
    EXPECT_LT(mover->getGlobalPose().p.y, 1.0f);
}

namespace
{
std::vector<PxTransform> RunPile()
{
    World w;
    std::vector<PxRigidDynamic*> bodies;
    for (int i = 0; i < 60; ++i)
    {
        const PxVec3 at(float(i % 4) * 0.7f, 1.0f + float(i) * 0.6f, float(i % 3) * 0.45f);
        if (i % 3 == 0)
            bodies.push_back(w.AddBody(PxSphereGeometry(0.3f), at));
        else if (i % 3 == 1)
            bodies.push_back(w.AddBody(PxBoxGeometry(0.3f, 0.2f, 0.25f), at));
        else
            bodies.push_back(w.AddBody(PxCapsuleGeometry(0.2f, 0.3f), at));
    }
    w.Step(200);
    std::vector<PxTransform> poses;
    for (PxRigidDynamic* b : bodies)
        poses.push_back(b->getGlobalPose());
    return poses;
}
} // namespace

TEST(PhysicsKit, TwoIdenticalRunsGiveBitIdenticalPoses)
{
    const std::vector<PxTransform> a = RunPile();
    const std::vector<PxTransform> b = RunPile();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(std::memcmp(&a[i].p, &b[i].p, sizeof(PxVec3)), 0) << i;
        EXPECT_EQ(std::memcmp(&a[i].q, &b[i].q, sizeof(PxQuat)), 0) << i;
    }
    // The pile did move and collide.
    EXPECT_LT(a.back().p.y, 10.0f);
}
