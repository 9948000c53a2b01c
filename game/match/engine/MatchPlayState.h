#pragma once
// The computer planners of one match, in their order (pitch selector,
// pickoff, runner starts, swing controller, substitutions, defensive shift),
// and their reset after every play.
#include <cstdint>

#include "game/match/engine/MatchPlanners.h"
#include "game/match/engine/PitchSelector.h"
#include "game/match/engine/PlayState.h"
#include "game/match/engine/SwingController.h"

namespace game
{
class MatchState;
class MatchTeam;

class MatchPlayState : public PlayState
{
public:
    explicit MatchPlayState(MatchState* match);

    // The match's reset between plays.
    void Reset() override
    {
        PlayState::Reset();
        ResetForNextPitch();
    }
    void ResetForNextPitch();
    void AddSubstitution(MatchTeam* team, const SubstitutionChange& change) override
    {
        PlayState::AddSubstitution(team, change);
        Substitution->AddRecord(team, change);
    }

    PitchSelector* get_PitchSelector() const { return Pitches.Get(); }
    SwingController* get_SwingController() const { return Swings.Get(); }
    PickoffPlanner* get_Pickoff() const { return Pickoff.Get(); }
    RunnerStartPlanner* get_RunnerStart() const { return RunnerStart.Get(); }
    SubstitutionPlanner* get_Substitution() const { return Substitution.Get(); }
    DefenseShiftPlanner* get_DefenseShift() const { return DefenseShift.Get(); }

    sys::Ref<PitchSelector> Pitches;
    sys::Ref<PickoffPlanner> Pickoff;
    sys::Ref<RunnerStartPlanner> RunnerStart;
    sys::Ref<SwingController> Swings;
    sys::Ref<SubstitutionPlanner> Substitution;
    sys::Ref<DefenseShiftPlanner> DefenseShift;
};
} // namespace game
