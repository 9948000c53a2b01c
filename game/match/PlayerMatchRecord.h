#pragma once
// One player's statistics of one match: the batting record, the pitching
// stat line, optional streaks, the season records and the season view. The
// record keeper calls the per-play operations after every play; every
// counter change is reported to the team's match record.
#include <cstdint>

#include "game/data/BattingRecord.h"
#include "game/data/PlayerStatLine.h"
#include "game/data/SeasonView.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class PlayerCard;
class TeamMatchRecords;

// Per index a current and a best count.
class StreakRecord : public sys::Object
{
public:
    static constexpr int32_t kCount = 10;
    void Clear()
    {
        for (int32_t i = 0; i < kCount; ++i)
            Current[i] = Best[i] = 0;
    }
    uint16_t Current[kCount] = {};
    uint16_t Best[kCount] = {};
};

// The season's records of the player: kind 0 batting, 1 pitching, 3 both.
struct SeasonRecord
{
    void Assign(sys::Object* record, int32_t kind);

    int32_t templateId = 0;
    sys::Ref<sys::Object> batter;
    sys::Ref<sys::Object> pitcher;
};

class PlayerMatchRecord : public sys::Object
{
public:
    bool Init(TeamMatchRecords* owner, const PlayerCard& card, bool withStreaks);
    void Reset();
    void ClearCounters();
    void ClearStreaks();

    int32_t GetBatting(int32_t index) const { return Batting->GetCount(index); }
    void AddBatting(int32_t index, int32_t amount);
    void SetBatting(int32_t index, int32_t value) { Batting->SetCount(index, value); }
    int32_t GetPitching(int32_t index) const { return Pitching->GetStat(index); }
    void AddPitching(int32_t index, int32_t amount);
    void SetPitching(int32_t index, int32_t value, bool report);

    void SetBattingOrder(int32_t order, int32_t sequence);
    static void TakeOverBatting(PlayerMatchRecord& from, PlayerMatchRecord& to);
    void SetPitchingOrder(int32_t order);
    static void FollowPitcher(const PlayerMatchRecord& previous, PlayerMatchRecord& next);
    void SetOpponent(PlayerMatchRecord* pitcher)
    {
        Opponent = pitcher;
        ReachedOnError = false;
    }
    bool get_HasPlayed() const;

    // Current count + 1 (best raised) on a hit; back to 0 otherwise.
    void SetStreak(int32_t index, bool hit);

    void RecordSingle() { RecordHit(3, false); }
    void RecordDouble() { RecordHit(4, false); }
    void RecordTriple() { RecordHit(5, false); }
    void RecordHomeRun() { RecordHit(6, true); }
    void RecordWalk() { RecordFreeBase(10, PlayerStatLine::Walks); }
    void RecordHitByPitch() { RecordFreeBase(11, PlayerStatLine::HitBatsmen); }
    void RecordSacrifice();
    void RecordReachedOnError();
    void RecordStrikeout();
    void RecordOut();
    void RecordAppearance();
    void RecordBaseRunning(bool flag);
    // An earned run for the pitcher unless the runner reached on an error.
    void RecordRunScored();
    void AddRunsBattedIn(int32_t n) { AddBatting(7, n); }
    void AddBattingError(int32_t n);
    void AddPitchingError(int32_t n);
    void RecordOutByPitcher() { AddPitching(PlayerStatLine::Outs, 1); }

    void UpdateGameStreaks();
    // Quality start, complete game and shutout of the starting pitcher.
    void CreditStarter();
    void SetSeason(sys::Object* record, int32_t kind) { Season.Assign(record, kind); }
    // A two-way season record is shown alone; otherwise this match's counters
    // with the season's batting record and pitching line, each when present.
    void RefreshSeasonView();
    int32_t GetSeasonBattingValue(int32_t index) const { return View->GetBattingValue(index); }
    int32_t GetSeasonPitchingValue(int32_t index) const { return View->GetPitchingValue(index); }

    int32_t Uid = 0;
    int32_t TemplateId = 0;
    TeamMatchRecords* Owner = nullptr; // borrowed: the team record owns this one
    bool IsNew = true;
    sys::Ref<BattingRecord> Batting;
    PlayerMatchRecord* Opponent = nullptr; // borrowed, set per plate appearance
    bool ReachedOnError = false;
    sys::Ref<PlayerStatLine> Pitching;
    sys::Ref<StreakRecord> Streaks;
    SeasonRecord Season;
    sys::Ref<SeasonView> View;

private:
    void RecordHit(int32_t counter, bool homeRun);
    void RecordFreeBase(int32_t counter, int32_t pitchingStat);
    void OpponentFaced(std::initializer_list<int32_t> stats, bool retired, bool struckOut);
    void ReportChange(int32_t kind, int32_t index, int32_t value, int32_t best = 0);
};
} // namespace game
