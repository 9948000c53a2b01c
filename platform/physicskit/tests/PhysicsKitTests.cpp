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

TEST(PhysicsKit, RaysFindActorsAddedAndMissRemovedOnesBetweenQueries)
{
    World w;
    // A row added box after box, as a stadium's pieces are.
    std::vector<PxRigidStatic*> row;
    for (int i = 0; i < 40; ++i)
    {
        PxRigidStatic* box = w.physics->createRigidStatic(PxTransform(PxVec3(2.0f * i, 5, 0)));
        box->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *w.material);
        w.scene->addActor(*box);
        w.actors.push_back(box);
        row.push_back(box);
    }
    auto below = [&](float x) {
        PxRaycastBuffer hit;
        w.scene->raycast(PxVec3(x, 10, 0), PxVec3(0, -1, 0), 20, hit);
        return hit.hasBlock ? hit.block.actor : nullptr;
    };
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(below(2.0f * i), row[i]) << i;
    w.scene->removeActor(*row[7]);
    EXPECT_EQ(below(14), w.ground);
    EXPECT_EQ(below(16), row[8]);
    w.scene->addActor(*row[7]);
    PxRigidStatic* late = w.physics->createRigidStatic(PxTransform(PxVec3(-3, 5, 0)));
    late->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *w.material);
    w.scene->addActor(*late);
    w.actors.push_back(late);
    EXPECT_EQ(below(14), row[7]);
    EXPECT_EQ(below(-3), late);
    EXPECT_EQ(below(1), w.ground);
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

    ASSERT_TRUE(w.scene->raycast(origin, down, 20, hit, PxHitFlag::eDEFAULT, PxQueryFilterData(PxFilterData(), PxQueryFlag::eSTATIC)));
    EXPECT_EQ(hit.block.actor, w.ground);
    ASSERT_TRUE(w.scene->raycast(origin, down, 20, hit, PxHitFlag::eDEFAULT, PxQueryFilterData(PxFilterData(1, 0, 0, 0), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC)));
    EXPECT_EQ(hit.block.actor, w.ground);

    boxShape->setFlag(PxShapeFlag::eSCENE_QUERY_SHAPE, false);
    ASSERT_TRUE(w.scene->raycast(origin, down, 20, hit));
    EXPECT_EQ(hit.block.actor, w.ground);
    EXPECT_FALSE(w.scene->raycast(origin, down, 20, hit, PxHitFlag::eDEFAULT, PxQueryFilterData(PxFilterData(), PxQueryFlag::eDYNAMIC)));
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

namespace
{
struct Recorder : PxSimulationEventCallback
{
    struct Contact
    {
        PxShape* s0;
        PxShape* s1;
        PxPairFlags events;
        uint32_t points;
    };
    std::vector<Contact> contacts;
    std::vector<PxTriggerPair> triggers;
    void onConstraintBreak(PxConstraintInfo*, uint32_t) override {}
    void onWake(PxRigidActor**, uint32_t) override {}
    void onSleep(PxRigidActor**, uint32_t) override {}
    void onContact(const PxContactPairHeader&, const PxContactPair* pairs, uint32_t n) override
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            PxContactPairPoint points[16];
            contacts.push_back({pairs[i].shapes[0], pairs[i].shapes[1], pairs[i].events, pairs[i].extractContacts(points, 16)});
        }
    }
    void onTrigger(PxTriggerPair* pairs, uint32_t n) override { triggers.insert(triggers.end(), pairs, pairs + n); }
    void onAdvance() override {}
};

// Word 0 of both shapes ORed decides the reports; word 2 set suppresses.
PxFilterFlags TestShader(PxFilterObjectAttributes a0, PxFilterData d0, PxFilterObjectAttributes a1, PxFilterData d1,
                         PxPairFlags& flags)
{
    if ((d0.word2 | d1.word2) != 0)
        return PxFilterFlag::eSUPPRESS;
    flags = static_cast<PxPairFlags>(d0.word0 | d1.word0);
    flags |= PxFilterObjectIsTrigger(a0) || PxFilterObjectIsTrigger(a1) ? PxPairFlag::eTRIGGER_DEFAULT
                                                                        : PxPairFlag::eCONTACT_DEFAULT;
    return PxFilterFlag::eDEFAULT;
}

