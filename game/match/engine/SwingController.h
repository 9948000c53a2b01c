#pragma once
// The batter's half of the pitch-and-swing duel: the bat's aim point, the
// human batter's cursor and its lock on the pitch, the computer batter's
// target and swing-or-take decision with the depth its swing fires at, and
// what a swing does to the pitch: miss, foul or contact, and the launch of
// the batted ball (angles, exit speed) as the situation's batted-ball
// record. Every draw comes from the engine's one generator, in a fixed
// order.
#include <cstdint>

#include "game/match/MatchRecords.h"
#include "game/match/engine/MatchPlanner.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
class Ball;
class MatchCommands;
class MatchPlayer;

enum class ContactResult : int32_t
{
    Miss = 0,
    Solid = 1,
    Normal = 2,
    Foul = 3,
};

class SwingController : public MatchPlanner
{
public:
    // Aim and computer target start (and reset to) the zone centre.
    explicit SwingController(MatchState* match);
    void Reset();

    void ClearSwingRequest();
    void ResetCursor();
    void RequestAimSwing(float depth);
    void RequestRolledSwing(float depth);

    // The lock circle's diameter for this batter against this pitcher.
    void ComputeContactDiameter();
    // Locks when the pitch point lies in the lock circle around the cursor
    // of a batter played here (never with settings flag 2 on).
    void UpdateCursorLock(float x, float y);

    // The computer batter aims at the zone centre and targets near the pitch.
    void PlanCpuTarget(float x, float y);
    // A point near (x, y) by the batter's eye, kept inside the zone.
    BrumeEngine::Vector2 ComputeCpuTarget(const MatchPlayer& batter, float x, float y) const;
    // Draws the trigger depth, then whether to swing at the pitch arriving
    // at the ball's pitch point.
    void PlanCpuSwing(const Ball& ball);
    void PlanCpuSwing(float x, float y);
    // Fires a pending swing once the pitch reaches the trigger depth, or
    // arrives.
    void UpdatePendingSwing(const Ball& ball);
    // The user's bunt is due once the ball, looked at the settings' time
    // offset ahead of the pitch timer, is within 0.1 of the plate, or the
    // pitch has arrived.
    bool IsBuntDue(const Ball& ball, float timer, float flightTime) const;
    // The two ways a swing starts (the computer, the player, the network).
    void SwingAtAim(MatchCommands& commands, bool fromComputer, float x, float y);
    void SwingRolled(MatchCommands& commands, bool fromComputer);
    // The batter's swing motion for the aim point, to the play information.
    void SendAimToPresentation(int32_t mode);
    void IssueSwingCommands();

    // True when the bat met the pitch and the batted ball's flight started.
    bool ResolveAimContact(Ball& ball, float pitchTime);
    bool ResolveRolledContact(Ball& ball, float pitchTime);
    // The other side's contact of an online match, when it sent one.
    bool TakeNetworkContact(BattedBallRecord& record, bool rolled) const;
    bool DecideCpuSwing(int32_t intent, int32_t balls, int32_t strikes, bool handSide, float x, float y) const;
    // 0 in and seen in, 1 in but seen out, 2 out but seen in, 3 out.
    int32_t ClassifyPitchForCpu(int32_t intent, float x, float y) const;

    // The swing's timing value from the pitch depth: -1..1 inside the
    // hitting window; a window of no depth counts every pitch at its start.
    static float TimingValue(float depth);
    // Grade 0-4 of the depth's place in the window (0..1 inside).
    static int32_t TimingGrade(float fraction);

    ContactResult JudgeContact(float h, const BrumeEngine::Vector3& p, const BrumeEngine::Vector2& aim) const;
    // The other side's swing of an online match decides alone.
    bool TakeNetworkSwing(bool& swing) const;
    // A swing outside the window fouls the pitch off in that side's window.
    static ContactResult JudgeOffTiming(bool early, float depth);
    ContactResult JudgeAimOffset(float x, float y, const BrumeEngine::Vector2& aim) const;

    BattedBallRecord ComputeLaunch(const MatchPlayer& batter, bool solid, bool foul, const BrumeEngine::Vector3& p,
                                   const BrumeEngine::Vector2& offset, float h) const;
    float ComputeVerticalAngle(const MatchPlayer& batter, bool solid, float dy) const;
    float ComputeHorizontalAngle(const MatchPlayer& batter, bool solid, float dx, float h) const;
    static void ApplyFoulChange(BattedBallRecord& record);
    // A launch steeper than 90 degrees goes backwards: its yaw turns round.
    static void MirrorBackwardLaunch(BattedBallRecord& record);
    float ComputeExitSpeed(const MatchPlayer& batter, const MatchPlayer& pitcher, bool solid, float px, float py,
                           float offsetX, float offsetY, float h, float elevation) const;
    static float GetAngleFactor(float elevation);
    static float GetZoneDistanceFactor(float x, float y);
    float GetOffsetFactor(const MatchPlayer& batter, bool solid, float x, float y) const;
    float GetPitchPower(const MatchPlayer& pitcher, int32_t pitchType, int32_t intent) const;

    static void ComputeCurve(bool handSide, BattedBallRecord& record);

    // The rolled swing's launch for a pitch met at p (no curve).
    BattedBallRecord RollContact(const MatchPlayer& batter, const BrumeEngine::Vector3& p) const;

    BrumeEngine::Vector2 Aim;
    BrumeEngine::Vector2 CpuTarget;
    bool AimSwingPending = false;
    bool RolledSwingPending = false;
    int32_t RequestValue = 0;
    float TriggerDepth = 0.0f;
    BrumeEngine::Vector2 Cursor;
    float ContactDiameter = 0.0f;
    bool CursorLock = false;

private:
    // The foul flag, the first arc's length and the play phase of a flight.
    void RecordFlight(const Ball& ball) const;
    // A swing meets a pitch still in flight: the swing is marked; false for a
    // ball no longer pitched or a hit batter (phase 3).
    bool BeginContact(const Ball& ball);
    void RollLaunchLocked(const MatchPlayer& batter, bool above, BattedBallRecord& record) const;
    void RollLaunchFree(const MatchPlayer& batter, bool above, BattedBallRecord& record) const;
};
} // namespace game
