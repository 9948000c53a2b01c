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

struct SubstitutionRecord
{
    MatchPlayer* entering; // borrowed: players live as long as the match
    MatchPlayer* leaving;
    int32_t kind; // 1 replacement, 2 swap
};

class PlayState : public sys::Object
{
public:
    virtual void Reset() { ++ResetCount; }

    std::vector<SubstitutionRecord> Substitutions;
    int32_t ResetCount = 0;
};
} // namespace game
