#include "game/presentation/stadium/FieldGeometry.h"

#include "scripting-api/Physics/Physics.h"

namespace game
{
using BrumeEngine::Vector3;

Vector3 FieldGeometry::GetBasePoint(int32_t base)
{
    switch (base)
    {
    case 1:
        return Vector3(19.1f, 0.0f, 19.4f);
    case 2:
        return Vector3(0.0f, 0.0f, 38.5f);
    case 3:
        return Vector3(-19.1f, 0.0f, 19.4f);
    default:
        return Vector3();
    }
}

bool FieldGeometry::IsInsidePlayingField(const Vector3& point)
{
    const int32_t mask = 1 << kWallLayer;
    const Vector3 centre(0.0f, 0.2f, 65.0f);
    const Vector3 target(point.x, 0.2f, point.z);
    BrumeEngine::RaycastHit hit;
    if (BrumeEngine::Physics::Raycast(centre, target - centre, hit, Vector3::Distance(centre, target), mask))
        return false;
    return !BrumeEngine::Physics::Raycast(Vector3(point.x, 10.0f, point.z), Vector3::get_down(), hit, 20.0f, mask);
}
} // namespace game
