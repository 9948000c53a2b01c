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
    void SetArrivalPoint(float x, float y);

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
