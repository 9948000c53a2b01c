#pragma once
// A stadium of engine colliders without models, for headless matches and
// tests: the outfield fence and the walls along the stands on layer 13, the
// home-run marker above the fence on layer 12 (surface kind 6) and the
// stands beyond it on layer 10 (surface kind 5, where a batted ball's arc
// ends without counting as an obstacle). Fair territory is z > |x|.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine
{
class GameObject;
}

namespace game
{
struct HeadlessStadium
{
    static constexpr float kFenceDistance = 100.0f;
    static constexpr float kFenceHeight = 3.0f;
    static constexpr float kMarkerTop = 40.0f;
    static constexpr float kStandsDistance = 112.0f;
    static constexpr float kSideWallOffset = 18.0f;
    static constexpr float kBackstopDistance = 18.0f;

    // The stadium's root object with one child per collider; destroying the
    // root removes it. Null when no object can be made.
    static BrumeEngine::GameObject* Build();
};
} // namespace game
