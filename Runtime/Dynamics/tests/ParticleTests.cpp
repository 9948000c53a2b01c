#include <climits>
#include <cmath>

#include "Runtime/Dynamics/tests/PhysicsTestFixture.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
// A static box (1 m cube at the origin), a trigger next to it and a box on
// a body further along x.
class ParticleTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        wall = Make("Wall", Vector3f(0, 0, 0));
        Add<BoxCollider>(*wall);
        GameObject* zone = Make("Zone", Vector3f(0, 0, 3));
        Add<BoxCollider>(*zone)->SetIsTrigger(true);
        crate = Make("Crate", Vector3f(0, 0, 6));
        Add<BoxCollider>(*crate);
        crateBody = Add<Rigidbody>(*crate);
        crateBody->SetUseGravity(false);
    }

    // One particle moving from `from` to `to`; the other three lanes rest far away.
    static ParticleCollisionQuad Quad(const Vector3f& from, const Vector3f& to, float radius)
    {
        ParticleCollisionQuad q{};
        for (int i = 0; i < 4; ++i)
        {
            q.indices[i] = i;
            q.previousX[i] = q.currentX[i] = 100.0f + 10.0f * i;
            q.previousY[i] = q.currentY[i] = 100.0f;
            q.previousZ[i] = q.currentZ[i] = 100.0f;
            q.radius[i] = radius;
        }
        q.previousX[0] = from.x, q.previousY[0] = from.y, q.previousZ[0] = from.z;
        q.currentX[0] = to.x, q.currentY[0] = to.y, q.currentZ[0] = to.z;
        return q;
    }

    dynamic_array<ParticleCollisionHit> Collide(const ParticleCollisionQuad& q, ParticleCollisionParams params)
    {
        dynamic_array<ParticleCollisionQuad> quads(kMemTempAlloc);
        quads.push_back(q);
        dynamic_array<ParticleCollisionHit> hits(kMemTempAlloc);
        const float step[4] = {0.02f, 0.02f, 0.02f, 0.02f};
        ModuleInterfaces::GetRaycast()->CollideParticles(step, quads, 4, params, hits, forces);
        return hits;
    }

    static ParticleCollisionParams Params()
    {
        ParticleCollisionParams p{};
        p.collidesWith = -1;
        p.maxCollisionShapes = 16;
        p.colliderForce = 10.0f;
        p.collidesWithDynamic = true;
        return p;
    }

    GameObject* wall = nullptr;
    GameObject* crate = nullptr;
    Rigidbody* crateBody = nullptr;
    dynamic_array<ParticleColliderForce> forces{kMemTempAlloc};
};

TEST_F(ParticleTest, ParticleMovingIntoABoxStopsAtItsFace)
{
    const auto hits = Collide(Quad(Vector3f(-2, 0, 0), Vector3f(0, 0, 0), 0.1f), Params());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].particleIndex, 0);
    EXPECT_EQ(hits[0].colliderInstanceID, wall->QueryComponent<BoxCollider>()->GetInstanceID());
    // The centre at contact is one radius off the face, the normal faces the particle.
    EXPECT_NEAR(hits[0].point[0], -0.6f, 0.02f);
    EXPECT_NEAR(hits[0].normal[0], -1.0f, 1e-3f);
}

TEST_F(ParticleTest, ParticleStartingInsideReportsAtOnceWithAnOutwardNormal)
{
    const auto hits = Collide(Quad(Vector3f(-0.45f, 0, 0), Vector3f(-0.2f, 0, 0), 0.1f), Params());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_LT(hits[0].normal[0], -0.9f);
}

TEST_F(ParticleTest, CandidateRules)
{
    struct Case
    {
        const char* name;
        Vector3f from, to;
        int32_t maxShapes;
        bool dynamic;
        size_t hits;
    };
    const Case kCases[] = {
        {"no shapes allowed", Vector3f(-2, 0, 0), Vector3f(0, 0, 0), 0, true, 0},
        // a stored limit far above the scene's shapes is bounded by them
        {"huge stored limit", Vector3f(-2, 0, 0), Vector3f(0, 0, 0), INT_MAX, true, 1},
        {"trigger passed over", Vector3f(-2, 0, 3), Vector3f(0, 0, 3), 16, true, 0},
        {"body collider", Vector3f(-2, 0, 6), Vector3f(0, 0, 6), 16, true, 1},
        {"body collider, dynamic off", Vector3f(-2, 0, 6), Vector3f(0, 0, 6), 16, false, 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ParticleCollisionParams p = Params();
        p.maxCollisionShapes = c.maxShapes;
        p.collidesWithDynamic = c.dynamic;
        EXPECT_EQ(Collide(Quad(c.from, c.to, 0.1f), p).size(), c.hits);
    }
}

TEST_F(ParticleTest, OnlyNonKinematicBodiesArePushedAndOnlyWhilePlaying)
{
    const ParticleCollisionQuad q = Quad(Vector3f(-2, 0, 6), Vector3f(0, 0, 6), 0.1f);
    SetWorldPlaying(false);
    Collide(q, Params());
    EXPECT_TRUE(forces.empty());
    SetWorldPlaying(true);
    Collide(q, Params());
    ASSERT_EQ(forces.size(), 1u);
    EXPECT_GT(forces[0].force[0], 0.0f);
    ModuleInterfaces::GetRaycast()->ApplyParticleForces(forces);
    Step(1);
    EXPECT_GT(crateBody->GetVelocity().x, 0.0f);

    forces.clear();
    crateBody->SetIsKinematic(true);
    Collide(q, Params());
    EXPECT_TRUE(forces.empty());
}

TEST_F(ParticleTest, ParticlesInsideTheGivenColliders)
{
    dynamic_array<ParticleTriggerQuad> quads(kMemTempAlloc);
    ParticleTriggerQuad q{};
    static_cast<ParticleCollisionQuad&>(q) = Quad(Vector3f(0, 0, 3.2f), Vector3f(0, 0, 3.2f), 0.1f);
    // Lane 1 passes through the zone, lane 2 stays outside it.
    q.previousX[1] = -2, q.previousY[1] = 0, q.previousZ[1] = 3;
    q.currentX[1] = 2, q.currentY[1] = 0, q.currentZ[1] = 3;
    q.previousX[2] = q.currentX[2] = -3;
    q.previousY[2] = q.currentY[2] = 0;
    q.previousZ[2] = q.currentZ[2] = 3;
    quads.push_back(q);
    Collider* zone = m_Objects[1].second->QueryComponent<BoxCollider>();
    ModuleInterfaces::GetRaycast()->FindParticlesInColliders(quads, &zone, 1);
    EXPECT_EQ(quads[0].inside[0], 1);
    EXPECT_EQ(quads[0].inside[1], 1);
    EXPECT_EQ(quads[0].inside[2], 0);
}
} // namespace
