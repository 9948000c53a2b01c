#pragma once
// Scene questions against the kit scene: rays, capsule casts, every hit of
// a ray, box overlaps and closest points.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Math/Quaternionf.h"

class Collider;
namespace pxkit
{
struct PxQueryHit;
}

// Receives the colliders an overlap finds.
class IOverlapCollector
{
public:
    virtual bool Collect(Collider* collider, const pxkit::PxQueryHit& hit) = 0;

protected:
    ~IOverlapCollector() = default;
};

class PhysicsQuery
{
public:
    bool RaycastTest(const Ray& ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction triggers) const;
    // True and `hit` filled with the nearest hit; `hit` untouched otherwise.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int32_t layerMask,
                 QueryTriggerInteraction triggers) const;
    bool CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction,
                     float maxDistance, RaycastHit& hit, int32_t layerMask, QueryTriggerInteraction triggers) const;
    // Every hit, in the kit's order.
    dynamic_array<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask,
                                         QueryTriggerInteraction triggers) const;
    void OverlapBox(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation, int32_t layerMask,
                    QueryTriggerInteraction triggers, IOverlapCollector* collector) const;
    // The point of the collider, placed at position and rotation, nearest to `point`.
    Vector3f ClosestPoint(Collider& collider, const Vector3f& position, const Quaternionf& rotation,
                          const Vector3f& point) const;
};
