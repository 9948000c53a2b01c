#pragma once

// Float helpers shared by the math code. No standard headers, like Vector3f.h:
// <limits> and <cmath> cost more to parse than these few lines.

inline constexpr float kInfinity = __builtin_huge_valf();

// A double as a 32-bit integer, truncated: out-of-range values saturate to
// the integer limits and NaN gives 0 (a plain cast leaves both undefined).
inline constexpr int SaturatingToInt32(double value)
{
    if (value != value)
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

// from at t = 0, to at t = 1; t is not clamped.
inline constexpr float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}
