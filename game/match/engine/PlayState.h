#pragma once
// What the match state needs of the match engine's play state: the
// substitutions made during the match (the presenter's list), the at-bat
// record, and the reset between plays. The engine's container of the
// computer planners (MatchPlayState) takes this place once the sequencer
// starts on a match.
#include <cstdint>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"
#include "scripting-api/Core/Vectors.h"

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

// The current at-bat's two points (setters return the record) and its
// further values.
struct AtBatRecord
{
    AtBatRecord* SetPoint(float x, float y)
    {
        Point = BrumeEngine::Vector2(x, y);
        return this;
    }
    AtBatRecord* SetSecondPoint(float x, float y)
    {
        SecondPoint = BrumeEngine::Vector2(x, y);
        return this;
    }

    BrumeEngine::Vector2 Point;
    BrumeEngine::Vector2 SecondPoint;
    int32_t ValueA = 0;
    int32_t ValueB = 0;
    float FloatValue = 0.0f;
    int32_t IntValue = 0;
};

class PlayState : public sys::Object
{
public:
    virtual void Reset() { ++ResetCount; }
    AtBatRecord* get_AtBatRecord() { return &AtBat; }
    // Every change a team makes; the engine's container also hands it to
    // its substitution planner.
    virtual void AddSubstitution(MatchTeam* team, const SubstitutionChange& change)
    {
        (void)team;
        Substitutions.push_back(change);
    }

    AtBatRecord AtBat;
    std::vector<SubstitutionChange> Substitutions;
    int32_t ResetCount = 0;
};
} // namespace game
