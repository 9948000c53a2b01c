#pragma once
// The scripting side's physics queries, answered by the engine's physics
// queries through their internal calls; a miss leaves a cleared hit.
#include <cstdint>

#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
class GameObject;

struct RaycastHit
{
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    GameObject* gameObject = nullptr; // the hit collider's object
};

struct Physics
{
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                        int32_t layerMask);
    static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                            RaycastHit& hit, float maxDistance, int32_t layerMask);
};

} // namespace BrumeEngine
