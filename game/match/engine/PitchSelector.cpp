#include "game/match/engine/PitchSelector.h"

#include <algorithm>

#include "game/core/base/GameLog.h"
#include "game/core/base/GameSettings.h"
#include "game/match/MatchSituation.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/data/BallTables.h"
#include "game/match/ball/Ball.h"
#include "game/match/engine/PlannerTuning.h"
#include "game/match/engine/PlaySyncState.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Mathf.h"
#include "scripting-api/Core/Quaternion.h"

namespace game
{
using BrumeEngine::Random;
using BrumeEngine::Vector2;
using BrumeEngine::Vector3;

using namespace planner;

PitchSelector::PitchSelector(MatchState* match) : MatchPlanner(match)
{
    Reset();
}

void PitchSelector::Reset()
{
    PlannedType = 0;
    PlannedLocation = ZoneCentre();
    PlannedIntent = kUndecided;
}

void PitchSelector::SetPlan(int32_t type, int32_t intent, const Vector2& location)
{
    PlannedType = type;
    PlannedIntent = intent;
    PlannedLocation = location;
}

void PitchSelector::PlanDefaultPitch()
{
    bool centreOnly = false;
    if (!RequireMatch().get_IsNetworkMode() && FieldingTeam().get_TeamKind() == 0)
        centreOnly = MatchMath::PercentChance(PG(76));
    MatchPlayer& pitcher = Pitcher();
    const int32_t type = pitcher.Abilities->PickPitchCode();
    const Vector2 location = pitcher.Abilities->RandomPointInCell(centreOnly);
    SetPlan(type, kUndecided, location);
}

void PitchSelector::ThrowPitch()
{
    int32_t type = PlannedType;
    Vector2 location = PlannedLocation;
    int32_t intent = PlannedIntent;
    int32_t grade = 3;
    if (!TakeNetworkPitch(type, location, grade, intent))
    {
        switch (GameSettings::GetValue(62))
        {
        case 1:
            if (intent == kUndecided)
                intent = RollIntent();
            grade = intent == 4 ? RollCommandGrade(true, location.x, location.y) : 3;
            break;
        case 0:
            if (intent == kUndecided)
            {
                intent = RollIntent();
                grade = RollCommandGrade(false, location.x, location.y);
            }
            if (grade == 3)
                grade = GradeForIntent(intent);
            ApplyCommandGrade(grade, type, location, intent);
            break;
        default:
            break;
        }
    }
    MatchPlayer& pitcher = Pitcher();
    if (type <= 0)
        type = pitcher.Abilities->FirstFilledCode();

    PitchRecord record;
    record.PitchType = type;
    record.Target = location;
    record.Aim = GetBreakCorrectedAim(type, location);
    record.Arrival = Vector2();
    record.Intent = intent;
    record.CommandGrade = grade;
    record.SpeedDraw = Random::get_value();
    record.FlightTime = ComputeFlightTime(pitcher, type, intent, record.SpeedDraw);
    record.Quality = ComputeQuality(type, intent);
    Situation().SetPitchRecord(record);
}

void PitchSelector::ThrowIntentionalBall()
{
    PitchRecord record;
    record.PitchType = PlannedType;
    record.Target = PlannedLocation;
    record.Aim = PlannedLocation;
    record.Arrival = Vector2();
    record.Intent = 1;
    record.CommandGrade = 3;
    record.SpeedDraw = 1.0f;
    record.FlightTime = ComputeFlightTime(Pitcher(), PlannedType, 1, 1.0f);
    record.Quality = ComputeQuality(PlannedType, 1);
    Situation().SetPitchRecord(record);
}

bool PitchSelector::TakeNetworkPitch(int32_t& type, Vector2& location, int32_t& grade, int32_t& intent) const
{
    const PlaySyncState* sync = RequireMatch().get_SyncState();
    if (sync == nullptr || !sync->get_Flag() || !sync->Pitch.present)
        return false;
    const MatchPlayerAbilities& pitches = *Pitcher().Abilities;
    type = pitches.GetCodeAt(sync->Pitch.slotIndex);
    if (type <= 0)
        type = pitches.FirstFilledCode();
    location = Vector2(sync->Pitch.position.x, sync->Pitch.position.y);
    grade = 3;
    intent = 1;
    return true;
}

void PitchSelector::SetArrivalPoint(float x, float y)
{
    Situation().Pitch.Arrival = Vector2(x, y);
}

void PitchSelector::UpdateHitBatterFlag(const Ball& ball)
{
    const PlaySyncState* sync = RequireMatch().get_SyncState();
    bool hit = false;
    if (sync != nullptr && sync->get_Flag() && sync->Pitch.hitBatter)
        hit = true;
    else
    {
        const float x = ball.get_PitchPoint().x;
        const bool inBody = Batter().HandFlag ? x >= 0.48f && x <= 0.98f : x >= -0.98f && x <= -0.48f;
        hit = Situation().Pitch.CommandGrade == 1 || inBody;
    }
    MatchSituation::SetHitByPitch(hit);
}

void PitchSelector::UpdateLowPitchBounce(const Ball& ball)
{
    MatchSituation& situation = Situation();
    LowPitchBounceRecord record;
    const bool low = situation.get_Balls() <= 2 && !(situation.get_Strikes() >= 2 && situation.get_Swung()) &&
                     situation.Pitch.CommandGrade == 2;
    // No catcher actor stands behind the plate in this simulation, so none
    // blocks (the block roll draws only with one).
    if (low)
    {
        record.Values[0] = Random::Range(CPB(50), CPB(49));
        record.Values[1] = Random::Range(CPB(51), CPB(52));
        record.Values[2] = Random::Range(CPB(54), CPB(53));
        record.Location = Vector3(ball.get_PitchPoint().x, ball.get_PitchPoint().y, 0.0f);
        record.Present = 1;
    }
    situation.SetLowPitchBounce(record);
}

int32_t PitchSelector::RollIntent() const
{
    const float control = Pitcher().Abilities->GetSkillPairAverage(9);
    const float w3 = Lerp(PG(1), PG(0), control);
    const float w2 = Lerp(PG(3), PG(2), control);
    const float w1 = Lerp(PG(5), PG(4), control);
    const float w4 = Lerp(PG(7), PG(6), control);
    const float r = Random::Range(0.0f, 100.0f);
    if (r < w3)
        return 3;
    if (r < w3 + w2)
        return 2;
    if (r < w3 + w2 + w1)
        return 1;
    if (r < w3 + w2 + w1 + w4)
        return 4;
    return 0;
}

int32_t PitchSelector::RollCommandGrade(bool rollToTotal, float x, float y) const
{
    MatchPlayer& pitcher = Pitcher();
    const float s19 = Skill(pitcher, 19);
    const float b1 = Skill(Batter(), 1);
    const float fatigue = static_cast<float>(pitcher.get_Fatigue());

    const float u = Random::Range(0.0f, 1.0f);
    float a = std::max(0.0f, CPB(17) + Lerp(PC(11), PC(10), s19));
    float v = 0.0f;
    const bool inside = Batter().HandFlag ? x > CPB(48) : x < -CPB(48);
    if (inside)
        v = std::max(0.0f, CPB(18) + Lerp(PC(13), PC(12), s19));
    float w = 0.0f;
    if (y < CPB(47))
        w = std::max(0.0f, CPB(19) + Lerp(PC(15), PC(14), s19));
    if (fatigue > 0.0f && fatigue > CPB(41))
        a += FatigueLoss(fatigue, CPB(41), CPB(31), CPB(46));

    const float g = MatchMath::GetSkillDiffFactor(s19, b1);
    a *= SG(10) * 0.01f * g + 1.0f;
    const float f = a + v * (SG(11) * 0.01f * g + 1.0f);
    const float e = w * (SG(12) * 0.01f * g + 1.0f) + f;
    const float r = rollToTotal ? Random::Range(0.0f, e) : u;
    if (!(e > r))
        return 3;
    if (r < a)
        return 0;
    return r < f ? 1 : 2;
}

int32_t PitchSelector::GradeForIntent(int32_t intent)
{
    if (intent == 4)
        return 2;
    return intent == 0 ? 0 : 3;
}

void PitchSelector::ApplyCommandGrade(int32_t grade, int32_t& type, Vector2& location, int32_t& intent) const
{
    switch (grade)
    {
    case 0:
        intent = 4;
        location = ZoneCentre();
        type = Pitcher().Abilities->FirstFilledCode();
        break;
    case 1:
        location.x = Batter().HandFlag ? 0.55f : -0.55f;
        break;
    case 2:
        location.y = 0.1f;
        break;
    case 3: {
        const Vector2 scatter = MatchMath::RollPitchScatter(location.x, location.y);
        location = Vector2(location.x + scatter.x, location.y + scatter.y);
        break;
    }
    default:
        break;
    }
}

float PitchSelector::ComputeFlightTime(MatchPlayer& pitcher, int32_t type, int32_t intent, float draw)
{
    const TrajectoryRow* row = BallTrajectoryTable::Find(type, true);
    if (row == nullptr)
        return 0.0f;
    return FlightTimeFromRow(pitcher, row->id, row->speedAtLowRating, row->speedAtHighRating, row->unitDivisor, intent,
                             draw);
}

float PitchSelector::GetFlightTime(int32_t type, int32_t intent, float draw) const
{
    return ComputeFlightTime(Pitcher(), type, intent, draw);
}

float PitchSelector::FlightTimeFromRow(MatchPlayer& pitcher, int32_t rowId, float speedAtLowRating,
                                       float speedAtHighRating, float unitDivisor, int32_t intent, float draw)
{
    const float distance = CP(2);
    const float rating = pitcher.Abilities->GetPitchValue(rowId, 1);
    const float top = Lerp(speedAtLowRating, speedAtHighRating, rating);
    float speed = BrumeEngine::Mathf::Lerp(top - top * CPB(26), top, draw);
    const float fatigue = static_cast<float>(pitcher.get_Fatigue());
    if (fatigue > 0.0f && fatigue > CPB(37))
        speed *= 1.0f - FatigueLoss(fatigue, CPB(37), CPB(38), CPB(42));
    float factor = 1.0f;
    switch (intent)
    {
    case 0:
        factor = CPB(64);
        break;
    case 1:
        factor = CPB(62);
        break;
    case 2:
        factor = CPB(61);
        break;
    case 3:
        factor = CPB(60);
        break;
    case 4:
        speed *= CPB(63);
        factor = CPB(21);
        break;
    default:
        break;
    }
    return distance * 3600.0f / (speed * factor / unitDivisor);
}

float PitchSelector::ComputeQuality(int32_t type, int32_t intent) const
{
    MatchPlayer& pitcher = Pitcher();
    float q = pitcher.Abilities->GetPitchValue(type, 0);
    const float fatigue = static_cast<float>(pitcher.get_Fatigue());
    if (fatigue > 0.0f && CPB(38) < fatigue)
        q *= 1.0f - FatigueLoss(fatigue, CPB(38), CPB(39), CPB(43));
    float quality = MatchMath::AbilityRatio(q);
    if (intent == 4)
        quality *= CPB(22);
    return quality;
}

Vector2 PitchSelector::GetBreakCorrectedAim(int32_t type, const Vector2& target)
{
    const TrajectoryRow* rowA = BallTrajectoryTable::Find(type, true);
    const TrajectoryRow* rowB = BallTrajectoryTable::Find(type, false);
    if (rowA == nullptr || rowB == nullptr)
        return target;
    return CorrectAimByRows(target, rowA->pointsA, rowA->count, rowB->pointsA);
}

Vector2 PitchSelector::CorrectAimByRows(const Vector2& target, std::span<const Vector3> rowA, int32_t countA,
                                       std::span<const Vector3> rowB)
{
    const int64_t last = int64_t(countA) - 1;
    if (last < 0 || last >= static_cast<int64_t>(rowA.size()) || last >= static_cast<int64_t>(rowB.size()))
    {
        GameLog::ErrorFormat("Pitch break: point {0} is past a trajectory row ({1} and {2} points); aiming at the target.",
                             {sys::Box<int32_t>(static_cast<int32_t>(last)),
                              sys::Box<int32_t>(static_cast<int32_t>(rowA.size())),
                              sys::Box<int32_t>(static_cast<int32_t>(rowB.size()))});
        return target;
    }
    const Vector3& p = rowA[static_cast<size_t>(last)];
    const Vector3& q = rowB[static_cast<size_t>(last)];
    return Vector2(target.x - p.x + q.x, target.y + p.y - q.y);
}
} // namespace game
