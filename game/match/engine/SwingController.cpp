#include "game/match/engine/SwingController.h"

#include <algorithm>
#include <cmath>

#include "game/core/base/GameSettings.h"
#include "game/match/FieldDistanceConfig.h"
#include "game/match/MatchNetController.h"
#include "game/match/MatchSituation.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/ball/Ball.h"
#include "game/match/ball/BallPathCurve.h"
#include "game/match/engine/AtBatHandlers.h"
#include "game/match/engine/MatchCommands.h"
#include "game/match/engine/PlannerTuning.h"
#include "game/match/engine/PlaySyncState.h"
#include "game/match/fielding/FieldManager.h"
#include "game/match/fielding/FieldPlayInfo.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Rect.h"

namespace game
{
using BrumeEngine::Random;
using BrumeEngine::Rect;
using BrumeEngine::Vector2;
using namespace planner;

SwingController::SwingController(MatchState* match) : MatchPlanner(match)
{
    Reset();
}

void SwingController::Reset()
{
    Aim = ZoneCentre();
    CpuTarget = Aim;
    ClearSwingRequest();
    ResetCursor();
}

void SwingController::ClearSwingRequest()
{
    AimSwingPending = false;
    RolledSwingPending = false;
    RequestValue = 0;
    TriggerDepth = 0.0f;
}

void SwingController::ResetCursor()
{
    Cursor = Vector2();
    ContactDiameter = 0.0f;
    CursorLock = false;
}

void SwingController::RequestAimSwing(float depth)
{
    AimSwingPending = true;
    RolledSwingPending = false;
    TriggerDepth = depth;
}

void SwingController::RequestRolledSwing(float depth)
{
    RolledSwingPending = true;
    AimSwingPending = false;
    TriggerDepth = depth;
}

void SwingController::ComputeContactDiameter()
{
    const MatchPlayer& batter = Batter();
    const float s4 = Skill(batter, 4);
    const bool risp = MatchMath::IsRunnerInScoringPosition();
    const float p = Skill(Pitcher(), risp ? 13 : 12);
    const float percent = SG(risp ? 9 : 6);
    ContactDiameter = (HT(0) + Lerp(BC(1), BC(0), s4)) * (percent * 0.01f * MatchMath::GetSkillDiffFactor(p, s4) + 1.0f);
}

void SwingController::UpdateCursorLock(float x, float y)
{
    CursorLock = false;
    if (BattingTeam().IsUserControlled() && !GameSettings::GetFlag(2))
        CursorLock = Vector2::Distance(Cursor, Vector2(x, y)) <= ContactDiameter * 0.5f;
}

void SwingController::PlanCpuTarget(float x, float y)
{
    Aim = ZoneCentre();
    CpuTarget = ComputeCpuTarget(Batter(), x, y);
}

Vector2 SwingController::ComputeCpuTarget(const MatchPlayer& batter, float x, float y) const
{
    const float radius = HT(20) + Lerp(BC(49), BC(48), Skill(batter, 5));
    const Vector2 d = Random::get_insideUnitCircle();
    const Rect zone = MatchMath::GetZoneRect();
    Vector2 p(x + d.x * radius * 0.072f, y + d.y * radius * 0.072f);
    if (p.x < zone.get_minX())
        p.x = zone.get_minX();
    if (p.x > zone.get_maxX())
        p.x = zone.get_maxX();
    if (p.y < zone.get_minY())
        p.y = zone.get_minY();
    if (p.y > zone.get_maxY())
        p.y = zone.get_maxY();
    return p;
}

void SwingController::PlanCpuSwing(const Ball& ball)
{
    PlanCpuSwing(ball.get_PitchPoint().x, ball.get_PitchPoint().y);
}

void SwingController::PlanCpuSwing(float x, float y)
{
    TriggerDepth = Random::Range(CP(10), CP(11));
    RolledSwingPending = false;
    const MatchSituation& situation = Situation();
    AimSwingPending = DecideCpuSwing(situation.Pitch.Intent, situation.get_Balls(), situation.get_Strikes(),
                                     Batter().HandFlag, x, y);
}

int32_t SwingController::ClassifyPitchForCpu(int32_t intent, float x, float y) const
{
    Vector2 seen(x, y);
    if (intent == 1 || intent == 4)
    {
        const Vector2 d = Random::get_insideUnitCircle();
        const float size = PG(intent == 1 ? 50 : 49);
        seen = Vector2(x + d.x * size, y + d.y * size);
    }
    const bool in = MatchMath::IsInsideZone(x, y);
    const bool seenIn = MatchMath::IsInsideZone(seen.x, seen.y);
    if (in)
        return seenIn ? 0 : 1;
    return seenIn ? 2 : 3;
}

namespace
{
float CountFactor(int32_t balls, int32_t strikes)
{
    static const struct
    {
        int32_t balls, strikes, key;
    } kCounts[] = {{0, 0, 16}, {0, 2, 17}, {3, 1, 18}, {3, 2, 19}, {2, 0, 20}, {3, 0, 21}};
    for (const auto& c : kCounts)
        if (c.balls == balls && c.strikes == strikes)
            return PG(c.key);
    return 1.0f;
}

// Per cell, the key for a batter without and with the hand-side flag: the
// corners and edges swap sides.
float CellFactor(int32_t cell, bool handSide)
{
    static const int32_t kKeys[9][2] = {{34, 37}, {31, 31}, {37, 34}, {33, 36}, {30, 30},
                                        {36, 33}, {35, 38}, {32, 32}, {38, 35}};
    return PG(kKeys[std::clamp(cell, 0, 8)][handSide ? 1 : 0]);
}
} // namespace

bool SwingController::TakeNetworkSwing(bool& swing) const
{
    const PlaySyncState* sync = RequireMatch().get_SyncState();
    if (sync == nullptr || !sync->get_Flag() || !sync->Batting.present)
        return false;
    swing = !sync->Batting.take;
    return true;
}

bool SwingController::DecideCpuSwing(int32_t intent, int32_t balls, int32_t strikes, bool handSide, float x,
                                     float y) const
{
    bool networkSwing = false;
    if (TakeNetworkSwing(networkSwing))
        return networkSwing;
    const int32_t zoneClass = ClassifyPitchForCpu(intent, x, y);
    float w = 0.0f;
    float d = 1.0f;
    if (zoneClass <= 1)
        w = PG(zoneClass == 0 ? 12 : 13) * PG(39);
    else
    {
        w = PG(zoneClass == 2 ? 14 : 15) * PG(41);
        const Vector2 centre = ZoneCentre();
        const Rect zone = MatchMath::GetZoneRect();
        const float distance = std::max(std::fabs(x - centre.x) - zone.get_width() / 2.0f,
                                        std::fabs(y - centre.y) - zone.get_height() / 2.0f);
        if (distance < PB(52))
            d = PG(43);
        else if (distance < PB(53))
            d = PG(44);
        else if (distance < PB(54))
            d = PG(45);
        else if (distance < PB(55))
            d = PG(46);
        else
            d = PG(47);
    }
    const float e = CountFactor(balls, strikes);
    const float i = CellFactor(MatchMath::GetZoneCell(x, y), handSide);
    return MatchMath::PercentChance(w * d * e * i * 100.0f);
}

void SwingController::UpdatePendingSwing(const Ball& ball)
{
    if (!AimSwingPending && !RolledSwingPending)
        return;
    const float c = ball.get_PitchTime() / Situation().Pitch.FlightTime;
    const BrumeEngine::Vector3 p = ball.get_PitchPath()->EvaluateWorld(c);
    if (!(p.z <= TriggerDepth) && ball.get_PitchProgress() < 1.0f)
        return;
    MatchCommands* commands = RequireMatch().get_Commands();
    if (commands == nullptr)
        RaiseNullReference();
    if (AimSwingPending)
    {
        AimSwingPending = false;
        const Vector2 centre = ZoneCentre();
        SwingAtAim(*commands, true, centre.x + (CpuTarget.x - centre.x) * c, centre.y + (CpuTarget.y - centre.y) * c);
    }
    else
    {
        RolledSwingPending = false;
        SwingRolled(*commands, true);
    }
}

bool SwingController::IsBuntDue(const Ball& ball, float timer, float flightTime) const
{
    if (ball.get_PitchProgress() >= 1.0f || !(flightTime > 0.0f))
        return true;
    const BallPathCurve* path = ball.get_PitchPath();
    if (path == nullptr)
        return false;
    return path->EvaluateWorld((timer + FieldDistanceConfig::get_TimeOffset()) / flightTime).z < 0.1f;
}

void SwingController::SwingAtAim(MatchCommands& commands, bool fromComputer, float x, float y)
{
    if (RequireMatch().get_CurrentEvent() != 22)
        return;
    Aim = Vector2(x, y);
    commands.Swing(fromComputer);
}

void SwingController::SwingRolled(MatchCommands&, bool fromComputer)
{
    MatchState& match = RequireMatch();
    Ball* ball = match.get_Ball();
    MatchSituation& situation = Situation();
    if (ball == nullptr || ball->get_Mode() != 0 || (!fromComputer && situation.get_Swung()))
        return;
    AtBatHandlers::RollSwingRandoms();
    ResolveRolledContact(*ball, ball->get_PitchTime());
    SendAimToPresentation(1);
    if (MatchSituation::get_BatContact())
    {
        situation.set_SwingCommitted(true);
        IssueSwingCommands();
        ball->ResetPath();
    }
    if (match.get_IsOnline())
        if (MatchNetController* net = MatchState::get_CurrentNetController())
            net->SendSwing();
    FieldManager::get_Instance()->RunBaseCommand(16, -1);
}

void SwingController::SendAimToPresentation(int32_t)
{
    // Without a batter actor to map the aim to a motion, the codes are
    // "no motion" and 5.
    FieldPlayInfo& info = MatchSituation::PlayInfo();
    info.SwingMotion = -1;
    info.SwingKind = 5;
}

void SwingController::IssueSwingCommands()
{
    FieldManager* field = FieldManager::get_Instance();
    field->RunActorCommand(18, -1);
    MatchState& match = RequireMatch();
    const MatchTeam& batting = BattingTeam();
    if (!(match.get_IsOnline() && !batting.IsUserControlled() && !batting.IsAutoHosted()))
        field->RunActorCommand(19, -1);
}
} // namespace game
