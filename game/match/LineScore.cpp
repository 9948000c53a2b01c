#include "game/match/LineScore.h"

namespace game
{
void LineScore::Init(int32_t inning, int32_t maxInnings)
{
    Inning = inning;
    IsBottom = 0;
    MaxInnings = maxInnings;
    AwayInnings = InningRuns(12);
    HomeInnings = InningRuns(12);
    AwayScore = TeamScore();
    HomeScore = TeamScore();
}

void LineScore::SetInning(int32_t inning)
{
    if (InRange(inning))
        Inning = inning;
}

void LineScore::SetIsBottom(int32_t isBottom)
{
    if (isBottom != 2)
        IsBottom = isBottom;
}

void LineScore::AddCurrentInningRuns(int32_t runs, bool home)
{
    InningRuns& innings = home ? HomeInnings : AwayInnings;
    innings.Add(Inning, runs);
    (home ? HomeScore : AwayScore).Runs = innings.get_Total();
}

void LineScore::SetInningRuns(int32_t inning, int32_t half, int32_t runs)
{
    if (!InRange(inning) || (half != 0 && half != 1))
        return;
    const bool home = half == 1;
    InningRuns& innings = home ? HomeInnings : AwayInnings;
    innings.Set(inning, runs);
    (home ? HomeScore : AwayScore).Runs = innings.get_Total();
}

int32_t LineScore::GetInningRuns(int32_t inning, bool away) const
{
    if (!InRange(inning))
        return 0;
    return (away ? AwayInnings : HomeInnings).Get(inning);
}

int32_t LineScore::GetHalfRuns(int32_t inning, int32_t half) const
{
    if (!InRange(inning) || (half != 0 && half != 1))
        return 0;
    return (half == 1 ? HomeInnings : AwayInnings).Get(inning);
}

void LineScore::AdvanceHalfInning()
{
    if (IsBottom == 1)
    {
        ++Inning;
        IsBottom = 0;
    }
    else
    {
        IsBottom = 1;
    }
}

bool LineScore::IsGameOver(int32_t outs) const
{
    const int32_t away = get_AwayRuns();
    const int32_t home = get_HomeRuns();
    if (Inning < 9)
        return false;
    if (IsBottom != 1)
        return outs >= 3 && home > away;
    if (home > away)
        return true;
    if (outs < 3)
        return false;
    return away != home || Inning >= MaxInnings;
}

LineScore LineScore::Clone() const
{
    LineScore copy;
    copy.CopyFrom(*this);
    return copy;
}

void LineScore::CopyFrom(const LineScore& source)
{
    Init(1, source.MaxInnings);
    Inning = source.Inning;
    IsBottom = source.IsBottom;
    AwayInnings = source.AwayInnings.Clone();
    HomeInnings = source.HomeInnings.Clone();
    AwayScore = source.AwayScore;
    HomeScore = source.HomeScore;
}
} // namespace game
