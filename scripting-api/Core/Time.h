#pragma once
// The frame clock (every getter is an internal call) and the touch record.
#include <cstdint>

#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
struct Time
{
    static float get_time();
    static float get_timeSinceLevelLoad();
    static float get_deltaTime();
    static float get_fixedTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    static float get_fixedDeltaTime();
    static float get_smoothDeltaTime();
    static float get_timeScale();
    static void set_timeScale(float value);
    static int32_t get_frameCount();
    static int32_t get_renderedFrameCount();
    static float get_realtimeSinceStartup();
};

// One touch as the input call fills it (68 bytes); the six trailing floats
// (pressure, radius, stylus) are carried, not read.
struct Touch
{
    int32_t m_FingerId = 0;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta = 0.0f;
    int32_t m_TapCount = 0;
    int32_t m_Phase = 0;
    int32_t m_Type = 0;
    float m_Pressure = 0.0f, m_maximumPossiblePressure = 0.0f, m_Radius = 0.0f, m_RadiusVariance = 0.0f,
          m_AltitudeAngle = 0.0f, m_AzimuthAngle = 0.0f;

    int32_t get_fingerId() const { return m_FingerId; }
    Vector2 get_position() const { return m_Position; }
    Vector2 get_rawPosition() const { return m_RawPosition; }
    Vector2 get_deltaPosition() const { return m_PositionDelta; }
    float get_deltaTime() const { return m_TimeDelta; }
    int32_t get_tapCount() const { return m_TapCount; }
    int32_t get_phase() const { return m_Phase; }
    int32_t get_type() const { return m_Type; }
};

static_assert(sizeof(Touch) == 68, "engine layout");
} // namespace BrumeEngine

BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Touch)