bool Has(const std::vector<Recorder::Contact>& c, PxShape* s, PxPairFlags event)
{
    for (const Recorder::Contact& r : c)
        if ((r.s0 == s || r.s1 == s) && r.events == event)
            return true;
    return false;
}
} // namespace

TEST(PhysicsKit, FilterShaderDecidesContactsTriggersAndTheirEvents)
{
    HeapAllocator allocator;
    NullErrors errors;
    PxFoundation* foundation = PxCreateFoundation(allocator, errors);
    PxPhysics* physics = PxCreatePhysics(*foundation);
    Recorder recorder;
    PxSceneDesc desc;
    desc.gravity = PxVec3(0, -9.81f, 0);
    desc.filterShader = TestShader;
    desc.simulationEventCallback = &recorder;
    PxScene* scene = physics->createScene(desc);
    PxMaterial* material = physics->createMaterial(0.6f, 0.6f, 0.0f);
    PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(0, -1, 0)));
    PxShape* groundShape = ground->createShape(PxBoxGeometry(50, 1, 50), *material);
    // A trigger volume around where the bodies fall, off to the side of the ground contact.
    PxShape* trigger = ground->createShape(PxBoxGeometry(1, 1, 1), *material, PxTransform(PxVec3(0, 4, 0)));
    trigger->setFlags(PxShapeFlag::eTRIGGER_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE);
    scene->addActor(*ground);

    const PxPairFlags wanted = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS |
                               PxPairFlag::eNOTIFY_TOUCH_LOST | PxPairFlag::eNOTIFY_CONTACT_POINTS;
    PxRigidDynamic* reported = physics->createRigidDynamic(PxTransform(PxVec3(0, 6, 0)));
    PxShape* reportedShape = reported->createShape(PxSphereGeometry(0.5f), *material);
    reportedShape->setSimulationFilterData(PxFilterData(wanted, 0, 0, 0));
    PxRigidDynamic* suppressed = physics->createRigidDynamic(PxTransform(PxVec3(5, 1, 0)));
    PxShape* suppressedShape = suppressed->createShape(PxSphereGeometry(0.5f), *material);
    suppressedShape->setSimulationFilterData(PxFilterData(wanted, 0, 1, 0));
    scene->addActor(*reported);
    scene->addActor(*suppressed);

    bool entered = false, left = false, found = false, persisted = false;
    for (int i = 0; i < 120; ++i)
    {
        recorder.contacts.clear();
        recorder.triggers.clear();
        scene->simulate(1.0f / 60.0f);
        scene->fetchResults(true);
        for (const PxTriggerPair& t : recorder.triggers)
        {
            EXPECT_EQ(t.triggerShape, trigger);
            EXPECT_EQ(t.otherShape, reportedShape);
            (t.status == PxPairFlag::eNOTIFY_TOUCH_FOUND ? entered : left) = true;
        }
        found |= Has(recorder.contacts, reportedShape, PxPairFlag::eNOTIFY_TOUCH_FOUND);
        persisted |= Has(recorder.contacts, reportedShape, PxPairFlag::eNOTIFY_TOUCH_PERSISTS);
        for (const Recorder::Contact& c : recorder.contacts)
        {
            EXPECT_NE(c.s0, suppressedShape);
            EXPECT_NE(c.s1, suppressedShape);
            EXPECT_TRUE(c.s0 == groundShape || c.s1 == groundShape);
            EXPECT_GT(c.points, 0u);
        }
    }
    EXPECT_TRUE(entered && left) << "the sphere falls through the trigger";
    EXPECT_TRUE(found && persisted);
    // Suppressed pairs do not collide: that sphere fell through the ground.
    EXPECT_LT(suppressed->getGlobalPose().p.y, -1.0f);
    EXPECT_NEAR(reported->getGlobalPose().p.y, 0.5f, 0.05f);

    // A lost touch is reported when the body leaves, not when its shape goes.
    reported->setGlobalPose(PxTransform(PxVec3(0, 20, 0)));
    int stepsToLost = 0;
    for (bool lost = false; !lost && stepsToLost < 10; ++stepsToLost)
    {
        recorder.contacts.clear();
        scene->simulate(1.0f / 60.0f);
        scene->fetchResults(true);
        lost = Has(recorder.contacts, reportedShape, PxPairFlag::eNOTIFY_TOUCH_LOST);
    }
    EXPECT_EQ(stepsToLost, 1);

    reported->release();
    suppressed->release();
    ground->release();
    scene->release();
    material->release();
    physics->release();
    foundation->release();
}

