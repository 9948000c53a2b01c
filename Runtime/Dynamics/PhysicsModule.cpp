#include "Runtime/Dynamics/PhysicsModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/Object.h"
#include "platform/physicskit/PxPhysicsAPI.h"

namespace
{
class PhysicsModule : public IPhysics
{
public:
    bool OverlapBox(const Vector3f& centre, const Vector3f& halfExtents, const Quaternionf& rotation, int32_t layerMask,
                    int32_t triggerInteraction, void* collector) override
    {
        GetPhysicsManager().GetPhysicsQuery().OverlapBox(centre, halfExtents, rotation, layerMask,
                                                         static_cast<QueryTriggerInteraction>(triggerInteraction),
                                                         static_cast<IOverlapCollector*>(collector));
        return true;
    }

    bool GetColliderShapeInfo(Collider* collider, ColliderShapeInfo& out) override
    {
        if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
            return false;
        const Transform& t = *collider->GetGameObject().QueryTransform();
        if (collider->Is<BoxCollider>())
        {
            auto* box = static_cast<BoxCollider*>(collider);
            out.kind = 1;
            out.centre = box->GetWorldCenter();
            out.rotation = t.GetWorldRotation();
            out.size = box->GetScaledHalfExtents(Vector3f::one) * 2.0f;
        }
        else if (collider->Is<SphereCollider>())
        {
            auto* sphere = static_cast<SphereCollider*>(collider);
            const Vector3f s = t.GetWorldScaleApprox();
            const float d = 2.0f * std::fabs(sphere->GetRadius()) *
                            std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
            out.kind = 2;
            out.centre = sphere->GetWorldCenter();
            out.rotation = t.GetWorldRotation();
            out.size = Vector3f(d, d, d);
        }
        else if (collider->Is<CapsuleCollider>())
        {
            auto* capsule = static_cast<CapsuleCollider*>(collider);
            float r, l;
            capsule->GetScaledRadiusAndLength(Vector3f::one, r, l);
            out.kind = 3;
            out.centre = capsule->GetWorldCenter();
            out.size = Vector3f(2.0f * r, l + 2.0f * r, 2.0f * r);
            // Local y is the capsule's axis.
            Quaternionf turn = Quaternionf::identity;
            if (capsule->GetDirection() == 0)
                turn = Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f);
            else if (capsule->GetDirection() == 2)
                turn = Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f);
            out.rotation = t.GetWorldRotation() * turn;
        }
        else if (collider->Is<MeshCollider>())
        {
            Mesh* mesh = static_cast<MeshCollider*>(collider)->GetSharedMesh();
            if (mesh == nullptr)
                return false;
            const Matrix3x3f scale = t.GetWorldScaleMatrix();
            out.kind = 0;
            t.GetWorldPositionAndRotation(out.centre, out.rotation);
            out.size = Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
            out.mesh = mesh;
            out.collider = collider;
            return true;
        }
        else
            return false;
        out.mesh = nullptr;
        out.collider = collider;
        return true;
    }

    void GetCollidersInChildren(GameObject& go, bool includeInactive, bool includeDisabled,
                                dynamic_array<Collider*>& out) override
    {
        dynamic_array<Brume::Component*> found(kMemTempAlloc);
        GetComponentsInHierarchy(go, includeInactive, &Collider::s_TypeRecord, found);
        for (Brume::Component* c : found)
            out.push_back(static_cast<Collider*>(c));
        if (includeDisabled)
            return;
        for (size_t i = 0; i < out.size();)
        {
            if (out[i]->GetEnabled())
            {
                ++i;
                continue;
            }
            out[i] = out.back();
            out.pop_back();
        }
    }

    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override
    {
        body.SetPosition(state.position, true, false);
        body.SetRotation(state.rotation, true, false);
        body.SetVelocity(state.velocity);
        body.SetAngularVelocity(state.angularVelocity);
    }

    void GetRigidbodyState(Rigidbody& body, RigidbodyState& out) override
    {
        out.position = body.GetPosition();
        out.rotation = body.GetRotation();
        out.velocity = body.GetVelocity();
        out.angularVelocity = body.GetAngularVelocity();
    }

    Vector3f GetRigidbodyVelocity(Rigidbody& body) override { return body.GetVelocity(); }
    Vector3f GetGravity() override { return GetPhysicsManager().GetGravity(); }
    bool GetRigidbodyIsKinematic(Rigidbody& body) override { return body.GetIsKinematic(); }

    void SetCapsuleColliderHeight(Brume::Component& capsule, float height) override
    {
        if (capsule.Is<CapsuleCollider>())
            static_cast<CapsuleCollider&>(capsule).SetHeight(height);
    }

    // No scripting objects exist in this build of the bridge.
    void* ConvertCollisionToScripting(CollisionRecord&) override { return nullptr; }
    int32_t GetColliderMaterialID(Collider& collider) override { return collider.GetMaterialID(); }
    int32_t GetMeshColliderMeshID(Collider& collider) override
    {
        return collider.Is<MeshCollider>() ? static_cast<MeshCollider&>(collider).GetSharedMeshID() : 0;
    }
    KitObject CookKitMesh(Mesh* mesh, bool convex, int32_t options, const Matrix3x3f& scale, int32_t transformKind,
                          float skinWidth) override
    {
        return ::CookKitMesh(mesh, convex, options, scale, transformKind, skinWidth);
    }
    bool CookMeshToBytes(Mesh* mesh, bool convex, bool inflate, bool bigEndianTarget,
                         dynamic_array<uint8_t>& out) override
    {
        return ::CookMeshToBytes(mesh, convex, inflate, bigEndianTarget, out);
    }
    void EmptyOperation() override {}
    // The only kit objects this interface hands out are meshes.
    void ReleaseKitObject(KitObject object) override
    {
        if (object != nullptr)
            static_cast<pxkit::PxBaseMesh*>(object)->release();
    }
    // Height fields belong to terrain physics, which this build does not have.
    KitObject CreateHeightField(const void*) override { return nullptr; }
    void ReleaseTriangleMesh(KitObject mesh) override
    {
        if (mesh != nullptr)
            static_cast<pxkit::PxTriangleMesh*>(mesh)->release();
    }
    void ReleaseConvexMesh(KitObject mesh) override
    {
        if (mesh != nullptr)
            static_cast<pxkit::PxConvexMesh*>(mesh)->release();
    }
    KitObject CreateMeshFromCookedData(bool convex, const void* bytes, uint32_t length) override
    {
        return ::CreateMeshFromCookedData(convex, bytes, length);
    }
    void DeleteBuffer(void* buffer) override { ::operator delete(buffer); }
    void AutoSyncTransforms() override { GetPhysicsManager().AutoSyncTransforms(); }
    bool GetAutoSyncTransforms() override { return GetPhysicsManager().GetAutoSyncTransforms(); }
    void SetAutoSyncTransforms(bool value) override { GetPhysicsManager().SetAutoSyncTransforms(value); }
};

