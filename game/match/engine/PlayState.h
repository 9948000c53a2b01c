#pragma once
// What the match state needs of the match engine's play state: the
// substitutions made during the match (the presenter's list), and the reset
// between plays. The engine's container of the computer planners
// (MatchPlayState) takes this place once the sequencer starts on a match.
#include <cstdint>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchPlayer;
class MatchTeam;

struct SubstitutionChange
{
    MatchPlayer* incoming; // borrowed: players live as long as the match
    MatchPlayer* outgoing;
    int32_t kind; // 1 replacement, 2 swap
};

class PlayState : public sys::Object
{
public:
    virtual void Reset() { ++ResetCount; }
    // Every change a team makes; the engine's container also hands it to
    // its substitution planner.
    virtual void AddSubstitution(MatchTeam* team, const SubstitutionChange& change)
    {
        (void)team;
        Substitutions.push_back(change);
    }

    std::vector<SubstitutionChange> Substitutions;
    int32_t ResetCount = 0;
};
} // namespace game