TEST(PhysicsKit, SweepsMultiHitRaysOverlapsAndPointDistance)
{
    World w;
    PxRigidDynamic* near = w.AddBody(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxVec3(0, 0.5f, 3));
    PxRigidDynamic* far = w.AddBody(PxSphereGeometry(0.5f), PxVec3(0, 0.5f, 6));
    near->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    far->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);

    // Every shape a touch: the callback gets both, nearest first.
    struct Touches : PxRaycastCallback
    {
        PxRaycastHit buffer[1];
        std::vector<PxRigidActor*> actors;
        Touches() : PxRaycastCallback(buffer, 1) {}
        bool processTouches(const PxRaycastHit* hits, uint32_t n) override
        {
            for (uint32_t i = 0; i < n; ++i)
                actors.push_back(hits[i].actor);
            return true;
        }
    } touches;
    const PxQueryFilterData dynamicTouches(PxFilterData(), PxQueryFlag::eDYNAMIC | PxQueryFlag::eNO_BLOCK);
    ASSERT_TRUE(w.scene->raycast(PxVec3(0, 0.5f, 0), PxVec3(0, 0, 1), 10, touches, PxHitFlag::eDEFAULT, dynamicTouches));
    ASSERT_EQ(touches.actors.size(), 2u);
    EXPECT_EQ(touches.actors[0], near);
    EXPECT_EQ(touches.actors[1], far);

    // A capsule along z, swept up the z axis, stops at the box face.
    PxSweepBuffer sweep;
    const PxTransform along(PxVec3(0, 0.5f, 0), PxQuat(0, 0.70710677f, 0, 0.70710677f));
    ASSERT_TRUE(w.scene->sweep(PxCapsuleGeometry(0.25f, 0.5f), along, PxVec3(0, 0, 1), 10, sweep, PxHitFlag::eDEFAULT,
                               PxQueryFilterData(PxFilterData(), PxQueryFlag::eDYNAMIC)));
    EXPECT_EQ(sweep.block.actor, near);
    EXPECT_NEAR(sweep.block.distance, 2.5f - 0.75f, 0.02f);

    PxOverlapHit overlapBuffer[4];
    PxOverlapBuffer overlaps(overlapBuffer, 4);
    EXPECT_TRUE(w.scene->overlap(PxSphereGeometry(0.2f), PxTransform(PxVec3(0, 0.5f, 6.4f)), overlaps,
                                 PxQueryFilterData(PxFilterData(), PxQueryFlag::eDYNAMIC | PxQueryFlag::eNO_BLOCK)));
    ASSERT_EQ(overlaps.getNbTouches(), 1u);
    EXPECT_EQ(overlaps.getTouch(0).actor, far);

    struct Case
    {
        PxVec3 point;
        float distance2;
        PxVec3 closest;
    };
    const Case kBox[] = {
        {PxVec3(0, 0, 0), 0.0f, PxVec3(0, 0, 0)},      // inside
        {PxVec3(3, 0, 0), 4.0f, PxVec3(1, 0, 0)},      // off a face
        {PxVec3(2, 2, 0), 2.0f, PxVec3(1, 1, 0)},      // off an edge
    };
    for (const Case& c : kBox)
    {
        PxVec3 closest;
        EXPECT_FLOAT_EQ(PxGeometryQuery::pointDistance(c.point, PxBoxGeometry(1, 1, 1), PxTransform(), &closest), c.distance2);
        EXPECT_NEAR(closest.x, c.closest.x, 1e-6f);
        EXPECT_NEAR(closest.y, c.closest.y, 1e-6f);
    }
    PxVec3 closest;
    EXPECT_FLOAT_EQ(PxGeometryQuery::pointDistance(PxVec3(0, 3, 0), PxCapsuleGeometry(0.5f, 1), PxTransform(), &closest), 6.25f);
}

