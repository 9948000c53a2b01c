#include "game/data/StatMath.h"

#include <cmath>

namespace game
{
namespace
{
constexpr float kNoOutsEra = 99.99f;
}

float StatMath::ComputeEra(int32_t games, int32_t earnedRuns, int32_t outs)
{
    if (outs == 0)
        return earnedRuns >= 1 && games >= 1 ? kNoOutsEra : 0.0f;
    const float era = static_cast<float>(earnedRuns) * 27.0f / static_cast<float>(outs);
    if (std::isinf(era))
        return kNoOutsEra;
    if (std::isnan(era))
        return games < 1 ? 0.0f : kNoOutsEra;
    return era;
}

float StatMath::Innings(int32_t outs)
{
    const float innings = static_cast<float>(outs) / 3.0f;
    return std::isnan(innings) ? 0.0f : innings;
}

std::string StatMath::InningsText(int32_t outs)
{
    const int32_t whole = outs / 3;
    const int32_t thirds = outs % 3;
    if (thirds == 0)
        return std::to_string(whole);
    if (whole == 0)
        return std::to_string(thirds) + "/3";
    return std::to_string(whole) + " " + std::to_string(thirds) + "/3";
}
} // namespace game
