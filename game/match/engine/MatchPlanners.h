#pragma once
// The computer planners of later steps, as small as the at-bat needs them
// until they land: the pickoff decision, the runners' starts, the
// substitutions and the defensive formation. Each keeps its match.
#include <cstdint>
#include <vector>

#include "game/match/engine/PlayState.h"
#include "game/match/engine/SubstitutionTracker.h"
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

class SubstitutionPlanner : public sys::Object
{
public:
    explicit SubstitutionPlanner(MatchState* match);
    void ClearChanges()
    {
        BattingChanges.clear();
        FieldingChanges.clear();
        ValueA = 0;
        ValueB = 0;
    }
    // To the batting side's list when the team bats now, else to the
    // fielding side's; nothing for a null team.
    void AddRecord(MatchTeam* team, const SubstitutionChange& change);
    // A when the flag is set, else B.
    void SetValue(bool flag, int32_t value) { (flag ? ValueA : ValueB) = value; }
    // The computer makes no substitutions yet.
    bool Run() { return false; }
    void ApplyChanges(MatchTeam* team, int32_t changes, const int32_t runnerIds[3])
    {
        (void)team;
        (void)runnerIds;
        AppliedChanges += changes;
    }

    const std::vector<SubstitutionChange>& get_BattingChanges() const { return BattingChanges; }
    const std::vector<SubstitutionChange>& get_FieldingChanges() const { return FieldingChanges; }
    int32_t get_ValueA() const { return ValueA; }
    int32_t get_ValueB() const { return ValueB; }
    SubstitutionTracker* get_Tracker() const { return Tracker.Get(); }

    // Sort keys (-1 first): pitching changes, then pinch hitters. A
    // player's position is where his actor stands (1 the mound, 10 the
    // batter's box), else his assigned slot.
    static int32_t PitchingFirst(const SubstitutionChange& change);
    static int32_t PinchHitterFirst(const SubstitutionChange& change);

    MatchState* Match; // borrowed
    std::vector<SubstitutionChange> BattingChanges;
    std::vector<SubstitutionChange> FieldingChanges;
    int32_t ValueA = 0;
    int32_t ValueB = 0;
    sys::Ref<SubstitutionTracker> Tracker;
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
