#pragma once
// The base of the computer planners a match keeps around each pitch: the
// match they work on and the players of the moment (the batting team's
// batter, the fielding team's pitcher). A missing match or player raises the
// runtime's null-reference error, as reading a part of a missing match does.
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchPlayer;
class MatchSituation;
class MatchState;
class MatchTeam;

class MatchPlanner : public sys::Object
{
public:
    explicit MatchPlanner(MatchState* match) : Match(match) {}

    MatchState* get_Match() const { return Match; }

protected:
    MatchState& RequireMatch() const;
    MatchSituation& Situation() const;
    MatchTeam& BattingTeam() const;
    MatchTeam& FieldingTeam() const;
    MatchPlayer& Batter() const;
    MatchPlayer& Pitcher() const;

    MatchState* Match; // borrowed: the match owns its planners
};
} // namespace game
