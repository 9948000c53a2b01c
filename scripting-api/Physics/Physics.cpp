#include "scripting-api/Physics/Physics.h"

#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Export/PhysicsBindings.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/GameObject.h"

namespace BrumeEngine
{
namespace PhysicsCalls
{
BRUME_PHYSICS_BINDINGS(BRUME_SCRIPT_SLOT)
}

namespace
{
// Trigger colliders count as the physics settings say.
constexpr int32_t kUseGlobalTriggerSetting = 0;

// The engine's hit as the scripting record: the collider named by its
// instance id gives the game object.
void FromNative(const ::RaycastHit& native, RaycastHit& hit)
{
    hit = RaycastHit();
    hit.point = Vector3(native.point.x, native.point.y, native.point.z);
    hit.normal = Vector3(native.normal.x, native.normal.y, native.normal.z);
    hit.distance = native.distance;
    if (Object* collider = Object::FindObjectFromInstanceID(native.collider))
        hit.gameObject = static_cast<Component*>(collider)->get_gameObject();
}
} // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int32_t layerMask)
{
    // A ray's direction is a unit vector, whatever length the caller gave.
    const Vector3 unit = Vector3::Normalize(direction);
    const Ray ray{*NativeOf<Vector3f>(origin), *NativeOf<Vector3f>(unit)};
    ::RaycastHit native;
    const bool found =
        PhysicsCalls::Internal_Raycast_Injected(&ray, maxDistance, &native, layerMask, kUseGlobalTriggerSetting);
    FromNative(native, hit);
    return found;
}

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          RaycastHit& hit, float maxDistance, int32_t layerMask)
{
    ::RaycastHit native;
    const bool found = PhysicsCalls::Query_CapsuleCast_Injected(
        NativeOf<Vector3f>(point1), NativeOf<Vector3f>(point2), radius, NativeOf<Vector3f>(direction), maxDistance,
        &native, layerMask, kUseGlobalTriggerSetting);
    FromNative(native, hit);
    return found;
}

} // namespace BrumeEngine
