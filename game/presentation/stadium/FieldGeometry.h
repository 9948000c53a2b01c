#pragma once
// Fixed points of the field and the playing-field test against the
// stadium's wall layer.
#include <cstdint>

#include "scripting-api/Core/Vectors.h"

namespace game
{
struct FieldGeometry
{
    // The stadium's structures (walls, fence) are on this physics layer.
    static constexpr int32_t kWallLayer = 13;

    // 1 first, 2 second, 3 third base; any other number the origin.
    static BrumeEngine::Vector3 GetBasePoint(int32_t base);
    // False when a ray from (0, 0.2, 65) towards the point at height 0.2
    // meets a wall before it, or a vertical ray through the point between
    // heights 10 and -10 meets one.
    static bool IsInsidePlayingField(const BrumeEngine::Vector3& point);
};
} // namespace game
