#pragma once
// Batted-ball distance limits (metres from home) the match's sounds, camera
// and reactions go by, and the time the user's bunt looks ahead of the
// pitch (seconds; none until the settings give one).

namespace game
{
class FieldDistanceConfig
{
public:
    static constexpr float get_ShallowLimit() { return 50.0f; }
    static constexpr float get_MiddleLimit() { return 70.0f; }
    static constexpr float get_DeepLimit() { return 90.0f; }
    static constexpr float get_WallLimit() { return 130.0f; }
    static float get_TimeOffset() { return s_TimeOffset; }
    static void set_TimeOffset(float seconds) { s_TimeOffset = seconds; }

private:
    static inline float s_TimeOffset = 0.0f;
};
} // namespace game
