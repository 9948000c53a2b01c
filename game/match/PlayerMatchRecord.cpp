#include "game/match/PlayerMatchRecord.h"

#include <algorithm>

#include "game/core/base/GameLog.h"
#include "game/data/cards/PlayerCard.h"
#include "game/match/TeamMatchRecords.h"

namespace game
{
void SeasonRecord::Assign(sys::Object* record, int32_t kind)
{
    if (record == nullptr)
        return;
    if (kind == 0 || kind == 3)
        batter = record;
    if (kind == 1 || kind == 3)
        pitcher = record;
}

bool PlayerMatchRecord::Init(TeamMatchRecords* owner, const PlayerCard& card, bool withStreaks)
{
    Uid = card.get_Uid();
    TemplateId = card.get_TemplateId();
    Owner = owner;
    IsNew = true;
    const int32_t teamKey = owner != nullptr ? owner->TeamId : 0;
    Batting = sys::New<BattingRecord>(Uid, TemplateId, teamKey);
    Batting->Position = static_cast<uint8_t>(card.get_Position());
    Opponent = nullptr;
    ReachedOnError = false;
    Pitching = sys::New<PlayerStatLine>(Uid, TemplateId, teamKey);
    Pitching->Position = static_cast<uint8_t>(card.get_Position());
    Streaks = withStreaks ? sys::New<StreakRecord>() : sys::Ref<StreakRecord>();
    Season = SeasonRecord();
    Season.templateId = TemplateId;
    View = sys::New<SeasonView>(Uid, TemplateId, teamKey);
    return true;
}

void PlayerMatchRecord::Reset()
{
    Uid = 0;
    TemplateId = 0;
    Owner = nullptr;
    IsNew = true;
    Batting = nullptr;
    Opponent = nullptr;
    ReachedOnError = false;
    Pitching = nullptr;
    Streaks = nullptr;
    Season = SeasonRecord();
    View = nullptr;
}

void PlayerMatchRecord::ClearCounters()
{
    IsNew = true;
    Batting->Clear();
    Opponent = nullptr;
    ReachedOnError = false;
    Pitching->ClearStats();
    ClearStreaks();
    View->Clear();
}

void PlayerMatchRecord::RefreshSeasonView()
{
    View->Clear();
    if (auto* twoWay = dynamic_cast<TwoWayRecord*>(Season.batter.Get()))
    {
        View->SetTwoWay(twoWay);
        return;
    }
    View->SetBatting(Batting.Get(), dynamic_cast<BattingRecord*>(Season.batter.Get()));
    View->SetPitching(Pitching.Get(), dynamic_cast<PlayerStatLine*>(Season.pitcher.Get()));
}

void PlayerMatchRecord::ClearStreaks()
{
    if (Streaks != nullptr)
        Streaks->Clear();
}

void PlayerMatchRecord::ReportChange(int32_t kind, int32_t index, int32_t value, int32_t best)
{
    if (Owner != nullptr)
        Owner->Report({Uid, TemplateId, kind, index, value, best});
}

void PlayerMatchRecord::AddBatting(int32_t index, int32_t amount)
{
    Batting->AddCount(index, amount);
    ReportChange(TeamMatchRecords::kBattingChange, index, Batting->GetCount(index));
}

void PlayerMatchRecord::AddPitching(int32_t index, int32_t amount)
{
    Pitching->AddStat(index, amount);
    ReportChange(TeamMatchRecords::kPitchingChange, index, Pitching->GetStat(index));
}

void PlayerMatchRecord::SetPitching(int32_t index, int32_t value, bool report)
{
    Pitching->SetStat(index, value);
    if (report)
        ReportChange(TeamMatchRecords::kPitchingChange, index, Pitching->GetStat(index));
}

void PlayerMatchRecord::SetBattingOrder(int32_t order, int32_t sequence)
{
    Batting->OrderSpot = static_cast<uint8_t>(order);
    Batting->Sequence = static_cast<uint8_t>(sequence);
    Batting->SetCount(0, 1);
    IsNew = false;
}

void PlayerMatchRecord::TakeOverBatting(PlayerMatchRecord& from, PlayerMatchRecord& to)
{
    to.SetBattingOrder(from.Batting->OrderSpot, from.Batting->Sequence + 1);
    to.Opponent = from.Opponent;
    to.ReachedOnError = from.ReachedOnError;
}

void PlayerMatchRecord::SetPitchingOrder(int32_t order)
{
    Pitching->AppearanceOrder = static_cast<uint8_t>(order);
    SetPitching(PlayerStatLine::GamesPitched, 1, false);
    IsNew = false;
}

void PlayerMatchRecord::FollowPitcher(const PlayerMatchRecord& previous, PlayerMatchRecord& next)
{
    next.SetPitchingOrder(previous.Pitching->AppearanceOrder + 1);
}

bool PlayerMatchRecord::get_HasPlayed() const
{
    return Batting->get_HasAppeared() || Pitching->AppearanceOrder != 0;
}

void PlayerMatchRecord::SetStreak(int32_t index, bool hit)
{
    if (Streaks == nullptr || index < 0 || index >= StreakRecord::kCount)
        return;
    uint16_t& current = Streaks->Current[index];
    uint16_t& best = Streaks->Best[index];
    if (hit)
    {
        if (current < UINT16_MAX)
            ++current;
        best = std::max(best, current);
    }
    else
    {
        if (current == 0)
            return;
        current = 0;
    }
    ReportChange(TeamMatchRecords::kStreakChange, index, current, best);
}

// The pitcher's side of a plate appearance: batters faced and the given
// stats, then the retired-in-a-row (9) and struck-out-in-a-row (8) streaks.
void PlayerMatchRecord::OpponentFaced(std::initializer_list<int32_t> stats, bool retired, bool struckOut)
{
    if (Opponent == nullptr)
        return;
    Opponent->AddPitching(PlayerStatLine::BattersFaced, 1);
    for (int32_t stat : stats)
        Opponent->AddPitching(stat, 1);
    Opponent->SetStreak(9, retired);
    Opponent->SetStreak(8, struckOut);
}

void PlayerMatchRecord::RecordHit(int32_t counter, bool homeRun)
{
    if (Owner != nullptr)
        Owner->AddHits(1);
    AddBatting(1, 1);
    AddBatting(counter, 1);
    SetStreak(5, true);
    SetStreak(6, homeRun);
    if (homeRun)
        OpponentFaced({PlayerStatLine::HomeRunsAllowed, PlayerStatLine::HitsAllowed}, false, false);
    else
        OpponentFaced({PlayerStatLine::HitsAllowed}, false, false);
}

void PlayerMatchRecord::RecordFreeBase(int32_t counter, int32_t pitchingStat)
{
    if (Owner != nullptr)
        Owner->AddWalks(1);
    AddBatting(1, 1);
    AddBatting(counter, 1);
    OpponentFaced({pitchingStat}, false, false);
}

void PlayerMatchRecord::RecordSacrifice()
{
    AddBatting(1, 1);
    AddBatting(2, 1);
    OpponentFaced({PlayerStatLine::SacrificesAllowed, PlayerStatLine::Outs}, true, false);
}

void PlayerMatchRecord::RecordReachedOnError()
{
    ReachedOnError = true;
    AddBatting(1, 1);
    SetStreak(5, false);
    SetStreak(6, false);
    OpponentFaced({}, false, false);
}

void PlayerMatchRecord::RecordStrikeout()
{
    AddBatting(1, 1);
    AddBatting(9, 1);
    SetStreak(5, false);
    SetStreak(6, false);
    OpponentFaced({PlayerStatLine::Strikeouts, PlayerStatLine::Outs}, true, true);
}

void PlayerMatchRecord::RecordOut()
{
    AddBatting(1, 1);
    SetStreak(5, false);
    SetStreak(6, false);
    OpponentFaced({PlayerStatLine::Outs}, true, false);
}

void PlayerMatchRecord::RecordAppearance()
{
    AddBatting(1, 1);
    if (Opponent != nullptr)
        Opponent->AddPitching(PlayerStatLine::BattersFaced, 1);
}

void PlayerMatchRecord::RecordBaseRunning(bool flag)
{
    AddBatting(12, 1);
    if (flag)
        AddBatting(13, 1);
}

void PlayerMatchRecord::RecordRunScored()
{
    AddBatting(8, 1);
    if (Opponent != nullptr && !ReachedOnError)
        Opponent->AddPitching(PlayerStatLine::EarnedRuns, 1);
}

void PlayerMatchRecord::AddBattingError(int32_t n)
{
    if (Owner != nullptr)
        Owner->AddErrors(1);
    AddBatting(14, n);
}

void PlayerMatchRecord::AddPitchingError(int32_t n)
{
    if (Owner != nullptr)
        Owner->AddErrors(1);
    AddPitching(PlayerStatLine::Errors, n);
}

void PlayerMatchRecord::UpdateGameStreaks()
{
    if (Streaks == nullptr)
        return;
    if (Batting->get_HasAppeared())
    {
        SetStreak(0, Batting->GetHits() > 0);
        SetStreak(1, Batting->GetCount(6) > 0);
        SetStreak(2, Batting->GetCount(7) > 0);
        SetStreak(3, Batting->GetCount(8) > 0);
        SetStreak(4, Batting->GetCount(13) > 0);
    }
    if (Pitching->AppearanceOrder != 0)
        SetStreak(7, Pitching->GetStat(PlayerStatLine::QualityStarts) > 0);
}

void PlayerMatchRecord::CreditStarter()
{
    if (Pitching->AppearanceOrder != 1)
        return;
    const int32_t earned = Pitching->GetStat(PlayerStatLine::EarnedRuns);
    if (Pitching->GetStat(PlayerStatLine::Outs) >= 18 && earned < 4)
        AddPitching(PlayerStatLine::QualityStarts, 1);
    if (Owner != nullptr && Owner->GetPitcherCount() > 1)
        return;
    AddPitching(PlayerStatLine::CompleteGames, 1);
    if (earned > 0)
        return;
    AddPitching(PlayerStatLine::Shutouts, 1);
    const int32_t hits = Pitching->GetStat(PlayerStatLine::HitsAllowed);
    if (hits > 0)
        return;
    GameLog::Info("No-hitter.");
    if (Pitching->GetStat(PlayerStatLine::Walks) == 0 && Pitching->GetStat(PlayerStatLine::HitBatsmen) == 0)
        GameLog::Info("Perfect game.");
}
} // namespace game
