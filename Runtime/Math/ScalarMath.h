#pragma once

// Float helpers shared by the math code. No standard headers, like Vector3f.h:
// <limits> and <cmath> cost more to parse than these few lines.

inline constexpr float kInfinity = __builtin_huge_valf();

// from at t = 0, to at t = 1; t is not clamped.
inline constexpr float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}
