#pragma once
// Integer helpers of the game's number work: rounding with halves away from
// zero, and 32-bit sums that saturate at the limits (ability values come from
// the server, and a wrapped sum would turn a large bonus negative).
#include <cmath>
#include <cstdint>
#include <limits>

namespace game
{
struct MathUtil
{
    // The nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3);
    // beyond the 32-bit range the nearest limit, NaN 0.
    static int32_t RoundToInt(float value) { return SaturateToInt32(static_cast<double>(value)); }

    static int32_t Saturate(int64_t value)
    {
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
        if (value < std::numeric_limits<int32_t>::min())
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(value);
    }
    static int32_t SaturatingAdd(int32_t a, int32_t b) { return Saturate(int64_t(a) + int64_t(b)); }

private:
    static int32_t SaturateToInt32(double value)
    {
        if (std::isnan(value))
            return 0;
        const double rounded = std::round(value);
        if (rounded >= 2147483647.0)
            return std::numeric_limits<int32_t>::max();
        if (rounded <= -2147483648.0)
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(rounded);
    }
};
} // namespace game