TEST(PhysicsKit, CentreOfMassOffsetKeepsTheActorPoseAndTurnsAboutTheCentre)
{
    World w;
    PxRigidDynamic* body = w.AddBody(PxBoxGeometry(0.5f, 0.5f, 0.5f), PxVec3(0, 10, 0));
    body->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    PxTransform cmass;
    cmass.p = PxVec3(1, 0, 0);
    body->setCMassLocalPose(cmass);
    EXPECT_FLOAT_EQ(body->getGlobalPose().p.x, 0.0f);
    EXPECT_FLOAT_EQ(body->getGlobalPose().p.y, 10.0f);
    body->setAngularVelocity(PxVec3(0, 3.14159265f, 0));
    w.Step(60); // half a turn about the centre at x = 1
    EXPECT_NEAR(body->getGlobalPose().p.x, 2.0f, 0.05f);
    EXPECT_NEAR(body->getGlobalPose().p.y, 10.0f, 1e-4f) << "no gravity";
}

namespace
{
struct Bytes : PxOutputStream, PxInputStream
{
    std::vector<uint8_t> data;
    size_t at = 0;
    uint32_t write(const void* p, uint32_t n) override
    {
        data.insert(data.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return n;
    }
    uint32_t read(void* p, uint32_t n) override
    {
        const size_t count = std::min<size_t>(n, data.size() - at);
        std::memcpy(p, data.data() + at, count);
        at += count;
        return static_cast<uint32_t>(count);
    }
};

// A 20 x 20 floor of two triangles at y = 0, facing up.
const PxVec3 kFloor[] = {PxVec3(-10, 0, -10), PxVec3(10, 0, -10), PxVec3(10, 0, 10), PxVec3(-10, 0, 10)};
const uint32_t kFloorTriangles[] = {0, 2, 1, 0, 3, 2};
} // namespace

TEST(PhysicsKit, CookedMeshesRoundTripAndMalformedBytesAreRefused)
{
    World w;
    PxCooking* cooking = PxCreateCooking(*w.foundation);
    PxMeshDesc desc;
    desc.points = kFloor;
    desc.pointCount = 4;
    desc.triangles = kFloorTriangles;
    desc.triangleCount = 2;
    Bytes cooked;
    ASSERT_TRUE(cooking->cookTriangleMesh(desc, cooked));
    PxTriangleMesh* mesh = w.physics->createTriangleMesh(cooked);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbTriangles(), 2u);
    EXPECT_EQ(mesh->getTrianglesRemap()[1], 1u);
    mesh->release();

    struct Case
    {
        const char* name;
        size_t offset; // byte to change, or the length to cut to when cut is set
        uint8_t value;
        bool cut;
    };
    const size_t indexBytes = 4 + 16 + 4 * 12;
    const Case kCases[] = {
        {"empty", 0, 0, true},
        {"bad magic", 0, 'X', false},
        {"other version", 4, 9, false},
        {"convex kind", 8, 1, false},
        {"huge vertex count", 15, 0x7F, false},
        {"truncated triangles", cooked.data.size() - 5, 0, true},
        {"index past the vertices", indexBytes, 4, false},
        {"NaN vertex", 20 + 3, 0xFF, false},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Bytes bad;
        bad.data = cooked.data;
        if (c.cut)
            bad.data.resize(c.offset);
        else
        {
            bad.data[c.offset] = c.value;
            if (std::string(c.name) == "NaN vertex")
                bad.data[c.offset - 1] = 0xC0;
        }
        EXPECT_EQ(w.physics->createTriangleMesh(bad), nullptr);
    }

    // Cooking refuses what the reader would.
    const uint32_t outOfRange[] = {0, 1, 9};
    desc.triangles = outOfRange;
    desc.triangleCount = 1;
    Bytes refused;
    EXPECT_FALSE(cooking->cookTriangleMesh(desc, refused));
    cooking->release();
}

