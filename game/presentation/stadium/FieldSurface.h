#pragma once
// Marks a stadium collider for the ball: its kind (2-4 walls and corners of
// the bounce rules, 5 a surface that ends an arc without counting as an
// obstacle, 6 the home-run marker) and a value it carries.
#include <cstdint>

#include "scripting-api/Core/MonoBehaviour.h"

namespace game
{
class FieldSurface : public BrumeEngine::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(FieldSurface, BrumeEngine::MonoBehaviour)
public:
    static constexpr int32_t kNone = 10;
    static constexpr int32_t kEndsArc = 5;
    static constexpr int32_t kMarker = 6;

    int32_t kind = kNone;
    float value = 0.0f;
};
} // namespace game
