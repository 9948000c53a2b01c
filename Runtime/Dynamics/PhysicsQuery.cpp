#include "Runtime/Dynamics/PhysicsQuery.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "platform/physicskit/PxPhysicsAPI.h"

using namespace pxkit;

namespace
{
constexpr float kMaxFloat = std::numeric_limits<float>::max();

PxVec3 ToKit(const Vector3f& v) { return PxVec3(v.x, v.y, v.z); }
Vector3f FromKit(const PxVec3& v) { return Vector3f(v.x, v.y, v.z); }

bool ResolveHitTriggers(QueryTriggerInteraction triggers)
{
    if (triggers == kQueryTriggerIgnore)
        return false;
    if (triggers == kQueryTriggerCollide)
        return true;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    return manager == nullptr || manager->GetQueriesHitTriggers();
}

// Per candidate: trigger rule, bodies that detect no collisions, layer mask;
// per hit: only hits in front of the start.
class CastFilter : public PxQueryFilterCallback
{
public:
    CastFilter(PxQueryHitType::Enum hitType, int32_t layerMask, QueryTriggerInteraction triggers)
        : m_HitType(hitType), m_LayerMask(layerMask), m_HitTriggers(ResolveHitTriggers(triggers))
    {
    }
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor* actor,
                                   PxHitFlags&) override
    {
        if ((shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) && !m_HitTriggers)
            return PxQueryHitType::eNONE;
        if (const auto* body = static_cast<const Rigidbody*>(actor->userData))
            if (!body->GetDetectCollisions())
                return PxQueryHitType::eNONE;
        const uint32_t layer = shape->getQueryFilterData().word0 % 32;
        return (static_cast<uint32_t>(m_LayerMask) & (1u << layer)) ? m_HitType : PxQueryHitType::eNONE;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit& hit) override
    {
        return static_cast<const PxLocationHit&>(hit).distance > 0.0f ? m_HitType : PxQueryHitType::eNONE;
    }

private:
    PxQueryHitType::Enum m_HitType;
    int32_t m_LayerMask;
    bool m_HitTriggers;
};

// Overlaps report every shape to the collector and keep nothing.
class PostFilteredUserCollector : public CastFilter
{
public:
    PostFilteredUserCollector(int32_t layerMask, QueryTriggerInteraction triggers, IOverlapCollector* collector)
        : CastFilter(PxQueryHitType::eTOUCH, layerMask, triggers), m_Collector(collector)
    {
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit& hit) override
    {
        if (m_Collector != nullptr)
            m_Collector->Collect(static_cast<Collider*>(hit.shape->userData), hit);
        return PxQueryHitType::eNONE;
    }

private:
    IOverlapCollector* m_Collector;
};

void ConvertToRaycastHit(const PxLocationHit& source, RaycastHit& target)
{
    const Collider* collider = source.shape != nullptr ? static_cast<const Collider*>(source.shape->userData) : nullptr;
    target.collider = collider != nullptr ? collider->GetInstanceID() : 0;
    target.point = FromKit(source.position);
    target.normal = FromKit(source.normal);
    target.faceID = 0xFFFFFFFFu;
    PxTriangleMeshGeometry mesh;
    if (source.shape != nullptr && source.shape->getTriangleMeshGeometry(mesh) && mesh.triangleMesh != nullptr &&
        source.faceIndex < mesh.triangleMesh->getNbTriangles())
        target.faceID = mesh.triangleMesh->getTrianglesRemap()[source.faceIndex];
    target.distance = source.distance;
}

PxHitFlags RayHitFlags()
{
    PxHitFlags flags = PxHitFlag::ePOSITION | PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eUV;
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager != nullptr && manager->GetQueriesHitBackfaces())
        flags |= PxHitFlag::eMESH_BOTH_SIDES;
    return flags;
}

void Preamble()
{
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->AutoSyncTransforms();
}

const uint16_t kBlockFlags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER;

struct RaycastCallback : PxRaycastCallback
{
    PxRaycastHit buffer[128];
    dynamic_array<RaycastHit> hits{kMemTempAlloc};
    RaycastCallback() : PxRaycastCallback(buffer, 128) { hits.reserve(128); }
    bool processTouches(const PxRaycastHit* touches, uint32_t count) override
    {
        hits.reserve(hits.size() + count);
        for (uint32_t i = 0; i < count; ++i)
        {
            RaycastHit hit;
            ConvertToRaycastHit(touches[i], hit);
            hit.uv = Vector2f(touches[i].u, touches[i].v);
            hits.push_back(hit);
        }
        return true;
    }
};
} // namespace

namespace
{
// The common road of the three ray queries: sync, the filter, an infinite
// length made the largest finite one.
bool RunRay(const Ray& ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction triggers,
            PxQueryHitType::Enum hitType, PxRaycastCallback& out, PxHitFlags hitFlags, uint16_t queryFlags)
{
    Preamble();
    PxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    if (maxDistance == std::numeric_limits<float>::infinity())
        maxDistance = kMaxFloat;
    CastFilter filter(hitType, layerMask, triggers);
    return scene->raycast(ToKit(ray.origin), ToKit(ray.direction), maxDistance, out, hitFlags,
                          PxQueryFilterData(PxFilterData(), queryFlags), &filter);
}
} // namespace

bool PhysicsQuery::RaycastTest(const Ray& ray, float maxDistance, int32_t layerMask,
                               QueryTriggerInteraction triggers) const
{
    PxRaycastBuffer buffer;
    RunRay(ray, maxDistance, layerMask, triggers, PxQueryHitType::eBLOCK, buffer, 0, kBlockFlags | PxQueryFlag::eANY_HIT);
    return buffer.hasBlock;
}

