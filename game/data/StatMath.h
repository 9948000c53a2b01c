#pragma once
// The rate and display helpers of the stat lines: earned-run average,
// innings from outs and their text, and the 16-bit sum the walk totals use.
#include <cstdint>
#include <string>

namespace game
{
struct StatMath
{
    // 99.99 when runs were earned without an out (or the rate is infinite);
    // there is no upper cap otherwise.
    static float ComputeEra(int32_t games, int32_t earnedRuns, int32_t outs);
    static float Innings(int32_t outs);
    // "5", "2/3" or "5 1/3".
    static std::string InningsText(int32_t outs);
    static uint16_t Sum16(int32_t a, int32_t b) { return static_cast<uint16_t>(uint32_t(a) + uint32_t(b)); }
    // 0 when the divisor is 0.
    static float Ratio(float value, float divisor) { return divisor == 0.0f ? 0.0f : value / divisor; }
};
} // namespace game
