#pragma once
// The editable picture of one side's positions and bench that the change
// screens and the computer's substitutions work on. Swaps only touch the
// tracker's copies; BuildChanges turns the difference from the match into
// (incoming, outgoing) template-id pairs the team then applies.
//
// A position record's values, as the tracker reads them: the batting order
// (0-8 bat, 9 and up the bench), the field position (BatterSlot, 13 none),
// the pitching order, and the pitching role (PitcherSlot: 1 on the mound,
// 10-12 in the bullpen, 13 not a pitcher).
#include <cstdint>
#include <set>
#include <vector>

#include "game/match/PositionRecord.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchPlayer;
class MatchState;
class MatchTeam;

// One position: the player in it and a copy of his position record.
struct SubstitutionEntry
{
    SubstitutionEntry() = default;
    explicit SubstitutionEntry(MatchPlayer* player);

    // The player's template id; 0 without a player.
    int32_t get_Id() const;
    void Release()
    {
        Player = nullptr;
        Record.Clear();
    }
    // Players, records and the records' field positions: two fielders
    // trade places, each keeping his batting order.
    void ExchangeOnField(SubstitutionEntry& other);
    // A bench player comes in: players and records exchanged, then the
    // place itself (the pitching role for a pitcher, else the batting order
    // and field position) handed back, so the newcomer takes the old place.
    void BringInFromBench(SubstitutionEntry& bench);
    // Whether the entry no longer matches the player the match has there.
    bool DiffersFrom(const MatchPlayer* current) const;

    MatchPlayer* Player = nullptr; // borrowed: players live as long as the match
    PositionRecord Record;
};

// One change: who takes the place, whose place it was (template ids).
struct SubstitutionPair
{
    int32_t incoming = 0;
    int32_t outgoing = 0;
};

class SubstitutionTracker : public sys::Object
{
public:
    static constexpr int32_t kOffenceSlots = 4; // batter, runners on 1st-3rd
    static constexpr int32_t kDefenceSlots = 9; // positions 1-9

    explicit SubstitutionTracker(MatchState* match) : Match(match) {}

    // The batting side (offence) or the fielding side.
    void Setup(bool offence);
    // New entries of the players the match has now; lists refilled.
    void Refresh();
    void Clear();
    void Dispose();
    // a: the incoming player's id, b: the outgoing one's (on the field).
    bool Swap(int32_t a, int32_t b);
    // True when the new list holds a change.
    bool BuildChanges(std::vector<SubstitutionPair>& changes);
    bool HasChanges() const;
    bool IsSwapped(int32_t id) const { return Swapped.count(id) != 0; }

    bool get_Ready() const { return Ready; }
    void set_Ready(bool value) { Ready = value; }
    bool get_Offence() const { return Offence; }
    void set_Offence(bool value) { Offence = value; }
    // Every available staff member counts as a pitcher, whatever his role.
    bool get_AllPitchers() const { return AllPitchers; }
    void set_AllPitchers(bool value) { AllPitchers = value; }

    // Players of the team's bench (past the nine in the order) who have
    // not played yet.
    static std::vector<MatchPlayer*> BenchOf(const MatchTeam* team);
    // Staff members who have not pitched yet, in the bullpen roles 11 and
    // 12, or in any role with `all`.
    static std::vector<MatchPlayer*> PitchersOf(const MatchTeam* team, bool all);

    MatchState* Match; // borrowed
    std::vector<SubstitutionEntry> Slots;
    std::vector<SubstitutionEntry> Pitchers;
    std::vector<SubstitutionEntry> Bench;
    std::set<int32_t> Swapped;
    bool Ready = false;
    bool Offence = false;
    bool AllPitchers = false;

private:
    MatchTeam* Side() const;
    // The players the match has in the tracker's slots, in slot order.
    std::vector<MatchPlayer*> CurrentPlayers() const;
    void FillLists();
    SubstitutionEntry* FindSlot(int32_t id);
};
} // namespace game
