#include "game/match/engine/MatchPlayState.h"

#include "game/match/fielding/FieldManager.h"

namespace game
{
MatchPlayState::MatchPlayState(MatchState* match)
    : Pitches(sys::New<PitchSelector>(match)),
      Pickoff(sys::New<PickoffPlanner>(match)),
      RunnerStart(sys::New<RunnerStartPlanner>(match)),
      Swings(sys::New<SwingController>(match)),
      Substitution(sys::New<SubstitutionPlanner>(match)),
      DefenseShift(sys::New<DefenseShiftPlanner>(match))
{
}

void MatchPlayState::ResetForNextPitch()
{
    Pitches->Reset();
    Pickoff->Reset();
    Swings->Reset();
    Substitution->ClearChanges();
    DefenseShift->Clear();
}

void RunnerStartPlanner::Reset()
{
    for (bool& go : Go)
        go = false;
    FieldManager::get_Instance()->get_PlayInfo()->ClearRunnerStarts();
}

void DefenseShiftPlanner::Update()
{
    FieldManager* field = FieldManager::get_Instance();
    field->get_PlayInfo()->FormationId = FormationId;
    field->RunActorCommand(4);
}
} // namespace game
