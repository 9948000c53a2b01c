#include "game/match/engine/MatchPlayState.h"

#include "game/match/MatchPlayer.h"
#include "game/match/MatchState.h"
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

SubstitutionPlanner::SubstitutionPlanner(MatchState* match) : Match(match), Tracker(sys::New<SubstitutionTracker>(match))
{
}

void SubstitutionPlanner::AddRecord(MatchTeam* team, const SubstitutionChange& change)
{
    if (team == nullptr)
        return;
    const bool batting = Match != nullptr && Match->get_Situation() != nullptr && Match->get_BattingTeam() == team;
    (batting ? BattingChanges : FieldingChanges).push_back(change);
}

namespace
{
int32_t PositionOf(const MatchPlayer* player)
{
    if (player == nullptr)
        return 0;
    const int32_t role = player->get_ActorRole();
    return role != 0 ? role : player->GetSlot();
}
} // namespace

int32_t SubstitutionPlanner::PitchingFirst(const SubstitutionChange& change)
{
    return PositionOf(change.incoming) == 1 || change.kind == 1 ? -1 : 1;
}

int32_t SubstitutionPlanner::PinchHitterFirst(const SubstitutionChange& change)
{
    return PositionOf(change.incoming) == 10 ? -1 : 1;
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
