#pragma once
// The live team of a running match, built from its team entry: one match
// player per card arranged in the batting lineup (0-8 bat, 9-14 bench), the
// pitching staff and the defensive positions (1 the pitcher on the mound),
// the current batter, the pitch-zone counts and the substitutions.
#include <cstdint>
#include <map>

#include "game/core/generic/List.h"
#include "game/match/TeamEntry.h"
#include "platform/scripting-runtime/ScriptObject.h"
#include "scripting-api/Core/Rect.h"

namespace game
{
class MatchPlayer;
class MatchState;
class TeamEntry;

class MatchTeam : public sys::Object
{
public:
    static constexpr int32_t kZoneCells = 25;
    using Players = List<sys::Ref<MatchPlayer>>;

    explicit MatchTeam(MatchState* match) : Match(match) {}

    // A null entry raises.
    bool Init(TeamEntry* entry);
    bool Rebind(TeamEntry* entry);
    // False only for a null player. A second player for a position wins
    // (logged).
    bool AddPlayer(MatchPlayer* player);

    bool get_IsUserTeam() const;
    int32_t get_Side() const;
    bool IsUserControlled() const;
    bool IsAutoHosted() const;
    // The entry's kind (its owner field); 0 without an entry.
    int32_t get_TeamKind() const { return Entry != nullptr ? Entry->OwnerId : 0; }
    bool GetUserOption(int32_t key) const;

    int32_t get_BatterIndex() const { return BatterIndex; }
    // Past the ninth batter the order wraps to the first.
    void set_BatterIndex(int32_t index) { BatterIndex = index > 8 ? 0 : index; }
    void AdvanceBatter() { set_BatterIndex(BatterIndex + 1); }
    MatchPlayer* GetPlayerAtPosition(int32_t code) const;
    MatchPlayer* get_Pitcher() const { return GetPlayerAtPosition(1); }
    MatchPlayer* get_Catcher() const { return GetPlayerAtPosition(2); }
    MatchPlayer* get_CurrentBatter() const;
    // Null outside 0-14.
    MatchPlayer* GetLineupPlayer(int32_t index) const;
    MatchPlayer* FindLineupPlayerByTemplate(int32_t templateId) const;
    MatchPlayer* FindStaffPlayerByTemplate(int32_t templateId) const;
    MatchPlayer* FindPlayerByTemplate(int32_t templateId) const;
    void ClearBatterBox() const;

    // A 5 x 5 grid around the strike zone: the middle 3 x 3 tiles the zone,
    // the ring reaches 10 units further out.
    void BuildPitchZones();
    // The fielding team's preparation for each at-bat: its pitch zones are
    // rebuilt from the match's current strike zone.
    bool PrepareAtBat()
    {
        BuildPitchZones();
        return true;
    }
    // Left and bottom edges inclusive; kind 8 (no pitch) never counts.
    void CountPitch(int32_t kind, float x, float y);
    float GetOverallGrade() const;

    bool Substitute(int32_t templateOut, int32_t templateIn);
    void UpdatePlayers();
    // Drops everything the match gave (the scripting object's own Release is
    // its reference count).
    void ReleaseMatch();

    int32_t OwnerId = 0;
    MatchState* Match = nullptr; // borrowed: the match owns the team
    sys::Ref<TeamEntry> Entry;
    bool IsAuto = false;
    int32_t SideStatus = 0; // 5: played by its user
    int32_t SyncValue = 0;
    bool PitchingChangeMade = false;
    std::map<int32_t, sys::Ref<MatchPlayer>> Positions;
    sys::Ref<Players> Lineup;
    sys::Ref<Players> Staff;
    sys::Ref<List<BrumeEngine::Rect>> PitchZones;
    int32_t ZoneCounts[kZoneCells] = {};
    int32_t PitchKindCounts[8] = {};
    int32_t BatterIndex = 0;

private:
    void PlaceAtPosition(int32_t code, MatchPlayer* player);
    void CarryRecords(MatchPlayer& leaving, MatchPlayer& entering, bool batting);
};
} // namespace game