class PhysXRaycast : public IRaycast
{
public:
    void CollideParticles(const float step[4], const dynamic_array<ParticleCollisionQuad>& quads, int32_t particleCount,
                          const ParticleCollisionParams& params, dynamic_array<ParticleCollisionHit>& hits,
                          dynamic_array<ParticleColliderForce>& forces) override;
    void ApplyParticleForces(const dynamic_array<ParticleColliderForce>& forces) override;
    void FindParticlesInColliders(dynamic_array<ParticleTriggerQuad>& quads, Collider* const* colliders,
                                  int32_t colliderCount) override;

    bool Raycast(const Ray& ray, int32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                 float maxDistance) override
    {
        return GetPhysicsManager().GetPhysicsQuery().Raycast(ray, maxDistance, hit, layerMask,
                                                             static_cast<QueryTriggerInteraction>(triggerInteraction));
    }

    void RaycastAll(const Ray& ray, int32_t layerMask, int32_t triggerInteraction, dynamic_array<RaycastHit>& hits,
                    float maxDistance) override
    {
        dynamic_array<RaycastHit> found = GetPhysicsManager().GetPhysicsQuery().RaycastAll(
            ray, maxDistance, layerMask, static_cast<QueryTriggerInteraction>(triggerInteraction));
        for (const RaycastHit& h : found)
            hits.push_back(h);
    }