bool PhysicsQuery::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int32_t layerMask,
                           QueryTriggerInteraction triggers) const
{
    PxRaycastBuffer buffer;
    RunRay(ray, maxDistance, layerMask, triggers, PxQueryHitType::eBLOCK, buffer, RayHitFlags(), kBlockFlags);
    if (!buffer.hasBlock || buffer.block.shape == nullptr)
        return false;
    ConvertToRaycastHit(buffer.block, hit);
    hit.uv = Vector2f(buffer.block.u, buffer.block.v);
    return true;
}

bool PhysicsQuery::CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction,
                               float maxDistance, RaycastHit& hit, int32_t layerMask,
                               QueryTriggerInteraction triggers) const
{
    Preamble();
    PxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    const Vector3f d = point2 - point1;
    const float length = Magnitude(d);
    // The kit's capsule lies along x: the shortest arc from +x onto d.
    PxQuat rotation;
    if (length + d.x < 1e-4f)
        rotation = PxQuat(0, 0, 1, 0);
    else
    {
        PxQuat q(0.0f, -d.z, d.y, length + d.x);
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        rotation = n > 0.0f ? PxQuat(q.x / n, q.y / n, q.z / n, q.w / n) : q;
    }
    const Vector3f mid = (point1 + point2) * 0.5f;
    CastFilter filter(PxQueryHitType::eBLOCK, layerMask, triggers);
    PxSweepBuffer buffer;
    scene->sweep(PxCapsuleGeometry(radius, length * 0.5f), PxTransform(ToKit(mid), rotation), ToKit(direction),
                 maxDistance, buffer, RayHitFlags(), PxQueryFilterData(PxFilterData(), kBlockFlags), &filter, 0.0f);
    if (!buffer.hasBlock)
        return false;
    ConvertToRaycastHit(buffer.block, hit);
    hit.uv = Vector2f(0.0f, 0.0f);
    if (!(hit.distance > 0.0f))
        hit.point = Vector3f::zero;
    return true;
}

dynamic_array<RaycastHit> PhysicsQuery::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask,
                                                   QueryTriggerInteraction triggers) const
{
    RaycastCallback callback;
    RunRay(ray, maxDistance, layerMask, triggers, PxQueryHitType::eTOUCH, callback, RayHitFlags(), kBlockFlags);
    dynamic_array<RaycastHit> result(kMemTempAlloc);
    result = callback.hits;
    return result;
}

void PhysicsQuery::OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation,
                              int32_t layerMask, QueryTriggerInteraction triggers, IOverlapCollector* collector) const
{
    Preamble();
    PxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    PostFilteredUserCollector filter(layerMask, triggers, collector);
    PxOverlapHit touches[1];
    PxOverlapBuffer buffer(touches, 1);
    scene->overlap(PxBoxGeometry(ToKit(halfExtents)),
                   PxTransform(ToKit(center), PxQuat(rotation.x, rotation.y, rotation.z, rotation.w)), buffer,
                   PxQueryFilterData(PxFilterData(), PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePOSTFILTER),
                   &filter);
}

Vector3f PhysicsQuery::ClosestPoint(Collider& collider, const Vector3f& position, const Quaternionf& rotation,
                                    const Vector3f& point) const
{
    const bool primitive = collider.Is<BoxCollider>() || collider.Is<SphereCollider>() || collider.Is<CapsuleCollider>();
    if (!primitive)
    {
        LOG_WARNING_OBJ(collider.GetInstanceID(), "Physics.ClosestPoint can only be used with a BoxCollider, "
                                                  "SphereCollider, CapsuleCollider and a convex MeshCollider.");
        return point;
    }
    PxShape* shape = collider.GetShape();
    if (shape == nullptr)
        return point;
    Preamble();
    Vector3f center = Vector3f::zero;
    Quaternionf poseRotation = rotation;
    if (collider.Is<BoxCollider>())
        center = static_cast<BoxCollider&>(collider).GetCenter();
    else if (collider.Is<SphereCollider>())
        center = static_cast<SphereCollider&>(collider).GetCenter();
    else
    {
        center = static_cast<CapsuleCollider&>(collider).GetCenter();
        poseRotation = rotation * static_cast<CapsuleCollider&>(collider).GetDirectionRotation();
    }
    center = Scale(center, collider.GetGameObject().QueryTransform()->GetWorldScaleApprox());
    const Vector3f posePosition = position + RotateVectorByQuat(rotation, center);
    const PxTransform pose(ToKit(posePosition), PxQuat(poseRotation.x, poseRotation.y, poseRotation.z, poseRotation.w));
    PxVec3 closest;
    float distance2 = -1.0f;
    PxBoxGeometry box;
    PxSphereGeometry sphere;
    PxCapsuleGeometry capsule;
    if (shape->getBoxGeometry(box))
        distance2 = PxGeometryQuery::pointDistance(ToKit(point), box, pose, &closest);
    else if (shape->getSphereGeometry(sphere))
        distance2 = PxGeometryQuery::pointDistance(ToKit(point), sphere, pose, &closest);
    else if (shape->getCapsuleGeometry(capsule))
        distance2 = PxGeometryQuery::pointDistance(ToKit(point), capsule, pose, &closest);
    return distance2 > 0.0f ? FromKit(closest) : point;
}