TEST(PhysicsKit, CookingSettingsShapeTheCookedMesh)
{
    World w;
    PxCooking* cooking = PxCreateCooking(*w.foundation);
    // Triangle 1 repeats an index: cleaning drops it, the remap keeps the source order.
    const uint32_t triangles[] = {0, 2, 1, 0, 0, 3, 0, 3, 2};
    PxMeshDesc desc;
    desc.points = kFloor;
    desc.pointCount = 4;
    desc.triangles = triangles;
    desc.triangleCount = 3;
    desc.flags = PxMeshFlag::eFLIPNORMALS;
    PxCookingParams params = cooking->getParams();
    params.targetPlatform = 2; // big-endian words, read back on this machine
    cooking->setParams(params);
    Bytes cooked;
    ASSERT_TRUE(cooking->cookTriangleMesh(desc, cooked));
    EXPECT_EQ(cooked.data[7], 1u); // the version word's low byte comes last
    PxTriangleMesh* mesh = w.physics->createTriangleMesh(cooked);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getNbTriangles(), 2u);
    const uint32_t* t = mesh->getTriangles();
    EXPECT_EQ(std::vector<uint32_t>(t, t + 6), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh->getTrianglesRemap()[1], 2u);
    mesh->release();

    params.meshPreprocessParams = PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH;
    cooking->setParams(params);
    mesh = cooking->createTriangleMesh(desc);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbTriangles(), 3u);
    mesh->release();

    // Hulls: the eight corners of a cube plus its centre.
    std::vector<PxVec3> cube;
    for (int i = 0; i < 8; ++i)
        cube.emplace_back(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    cube.emplace_back(0.0f, 0.0f, 0.0f);
    PxMeshDesc hull;
    hull.points = cube.data();
    hull.pointCount = 9;
    hull.flags = PxConvexFlag::eCOMPUTE_CONVEX | PxConvexFlag::eINFLATE_CONVEX;
    params.skinWidth = 0.5f;
    cooking->setParams(params);
    PxConvexMesh* convex = cooking->createConvexMesh(hull);
    ASSERT_NE(convex, nullptr);
    ASSERT_EQ(convex->getNbVertices(), 8u); // the centre is not on the hull
    const PxVec3 corner = convex->getVertices()[0];
    EXPECT_NEAR(std::sqrt(corner.x * corner.x + corner.y * corner.y + corner.z * corner.z), std::sqrt(3.0f) + 0.5f,
                1e-4f);
    convex->release();
    hull.vertexLimit = 7;
    EXPECT_EQ(cooking->createConvexMesh(hull), nullptr);
    hull.points = kFloor; // flat: no volume
    hull.pointCount = 4;
    hull.vertexLimit = 256;
    EXPECT_EQ(cooking->createConvexMesh(hull), nullptr);
    cooking->release();
}

TEST(PhysicsKit, MeshFloorCarriesBodiesAndAnswersRaysWithItsTriangles)
{
    World w;
    w.ground->release(); // only the mesh floor
    w.ground = w.physics->createRigidStatic(PxTransform(PxVec3(0, -5, 0)));
    w.scene->addActor(*w.ground);
    PxCooking* cooking = PxCreateCooking(*w.foundation);
    PxMeshDesc desc;
    desc.points = kFloor;
    desc.pointCount = 4;
    desc.triangles = kFloorTriangles;
    desc.triangleCount = 2;
    PxTriangleMesh* mesh = cooking->createTriangleMesh(desc);
    ASSERT_NE(mesh, nullptr);
    PxRigidStatic* floor = w.physics->createRigidStatic(PxTransform());
    floor->createShape(PxTriangleMeshGeometry(mesh, PxMeshScale(PxVec3(2, 1, 2))), *w.material);
    w.scene->addActor(*floor);
    // The shape holds its own reference: the creator's may go.
    mesh->release();
    EXPECT_EQ(mesh->getReferenceCount(), 1u);

    PxRigidDynamic* ball = w.AddBody(PxSphereGeometry(0.5f), PxVec3(15, 2, 0)); // on the scaled part
    w.Step(120);
    EXPECT_NEAR(ball->getGlobalPose().p.y, 0.5f, 0.05f);

    PxRaycastBuffer hit;
    ASSERT_TRUE(w.scene->raycast(PxVec3(-5, 3, 5), PxVec3(0, -1, 0), 10, hit));
    EXPECT_EQ(hit.block.actor, floor);
    EXPECT_NEAR(hit.block.distance, 3.0f, 1e-4f);
    EXPECT_LT(hit.block.faceIndex, 2u);
    // From below the floor's back faces are missed unless asked for.
    EXPECT_FALSE(w.scene->raycast(PxVec3(-5, -1, 5), PxVec3(0, 1, 0), 2, hit));
    EXPECT_TRUE(w.scene->raycast(PxVec3(-5, -1, 5), PxVec3(0, 1, 0), 2, hit, PxHitFlag::eDEFAULT | PxHitFlag::eMESH_BOTH_SIDES));
    floor->release();
    cooking->release();
}
