#include "game/data/SeasonView.h"

#include "game/core/generic/MathUtil.h"

namespace game
{
namespace
{
int32_t BattingCount(const BattingRecord* record, int32_t index)
{
    return record != nullptr ? record->Counts[index] : 0;
}

int32_t PitchingCount(const PlayerStatLine* line, int32_t index)
{
    return line != nullptr ? line->GetStatOrZero(index) : 0;
}
} // namespace

void SeasonView::Clear()
{
    MatchBatting = nullptr;
    SeasonBatting = nullptr;
    MatchPitching = nullptr;
    SeasonPitching = nullptr;
    TwoWay = nullptr;
}

void SeasonView::SetBatting(BattingRecord* match, BattingRecord* season)
{
    MatchBatting = match;
    SeasonBatting = season;
}

void SeasonView::SetPitching(PlayerStatLine* match, PlayerStatLine* season)
{
    MatchPitching = match;
    SeasonPitching = season;
}

int32_t SeasonView::GetBattingValue(int32_t index) const
{
    if (index < 0 || index >= BattingRecord::kCountCount)
        return 0;
    int32_t value = MathUtil::SaturatingAdd(BattingCount(MatchBatting.Get(), index), BattingCount(SeasonBatting.Get(), index));
    if (TwoWay)
        value = MathUtil::SaturatingAdd(value, BattingCount(TwoWay->Batting.Get(), index));
    return value;
}

int32_t SeasonView::GetPitchingValue(int32_t index) const
{
    if (index < 0 || index >= PlayerStatLine::kStatCount)
        return 0;
    int32_t value = MathUtil::SaturatingAdd(PitchingCount(MatchPitching.Get(), index), PitchingCount(SeasonPitching.Get(), index));
    if (TwoWay)
        value = MathUtil::SaturatingAdd(value, PitchingCount(TwoWay->Pitching.Get(), index));
    return value;
}
} // namespace game
