#pragma once
// The fielding side's pitch: the plan (type, target in the strike-zone
// plane, intent; a computer pitcher draws it, a human one's input writes it)
// and its delivery, which rolls intent and command grade, moves the target
// by the grade, corrects the aim for the pitch's break, and works out speed,
// flight time and quality into the situation's pitch record.
// Every draw comes from the engine's one generator, in a fixed order.
#include <cstdint>
#include <span>

#include "game/match/engine/MatchPlanner.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
class Ball;
class MatchPlayer;

class PitchSelector : public MatchPlanner
{
public:
    static constexpr int32_t kUndecided = 5;

    // The plan starts (and resets to) type 0 at the zone centre, undecided.
    explicit PitchSelector(MatchState* match);
    void Reset();

    int32_t get_PlannedType() const { return PlannedType; }
    void set_PlannedType(int32_t type) { PlannedType = type; }
    BrumeEngine::Vector2 get_PlannedLocation() const { return PlannedLocation; }
    void set_PlannedLocation(const BrumeEngine::Vector2& location) { PlannedLocation = location; }
    int32_t get_PlannedIntent() const { return PlannedIntent; }
    void set_PlannedIntent(int32_t intent) { PlannedIntent = intent; }
    void SetPlan(int32_t type, int32_t intent, const BrumeEngine::Vector2& location);

    // The computer pitcher's plan; the intent is left undecided.
    void PlanDefaultPitch();
    // Completes a copy of the plan into the situation's pitch record; the
    // plan itself is kept.
    void ThrowPitch();
    // The plan as it stands: no roll, intent 1, the slowest draw.
    void ThrowIntentionalBall();
    void SetArrivalPoint(float x, float y);
    // Whether the pitch arriving at the ball's pitch point hits the batter.
    void UpdateHitBatterFlag(const Ball& ball);
    // A low pitch the catcher does not block bounces away: its draws and
    // place, else an empty record.
    void UpdateLowPitchBounce(const Ball& ball);
    // The other side's pitch of an online match, when it sent one.
    bool TakeNetworkPitch(int32_t& type, BrumeEngine::Vector2& location, int32_t& grade, int32_t& intent) const;

    // Seconds from release to the plate for the pitcher's pitch of `type`;
    // 0 (logged by the table) when the type has no trajectory row.
    static float ComputeFlightTime(MatchPlayer& pitcher, int32_t type, int32_t intent, float draw);
    float GetFlightTime(int32_t type, int32_t intent, float draw) const;

    // Seconds from release to the plate from the pitch's trajectory values:
    // the repertoire id the rating is read for, the top speeds at the lowest
    // and highest rating, and the row's divisor of the speed.
    static float FlightTimeFromRow(MatchPlayer& pitcher, int32_t rowId, float speedAtLowRating, float speedAtHighRating,
                                   float unitDivisor, int32_t intent, float draw);
    float ComputeQuality(int32_t type, int32_t intent) const;

    int32_t RollIntent() const;
    // 0 centre, 1 inside, 2 low, 3 ordinary (no mistake drawn).
    int32_t RollCommandGrade(bool rollToTotal, float x, float y) const;
    static int32_t GradeForIntent(int32_t intent);
    // Changes the pitch being thrown (not the plan) by the grade.
    void ApplyCommandGrade(int32_t grade, int32_t& type, BrumeEngine::Vector2& location, int32_t& intent) const;

    // The target moved by the break between the pitch's two trajectory rows;
    // the target itself when either row is missing.
    static BrumeEngine::Vector2 GetBreakCorrectedAim(int32_t type, const BrumeEngine::Vector2& target);
    // Row A's last point against row B's point of the same index; a row B
    // shorter than row A's count (or an empty row A) keeps the target and
    // logs.
    static BrumeEngine::Vector2 CorrectAimByRows(const BrumeEngine::Vector2& target,
                                                 std::span<const BrumeEngine::Vector3> rowA, int32_t countA,
                                                 std::span<const BrumeEngine::Vector3> rowB);

    int32_t PlannedType = 0;
    BrumeEngine::Vector2 PlannedLocation;
    int32_t PlannedIntent = kUndecided;
};
} // namespace game