    GameObject* GetHitGameObject(const RaycastHit& hit) override
    {
        Object* object = Object::FindObjectByInstanceId(hit.collider);
        if (object == nullptr || !object->Is<Collider>())
            return nullptr;
        Collider* collider = static_cast<Collider*>(object);
        if (Rigidbody* body = collider->GetAttachedRigidbody())
            return body->GetGameObjectPtr();
        return collider->GetGameObjectPtr();
    }
};

// ------------------------------------------------------------ particle batches
struct Box
{
    Vector3f centre, extent;
    bool Overlaps(const Box& o) const
    {
        return std::fabs(centre.x - o.centre.x) <= extent.x + o.extent.x &&
               std::fabs(centre.y - o.centre.y) <= extent.y + o.extent.y &&
               std::fabs(centre.z - o.centre.z) <= extent.z + o.extent.z;
    }
};

// A shape at its world pose, with the geometry to sweep against.
struct Candidate
{
    pxkit::PxRigidActor* actor = nullptr;
    pxkit::PxShape* shape = nullptr;
    pxkit::PxTransform pose;
    Box box;
};

Vector3f FromKit(const pxkit::PxVec3& v) { return Vector3f(v.x, v.y, v.z); }
pxkit::PxVec3 ToKit(const Vector3f& v) { return pxkit::PxVec3(v.x, v.y, v.z); }

pxkit::PxTransform WorldPose(pxkit::PxShape& shape)
{
    const pxkit::PxTransform a = shape.getActor()->getGlobalPose();
    const pxkit::PxTransform l = shape.getLocalPose();
    const Quaternionf aq(a.q.x, a.q.y, a.q.z, a.q.w), lq(l.q.x, l.q.y, l.q.z, l.q.w);
    const Vector3f p = FromKit(a.p) + RotateVectorByQuat(aq, FromKit(l.p));
    const Quaternionf q = aq * lq;
    return pxkit::PxTransform(ToKit(p), pxkit::PxQuat(q.x, q.y, q.z, q.w));
}

// Calls fn with the shape's geometry.
template<class Fn>
bool WithGeometry(pxkit::PxShape& shape, Fn&& fn)
{
    pxkit::PxBoxGeometry box;
    pxkit::PxSphereGeometry sphere;
    pxkit::PxCapsuleGeometry capsule;
    pxkit::PxTriangleMeshGeometry mesh;
    pxkit::PxConvexMeshGeometry convex;
    if (shape.getBoxGeometry(box))
        return fn(box);
    if (shape.getSphereGeometry(sphere))
        return fn(sphere);
    if (shape.getCapsuleGeometry(capsule))
        return fn(capsule);
    if (shape.getTriangleMeshGeometry(mesh))
        return fn(mesh);
    if (shape.getConvexMeshGeometry(convex))
        return fn(convex);
    return false;
}

