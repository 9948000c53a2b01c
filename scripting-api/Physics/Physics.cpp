#include "scripting-api/Physics/Physics.h"

namespace BrumeEngine
{
bool Physics::Raycast(const Vector3&, const Vector3&, RaycastHit& hit, float, int32_t)
{
    hit = RaycastHit();
    return false;
}

bool Physics::CapsuleCast(const Vector3&, const Vector3&, float, const Vector3&, RaycastHit& hit, float, int32_t)
{
    hit = RaycastHit();
    return false;
}

} // namespace BrumeEngine
