#pragma once
// Short names of the tuning lists the pitch and swing planners read, as
// their tables number them, and the skill helpers over a match player.
// Internal to the planners' sources.
#include <cstdint>

#include "game/core/MatchValueTables.h"
#include "game/core/ParamTables.h"
#include "game/data/MatchCurveTables.h"
#include "game/data/SkillDiffTables.h"
#include "game/match/MatchMath.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchPlayerAbilities.h"

namespace game::planner
{
// First palette: skill range, distances, the hitting window and its bands.
inline float CP(int32_t i)
{
    return ParamListB::Get(i);
}
// Second palette: pitch tuning.
inline float CPB(int32_t i)
{
    return ParamListD::Get(i);
}
inline float PC(int32_t i)
{
    return PitchingCurve::Get(i);
}
inline float BC(int32_t i)
{
    return BattingCurve::Get(i);
}
inline float HT(int32_t i)
{
    return HittingTuning::Get(i);
}
inline float SG(int32_t i)
{
    return SkillDiffParams::Get(i);
}
inline float PG(int32_t i)
{
    return EngineTuningGrid::Get(i);
}
inline float PB(int32_t i)
{
    return TuningTable::GetValue(i);
}
// `low` at the lowest skill, `high` at the highest.
inline float Lerp(float low, float high, float skill)
{
    return MatchMath::LerpByAbility(low, high, skill);
}
inline float Skill(const MatchPlayer& player, int32_t index)
{
    return player.Abilities->GetSkillValue(index);
}
inline BrumeEngine::Vector2 ZoneCentre()
{
    const BrumeEngine::Vector3 centre = MatchMath::GetZoneCentre();
    return BrumeEngine::Vector2(centre.x, centre.y);
}
// A fatigued pitcher's loss: 0 up to `from`, the full percent at `to`.
inline float FatigueLoss(float fatigue, float from, float to, float percent)
{
    return MatchMath::InverseLerp(false, from, to, fatigue) * percent * 0.01f;
}
} // namespace game::planner
