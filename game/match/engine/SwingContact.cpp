// What a swing does to the pitch: the contact judgement and the launch of
// the batted ball (the aim swing's computed launch and the rolled swing's
// drawn one).
#include <cmath>

#include "game/match/MatchSituation.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/ball/Ball.h"
#include "game/match/ball/BallPath.h"
#include "game/match/ball/BallPathCurve.h"
#include "game/match/ball/BallPhysics.h"
#include "game/match/engine/AtBatHandlers.h"
#include "game/match/engine/PlannerTuning.h"
#include "game/match/engine/PlaySyncState.h"
#include "game/match/engine/SwingController.h"
#include "scripting-api/Core/Mathf.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Rect.h"

namespace game
{
using BrumeEngine::Mathf;
using BrumeEngine::Random;
using BrumeEngine::Rect;
using BrumeEngine::Vector2;
using BrumeEngine::Vector3;
using namespace planner;

float SwingController::TimingValue(float depth)
{
    // Unclamped; a window of no depth gives 0/0, taken as 0 (its start).
    return 2.0f * MatchMath::InverseLerp(true, CP(10), CP(11), depth) - 1.0f;
}

int32_t SwingController::TimingGrade(float fraction)
{
    if (fraction < 0.05f)
        return 0;
    if (fraction < 0.4f)
        return 1;
    if (fraction < 0.6f)
        return 2;
    return fraction < 0.95f ? 3 : 4;
}

bool SwingController::BeginContact(const Ball& ball)
{
    if (ball.get_Mode() != 0)
        return false;
    Situation().set_Swung(true);
    if (MatchSituation::get_HitByPitch())
    {
        MatchSituation::SetPlayPhase(3);
        return false;
    }
    return true;
}

bool SwingController::ResolveAimContact(Ball& ball, float pitchTime)
{
    if (!BeginContact(ball))
        return false;
    MatchSituation& situation = Situation();
    const float c = pitchTime / situation.Pitch.FlightTime;
    const Vector3 p = ball.get_PitchPath()->EvaluateWorld(c);
    const float g = MatchMath::InverseLerp(true, CP(10), CP(11), p.z);
    const float h = 2.0f * g - 1.0f;
    situation.set_TimingGrade(TimingGrade(g));
    const ContactResult result = JudgeContact(h, p, Aim);
    if (result == ContactResult::Miss)
        return false;
    const Vector2 offset(p.x - Aim.x, p.y - Aim.y);
    const MatchPlayer& batter = Batter();
    BattedBallRecord record;
    if (!TakeNetworkContact(record, false))
        record = ComputeLaunch(batter, result == ContactResult::Solid, result == ContactResult::Foul, p, offset, h);
    situation.SetBattedBall(record);
    if (!record.Hit)
        return false;
    ball.StartFlight(record.Curve, record.ContactPoint, record.Elevation, record.Yaw, record.ExitSpeed,
                     record.CurveAngle, record.CurveStartFraction);
    RecordFlight(ball);
    return true;
}

bool SwingController::ResolveRolledContact(Ball& ball, float pitchTime)
{
    if (!BeginContact(ball))
        return false;
    MatchSituation& situation = Situation();
    const Vector3 p = ball.get_PitchPath()->EvaluateWorld(pitchTime / situation.Pitch.FlightTime);
    situation.set_TimingGrade(2);
    // Left and bottom edges in, right and top edges out.
    if (!MatchMath::GetZoneRect().Contains(Vector2(p.x, p.y)))
        return false;
    const BattedBallRecord record = RollContact(Batter(), p);
    situation.SetBattedBall(record);
    if (!record.Hit)
        return false;
    ball.StartFlight(false, record.ContactPoint, record.Elevation, record.Yaw, record.ExitSpeed, 0.0f, 0.0f);
    RecordFlight(ball);
    return true;
}

void SwingController::RecordFlight(const Ball& ball) const
{
    const BallPath* path = ball.get_Path();
    if (path == nullptr)
        return;
    MatchSituation::SetFoulFlag(BallPhysics::IsFoul(*path, -1));
    const Vector3 end = path->GetArcEnd(0);
    MatchSituation::SetBattedBallDistance(std::sqrt(end.x * end.x + end.y * end.y + end.z * end.z));
    MatchSituation::SetPlayPhase(
        PlayOutcome::FromBattedBall(Situation(), path->FindFirstMarkerArc(), path->FindOutOfPlayArc() >= 0));
}

bool SwingController::TakeNetworkContact(BattedBallRecord& record, bool rolled) const
{
    const PlaySyncState* sync = RequireMatch().get_SyncState();
    if (sync == nullptr || !sync->get_Flag())
        return false;
    const PlaySyncState::BattingPart& batting = sync->Batting;
    record = BattedBallRecord();
    if (batting.noContact)
        return true;
    if (!batting.hit)
        return false;
    record.Hit = true;
    record.ContactPoint = batting.contactPosition;
    record.Elevation = batting.elevation;
    record.Yaw = batting.yaw;
    record.ExitSpeed = batting.exitSpeed;
    if (!rolled)
        ComputeCurve(Batter().HandFlag, record);
    return true;
}

void SwingController::ComputeCurve(bool handSide, BattedBallRecord& record)
{
    record.Curve = true;
    record.CurveAngle = BallPhysics::CurveAngle(handSide, record.Elevation, record.Yaw, record.ExitSpeed);
    record.CurveStartFraction = BallPhysics::CurveStartFraction(record.ExitSpeed);
}

ContactResult SwingController::JudgeContact(float h, const Vector3& p, const Vector2& aim) const
{
    const PlaySyncState* sync = RequireMatch().get_SyncState();
    if (sync != nullptr && sync->get_Flag())
    {
        if (sync->Batting.noContact)
            return ContactResult::Miss;
        if (sync->Batting.hit)
            return ContactResult::Normal;
    }
    if (h < -1.0f)
        return JudgeOffTiming(true, p.z);
    if (h > 1.0f)
        return JudgeOffTiming(false, p.z);
    return JudgeAimOffset(p.x, p.y, aim);
}

ContactResult SwingController::JudgeOffTiming(bool early, float depth)
{
    const float from = CP(early ? 9 : 13);
    const float to = CP(early ? 8 : 12);
    return from < depth && depth < to ? ContactResult::Foul : ContactResult::Miss;
}

ContactResult SwingController::JudgeAimOffset(float x, float y, const Vector2& aim) const
{
    const float dx = std::fabs(x - aim.x);
    const float dy = std::fabs(y - aim.y);
    if (2.0f * dx <= HT(1) && 2.0f * dy <= HT(2))
        return ContactResult::Solid;
    if (!(2.0f * dx <= HT(3) && 2.0f * dy <= HT(4)))
        return ContactResult::Miss;
    const MatchPlayer& batter = Batter();
    if (!CursorLock && !MatchMath::PercentChance(HT(21) * 100.0f + Lerp(BC(51), BC(50), Skill(batter, 0))))
        return ContactResult::Miss;
    return MatchMath::PercentChance(HT(22) * 100.0f + Lerp(BC(53), BC(52), Skill(batter, 1))) ? ContactResult::Foul
                                                                                            : ContactResult::Normal;
}

BattedBallRecord SwingController::ComputeLaunch(const MatchPlayer& batter, bool solid, bool foul, const Vector3& p,
                                                const Vector2& offset, float h) const
{
    BattedBallRecord record;
    record.Hit = true;
    record.ContactPoint = p;
    record.Elevation = ComputeVerticalAngle(batter, solid, offset.y);
    record.Yaw = ComputeHorizontalAngle(batter, solid, offset.x, h);
    if (foul)
        ApplyFoulChange(record);
    MirrorBackwardLaunch(record);
    record.ExitSpeed =
        ComputeExitSpeed(batter, Pitcher(), solid, p.x, p.y, offset.x, offset.y, h, record.Elevation);
    ComputeCurve(batter.HandFlag, record);
    return record;
}

float SwingController::ComputeVerticalAngle(const MatchPlayer& batter, bool solid, float dy) const
{
    const float s1 = Skill(batter, 1);
    const float e = 2.0f * dy / HT(solid ? 2 : 4);
    float bound;
    if (solid)
        bound = e >= 0.0f ? HT(44) + Lerp(BC(35), BC(34), s1) : HT(45) + Lerp(BC(37), BC(36), s1);
    else
        bound = e >= 0.0f ? HT(48) + Lerp(BC(43), BC(42), s1) : HT(49) + Lerp(BC(45), BC(44), s1);
    return Mathf::Lerp(HT(41), bound, std::fabs(e));
}

float SwingController::ComputeHorizontalAngle(const MatchPlayer& batter, bool solid, float dx, float h) const
{
    const float s1 = Skill(batter, 1);
    const float m = h < 0.0f ? Mathf::Lerp(0.0f, HT(39), -h) : Mathf::Lerp(0.0f, HT(40), h);
    const float e = 2.0f * dx / HT(solid ? 1 : 3);
    float bound;
    if (solid)
        bound = e >= 0.0f ? HT(42) + Lerp(BC(31), BC(30), s1) : HT(43) + Lerp(BC(33), BC(32), s1);
    else
        bound = e >= 0.0f ? HT(46) + Lerp(BC(39), BC(38), s1) : HT(47) + Lerp(BC(41), BC(40), s1);
    const float w = Mathf::Lerp(0.0f, bound, std::fabs(e));
    return batter.HandFlag ? -(m + w) : m + w;
}

void SwingController::ApplyFoulChange(BattedBallRecord& record)
{
    if (MatchMath::PercentChance(HT(23) * 100.0f))
        record.Elevation = Random::Range(HT(24), HT(25));
    else if (record.Yaw < 0.0f)
        record.Yaw = Random::Range(HT(26), HT(27));
    else
        record.Yaw = Random::Range(HT(28), HT(29));
}

void SwingController::MirrorBackwardLaunch(BattedBallRecord& record)
{
    if (!(record.Elevation > 90.0f))
        return;
    if (record.Yaw > 90.0f)
        record.Yaw -= 180.0f;
    else if (record.Yaw < -90.0f)
        record.Yaw += 180.0f;
    else
        record.Yaw = -record.Yaw;
}

float SwingController::GetAngleFactor(float a)
{
    if (a < -50.0f)
        return HT(50);
    if (a < -40.0f)
        return HT(51);
    if (a < -30.0f)
        return HT(52);
    if (a < -20.0f)
        return HT(53);
    if (a < -10.0f)
        return HT(54);
    for (int32_t step = 0; step < 7; ++step) // 90, 80, ... 30 degrees
        if (a > 90.0f - 10.0f * static_cast<float>(step))
            return HT(61 - step);
    return 1.0f;
}

float SwingController::GetZoneDistanceFactor(float x, float y)
{
    const Vector3 centre = MatchMath::GetZoneCentre();
    const Rect zone = MatchMath::GetZoneRect();
    const float d = std::max(std::fabs(x - centre.x) - zone.get_width() / 2.0f,
                             std::fabs(y - centre.y) - zone.get_height() / 2.0f);
    if (d <= 0.0f)
        return 1.0f;
    for (int32_t band = 0; band < 4; ++band)
        if (d < CP(14 + band))
            return CP(18 + band);
    return CP(22);
}

float SwingController::GetOffsetFactor(const MatchPlayer& batter, bool solid, float x, float y) const
{
    const float s2 = Skill(batter, 2);
    auto l = [s2](int32_t k) { return Lerp(BC(k + 1), BC(k), s2); };
    float nx, ny;
    if (solid)
    {
        nx = 2.0f * x / HT(1);
        ny = 2.0f * y / HT(2);
    }
    else
    {
        // Past the solid box, the place across the ring out to the outer box.
        auto ring = [](float v, float inner, float outer) {
            if (std::fabs(2.0f * v) <= inner)
                return 0.0f;
            return (v < 0.0f ? 2.0f * v + inner : 2.0f * v - inner) / (outer - inner);
        };
        nx = ring(x, HT(1), HT(3));
        ny = ring(y, HT(2), HT(4));
    }
    const bool pulled = (nx < 0.0f) != batter.HandFlag;
    const float nearX = pulled ? HT(34) * l(58) : HT(33) * l(56);
    if (solid)
        return Mathf::Lerp(1.0f, nearX, std::fabs(nx)) * Mathf::Lerp(1.0f, HT(35) * l(60), std::fabs(ny));
    const float farX = pulled ? HT(37) * l(64) : HT(36) * l(62);
    return Mathf::Lerp(nearX, farX, std::fabs(nx)) * Mathf::Lerp(HT(35) * l(60), HT(38) * l(66), std::fabs(ny));
}

float SwingController::GetPitchPower(const MatchPlayer& pitcher, int32_t pitchType, int32_t intent) const
{
    float power = Skill(pitcher, MatchMath::IsPitchInGroup(pitcher, pitchType) ? 14 : 15);
    const float fatigue = static_cast<float>(pitcher.get_Fatigue());
    if (fatigue >= 1.0f && fatigue > CPB(40))
        power *= 1.0f - FatigueLoss(fatigue, CPB(40), CPB(41), CPB(45));
    switch (intent)
    {
    case 0:
        power *= CPB(69);
        break;
    case 1:
        power *= CPB(67);
        break;
    case 2:
        power *= CPB(66);
        break;
    case 3:
        power *= CPB(65);
        break;
    case 4:
        power *= CPB(68) * CPB(20);
        break;
    default:
        break;
    }
    return std::fmin(std::fmax(power, CP(1)), CP(0));
}

float SwingController::ComputeExitSpeed(const MatchPlayer& batter, const MatchPlayer& pitcher, bool solid, float px,
                                        float py, float offsetX, float offsetY, float h, float elevation) const
{
    const PitchRecord& pitch = Situation().Pitch;
    const bool primary = MatchMath::IsPitchInGroup(pitcher, pitch.PitchType);
    const float power = GetPitchPower(pitcher, pitch.PitchType, pitch.Intent);

    float speed = HT(32);
    speed *= Lerp(BC(55), BC(54), Skill(batter, 3));
    speed *= Mathf::Lerp(HT(30), HT(31), (h + 1.0f) * 0.5f);
    speed *= GetOffsetFactor(batter, solid, offsetX, offsetY);
    speed *= GetAngleFactor(elevation);
    speed *= GetZoneDistanceFactor(px, py);
    speed *= CursorLock ? HT(5) + Lerp(BC(3), BC(2), Skill(batter, 4)) : 1.0f;
    speed *= primary ? 1.0f - (CPB(23) + Lerp(PC(17), PC(16), power)) : 1.0f - (CPB(24) + Lerp(PC(19), PC(18), power));
    const float r = Random::Range(CPB(25), CPB(25) + Lerp(PC(9), PC(8), Skill(pitcher, 18)));
    speed *= 1.0f + r * SG(primary ? 2 : 3) * 0.01f * MatchMath::GetSkillDiffFactor(power, Skill(batter, 2));
    return speed;
}

BattedBallRecord SwingController::RollContact(const MatchPlayer& batter, const Vector3& p) const
{
    BattedBallRecord record;
    if (TakeNetworkContact(record, true))
        return record;
    record.Hit = true;
    record.ContactPoint = p;
    const bool above = p.y > MatchMath::GetZoneCentre().y;
    if (CursorLock)
        RollLaunchLocked(batter, above, record);
    else
        RollLaunchFree(batter, above, record);
    return record;
}

void SwingController::RollLaunchLocked(const MatchPlayer& batter, bool above, BattedBallRecord& record) const
{
    const float s1 = Skill(batter, 1);
    record.ExitSpeed = Random::Range(HT(6) + Lerp(BC(5), BC(4), s1), HT(6));
    if (MatchMath::PercentChance(50.0f))
        record.Yaw = Random::Range(Lerp(BC(7), BC(6), s1), HT(7));
    else
        record.Yaw = Random::Range(Lerp(BC(9), BC(8), s1), HT(8));
    if (above)
        record.Elevation = Random::Range(HT(11) + Lerp(BC(13), BC(12), s1), HT(9) + Lerp(BC(10), BC(11), s1));
    else
        record.Elevation = Random::Range(HT(11) + Lerp(BC(15), BC(14), s1), HT(10) + Lerp(BC(13), BC(12), s1));
}

void SwingController::RollLaunchFree(const MatchPlayer& batter, bool above, BattedBallRecord& record) const
{
    const float s1 = Skill(batter, 1);
    record.ExitSpeed = Random::Range(HT(12) + Lerp(BC(17), BC(16), s1), HT(12));
    if (MatchMath::PercentChance(HT(18) + Lerp(BC(29), BC(28), s1)))
    {
        // Topped straight into the ground foul.
        record.Yaw = -60.0f;
        record.Elevation = -10.0f;
        return;
    }
    if (MatchMath::PercentChance(50.0f))
        record.Yaw = Random::Range(Lerp(BC(19), BC(18), s1), HT(13));
    else
        record.Yaw = Random::Range(Lerp(BC(21), BC(20), s1), HT(14));
    if (above)
        record.Elevation = Random::Range(HT(16) + Lerp(BC(25), BC(24), s1), HT(15) + Lerp(BC(23), BC(22), s1));
    else
        record.Elevation = Random::Range(HT(17) + Lerp(BC(27), BC(26), s1), HT(16) + Lerp(BC(25), BC(24), s1));
}
} // namespace game
