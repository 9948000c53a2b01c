#pragma once
// The computer planners of later steps, as small as the at-bat needs them
// until they land: the pickoff decision, the runners' starts, the
// substitutions and the defensive formation. Each keeps its match.
#include <cstdint>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchPlayer;
class MatchState;
class MatchTeam;

class PickoffPlanner : public sys::Object
{
public:
    explicit PickoffPlanner(MatchState* match) : Match(match) {}
    // 5: no pickoff; 1-3 the base.
    void Reset() { Decision = 5; }
    void Decide() { Decision = 5; }

    MatchState* Match; // borrowed
    int32_t Decision = 5;
};

class RunnerStartPlanner : public sys::Object
{
public:
    explicit RunnerStartPlanner(MatchState* match) : Match(match) {}
    // Nobody starts.
    void Reset();
    void Plan() { ++Plans; }
    // The planned starts become the runners' starts (none planned here).
    void AcceptDecisions() {}
    // Base slot 11-13.
    void SetGo(int32_t slot, bool go)
    {
        if (slot >= 11 && slot <= 13)
            Go[slot - 11] = go;
    }

    MatchState* Match; // borrowed
    bool Go[3] = {false, false, false};
    int32_t Plans = 0;
};

struct SubstitutionChange
{
    MatchPlayer* incoming; // borrowed
    MatchPlayer* outgoing;
    int32_t kind;
};

class SubstitutionPlanner : public sys::Object
{
public:
    explicit SubstitutionPlanner(MatchState* match) : Match(match) {}
    void ClearChanges()
    {
        BattingChanges.clear();
        FieldingChanges.clear();
        CounterA = 0;
        CounterB = 0;
    }
    // The computer makes no substitutions yet.
    bool Run() { return false; }
    void ApplyChanges(MatchTeam* team, int32_t changes, const int32_t runnerIds[3])
    {
        (void)team;
        (void)runnerIds;
        AppliedChanges += changes;
    }

    MatchState* Match; // borrowed
    std::vector<SubstitutionChange> BattingChanges;
    std::vector<SubstitutionChange> FieldingChanges;
    int32_t CounterA = 0;
    int32_t CounterB = 0;
    int32_t AppliedChanges = 0;
};

class DefenseShiftPlanner : public sys::Object
{
public:
    explicit DefenseShiftPlanner(MatchState* match) : Match(match) {}
    void Clear() { FormationId = 0; }
    void SetFormation(int32_t id) { FormationId = id; }
    // Writes the formation into the play information, then actor command 4.
    void Update();

    MatchState* Match; // borrowed
    int32_t FormationId = 0;
};
} // namespace game