bool MakeCandidate(pxkit::PxShape& shape, Candidate& out)
{
    out.shape = &shape;
    out.actor = shape.getActor();
    out.pose = WorldPose(shape);
    pxkit::PxVec3 min, max;
    if (!WithGeometry(shape, [&](const pxkit::PxGeometry& g) {
            pxkit::PxGeometryQuery::getWorldBounds(g, out.pose, min, max, 1.0f);
            return true;
        }))
        return false;
    out.box.centre = Vector3f((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    out.box.extent = Vector3f((max.x - min.x) * 0.5f + 1e-5f, (max.y - min.y) * 0.5f + 1e-5f, (max.z - min.z) * 0.5f + 1e-5f);
    return true;
}

template<class Quad>
Box BatchBounds(const Quad* quads, size_t count)
{
    Vector3f lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
    float radius = 0.0f;
    for (size_t q = 0; q < count; ++q)
        for (int i = 0; i < 4; ++i)
        {
            const Quad& quad = quads[q];
            for (const Vector3f& p : {Vector3f(quad.previousX[i], quad.previousY[i], quad.previousZ[i]),
                                      Vector3f(quad.currentX[i], quad.currentY[i], quad.currentZ[i])})
            {
                lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
            radius = std::max(radius, quad.radius[i]);
        }
    const Vector3f grow(radius + 1e-5f, radius + 1e-5f, radius + 1e-5f);
    lo = lo - grow;
    hi = hi + grow;
    return Box{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

struct Segment
{
    Vector3f start, direction;
    float length;
    Box box;
};

Segment SegmentOf(const ParticleCollisionQuad& quad, int i, float radius, const Vector3f& restDirection)
{
    Segment s;
    s.start = Vector3f(quad.previousX[i], quad.previousY[i], quad.previousZ[i]);
    const Vector3f d = Vector3f(quad.currentX[i], quad.currentY[i], quad.currentZ[i]) - s.start;
    s.length = Magnitude(d);
    s.direction = s.length > 1e-6f ? d / s.length : restDirection;
    const Vector3f half = d * 0.5f;
    s.box = Box{s.start + half, Vector3f(std::fabs(half.x) + radius, std::fabs(half.y) + radius, std::fabs(half.z) + radius)};
    return s;
}

// Shapes that may be hit, found by one overlap of the batch bounds.
class CollectCandidates : public pxkit::PxQueryFilterCallback
{
public:
    CollectCandidates(int32_t layerMask, std::vector<pxkit::PxShape*>& out, size_t capacity)
        : m_LayerMask(layerMask), m_Out(out), m_Capacity(capacity)
    {
    }
    pxkit::PxQueryHitType::Enum preFilter(const pxkit::PxFilterData&, const pxkit::PxShape* shape,
                                          const pxkit::PxRigidActor* actor, pxkit::PxHitFlags&) override
    {
        PhysicsManager* manager = GetPhysicsManagerIfExists();
        const bool hitTriggers = manager == nullptr || manager->GetQueriesHitTriggers();
        if ((shape->getFlags() & pxkit::PxShapeFlag::eTRIGGER_SHAPE) && !hitTriggers)
            return pxkit::PxQueryHitType::eNONE;
        if (const auto* body = static_cast<const Rigidbody*>(actor->userData))
            if (!body->GetDetectCollisions())
                return pxkit::PxQueryHitType::eNONE;
        const uint32_t layer = shape->getQueryFilterData().word0 % 32;
        if ((static_cast<uint32_t>(m_LayerMask) & (1u << layer)) && m_Out.size() < m_Capacity)
            m_Out.push_back(const_cast<pxkit::PxShape*>(shape));
        return pxkit::PxQueryHitType::eNONE;
    }
    pxkit::PxQueryHitType::Enum postFilter(const pxkit::PxFilterData&, const pxkit::PxQueryHit&) override
    {
        return pxkit::PxQueryHitType::eNONE;
    }

private:
    int32_t m_LayerMask;
    std::vector<pxkit::PxShape*>& m_Out;
    size_t m_Capacity;
};

int32_t BodyOrColliderID(Collider& collider)
{
    Rigidbody* body = collider.GetAttachedRigidbody();
    return body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
}
} // namespace

void PhysXRaycast::CollideParticles(const float step[4], const dynamic_array<ParticleCollisionQuad>& quads,
                                    int32_t particleCount, const ParticleCollisionParams& params,
                                    dynamic_array<ParticleCollisionHit>& hits, dynamic_array<ParticleColliderForce>& forces)
{
    pxkit::PxScene* scene = GetDynamicsScene();
    if (params.maxCollisionShapes <= 0 || scene == nullptr || quads.empty())
        return;
    const Box bounds = BatchBounds(quads.data(), quads.size());
    // The limit comes from stored settings: never more than the shapes that exist.
    const size_t capacity = std::min<size_t>(static_cast<size_t>(params.maxCollisionShapes), GetPhysicsSDK()->getNbShapes());
    std::vector<pxkit::PxShape*> shapes;
    shapes.reserve(capacity);
    CollectCandidates filter(params.collidesWith, shapes, capacity);
    uint16_t flags = pxkit::PxQueryFlag::eSTATIC | pxkit::PxQueryFlag::ePREFILTER;
    if (params.collidesWithDynamic)
        flags |= pxkit::PxQueryFlag::eDYNAMIC;
    pxkit::PxOverlapBuffer none;
    scene->overlap(pxkit::PxBoxGeometry(ToKit(bounds.extent)), pxkit::PxTransform(ToKit(bounds.centre)), none,
                   pxkit::PxQueryFilterData(pxkit::PxFilterData(), flags), &filter);
    std::vector<Candidate> candidates;
    for (pxkit::PxShape* shape : shapes)
    {
        Candidate c;
        if (MakeCandidate(*shape, c))
            candidates.push_back(c);
    }
    if (candidates.empty())
        return;
    const float dt = step[0];
    for (const ParticleCollisionQuad& quad : quads)
    {
        Segment segments[4];
        bool any = false;
        for (int i = 0; i < 4; ++i)
        {
            segments[i] = SegmentOf(quad, i, quad.radius[i], Vector3f::zero);
            for (const Candidate& c : candidates)
                any = any || segments[i].box.Overlaps(c.box);
        }
        if (!any)
            continue;
        for (int i = 0; i < 4; ++i)
        {
            if (quad.indices[i] >= particleCount)
                continue;
            const Segment& s = segments[i];
            const float r = quad.radius[i];
            const float inset = 0.151f * r;
            const pxkit::PxSphereGeometry sphere(std::max(r - inset, 1e-6f));
            float best = INFINITY;
            Collider* hitCollider = nullptr;
            ParticleCollisionHit record{};
            for (const Candidate& c : candidates)
            {
                if (!s.box.Overlaps(c.box))
                    continue;
                pxkit::PxSweepHit sweep;
                const bool found = WithGeometry(*c.shape, [&](const pxkit::PxGeometry& g) {
                    return pxkit::PxGeometryQuery::sweep(ToKit(s.direction), s.length + inset, sphere,
                                                         pxkit::PxTransform(ToKit(s.start)), g, c.pose, sweep,
                                                         pxkit::PxHitFlag::eNORMAL | pxkit::PxHitFlag::eDISTANCE |
                                                             pxkit::PxHitFlag::eMTD);
                });
                if (!found)
                    continue;
                Vector3f normal = FromKit(sweep.normal);
                if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
                {
                    const Vector3f away = FromKit(sweep.position) - c.box.centre;
                    normal = Magnitude(away) > 1e-5f ? Normalize(away) : Vector3f(0, 0, 1);
                }
                const float t = sweep.distance - inset;
                if (!(t < best))
                    continue;
                Collider* collider = static_cast<Collider*>(c.shape->userData);
                if (collider == nullptr || (collider->SupportsIsTrigger() && collider->GetIsTrigger()))
                    continue;
                record.particleIndex = quad.indices[i];
                record.colliderInstanceID = collider->GetInstanceID();
                record.bodyInstanceID = BodyOrColliderID(*collider);
                const Vector3f values[2] = {s.start, s.direction};
                for (int k = 0; k < 3; ++k)
                {
                    record.start[k] = (&values[0].x)[k];
                    record.direction[k] = (&values[1].x)[k];
                    record.normal[k] = (&normal.x)[k];
                }
                if (sweep.distance > 0.0f)
                {
                    const Vector3f point = s.start + s.direction * t;
                    for (int k = 0; k < 3; ++k)
                        record.point[k] = (&point.x)[k];
                    best = t;
                    hitCollider = collider;
                    continue;
                }
                // Overlapping at the start: the search ends here.
                hitCollider = nullptr;
                if (sweep.distance < 0.0f)
                {
                    const Vector3f point = s.start - normal * t;
                    for (int k = 0; k < 3; ++k)
                    {
                        record.point[k] = (&point.x)[k];
                        record.normal[k] = -record.normal[k];
                    }
                    hitCollider = collider;
                }
                break;
            }
            if (hitCollider == nullptr)
                continue;
            hits.push_back(record);
            Rigidbody* body = hitCollider->GetAttachedRigidbody();
            if (!IsWorldPlaying() || body == nullptr || body->GetIsKinematic() || !(params.colliderForce > 0.0f))
                continue;
            const float speed = dt > 0.0f ? s.length / dt : 0.0f;
            const Vector3f d = speed > 0.0f ? s.direction : Vector3f::zero;
            float magnitude = params.colliderForce;
            const Vector3f normal(record.normal[0], record.normal[1], record.normal[2]);
            if (params.multiplyColliderForceByCollisionAngle)
                magnitude *= std::max(0.0f, -Dot(d, normal));
            if (params.multiplyColliderForceByParticleSpeed)
                magnitude *= speed;
            if (params.multiplyColliderForceByParticleSize)
                magnitude *= 4.1887903f * r * r * r;
            ParticleColliderForce force;
            const Vector3f f = d * magnitude;
            for (int k = 0; k < 3; ++k)
            {
                force.force[k] = (&f.x)[k];
                force.point[k] = record.point[k];
            }
            force.body = body;
            forces.push_back(force);
        }
    }
}

void PhysXRaycast::ApplyParticleForces(const dynamic_array<ParticleColliderForce>& forces)
{
    for (const ParticleColliderForce& f : forces)
    {
        if (f.body == nullptr || f.body->GetActor() == nullptr || (f.force[0] == 0 && f.force[1] == 0 && f.force[2] == 0))
            continue;
        PhysicsManager& manager = GetPhysicsManager();
        manager.SyncBatchQueries();
        manager.AutoSyncTransforms();
        if (f.body->GetIsKinematic())
            continue;
        pxkit::PxRigidBodyExt::addForceAtPos(*f.body->GetActor(), pxkit::PxVec3(f.force[0], f.force[1], f.force[2]),
                                             pxkit::PxVec3(f.point[0], f.point[1], f.point[2]));
    }
}

void PhysXRaycast::FindParticlesInColliders(dynamic_array<ParticleTriggerQuad>& quads, Collider* const* colliders,
                                            int32_t colliderCount)
{
    if (quads.empty())
        return;
    const Box bounds = BatchBounds(quads.data(), quads.size());
    std::vector<Candidate> candidates;
    for (int32_t i = 0; i < colliderCount; ++i)
    {
        Collider* c = colliders[i];
        if (c == nullptr || c->GetShape() == nullptr || c->GetGameObjectPtr() == nullptr ||
            !c->GetGameObject().IsActiveInHierarchy())
            continue;
        Candidate candidate;
        if (MakeCandidate(*c->GetShape(), candidate) && candidate.box.Overlaps(bounds))
            candidates.push_back(candidate);
    }
    for (ParticleTriggerQuad& quad : quads)
    {
        Segment segments[4];
        bool any = false;
        for (int i = 0; i < 4; ++i)
        {
            segments[i] = SegmentOf(quad, i, quad.radius[i], Vector3f(0, 1, 0));
            for (const Candidate& c : candidates)
                any = any || segments[i].box.Overlaps(c.box);
        }
        if (!any)
            continue;
        for (int i = 0; i < 4; ++i)
        {
            const Segment& s = segments[i];
            int32_t inside = 0;
            for (const Candidate& c : candidates)
            {
                if (!s.box.Overlaps(c.box))
                    continue;
                pxkit::PxSweepHit sweep;
                if (WithGeometry(*c.shape, [&](const pxkit::PxGeometry& g) {
                        return pxkit::PxGeometryQuery::sweep(ToKit(s.direction), s.length,
                                                             pxkit::PxSphereGeometry(quad.radius[i]),
                                                             pxkit::PxTransform(ToKit(s.start)), g, c.pose, sweep, 0);
                    }))
                {
                    inside = 1;
                    break;
                }
            }
            quad.inside[i] = inside;
        }
    }
}


void RegisterPhysicsModule()
{
    if (ModuleInterfaces::GetPhysics() == nullptr)
        ModuleInterfaces::SetPhysics(new PhysicsModule());
    RegisterPhysicsBindings();
}

void UnregisterPhysicsModule()
{
    delete static_cast<PhysicsModule*>(ModuleInterfaces::GetPhysics());
    ModuleInterfaces::SetPhysics(nullptr);
}

void CreateRaycastInterface()
{
    if (ModuleInterfaces::GetRaycast() == nullptr)
        ModuleInterfaces::SetRaycast(new PhysXRaycast());
}

void DestroyRaycastInterface()
{
    delete ModuleInterfaces::GetRaycast();
    ModuleInterfaces::SetRaycast(nullptr);
}
