#pragma once
// The line score of a match: inning and half, each team's runs per inning
// and its totals. A team's runs total is the sum of its innings after every
// runs change made here. Values outside 1..MaxInnings, and the half value 2
// ("keep the current half"), are ignored.
#include <cstdint>

#include "game/match/InningRuns.h"

namespace game
{
struct TeamScore
{
    TeamScore() = default;
    // Walk total before errors: the order the callers pass them.
    TeamScore(int32_t runs, int32_t hits, int32_t walkTotal, int32_t errors)
        : Runs(runs), Hits(hits), Errors(errors), WalkTotal(walkTotal)
    {
    }

    int32_t Runs = 0;
    int32_t Hits = 0;
    int32_t Errors = 0;    // charged to the team's fielders
    int32_t WalkTotal = 0; // walks and hit batters
};

class LineScore
{
public:
    void Init(int32_t inning, int32_t maxInnings);

    void SetInning(int32_t inning);
    void SetIsBottom(int32_t isBottom);
    void AddCurrentInningRuns(int32_t runs, bool home);
    void SetInningRuns(int32_t inning, int32_t half, int32_t runs);
    int32_t GetInningRuns(int32_t inning, bool away) const;
    int32_t GetHalfRuns(int32_t inning, int32_t half) const;
    int32_t GetCurrentHalfRuns() const { return GetHalfRuns(Inning, IsBottom); }
    int32_t get_AwayRuns() const { return AwayScore.Runs; }
    int32_t get_HomeRuns() const { return HomeScore.Runs; }

    // Bottom goes to the next inning's top, top to bottom; MaxInnings is not
    // checked (the end-of-game rule stops the match first).
    void AdvanceHalfInning();
    // Never before the ninth; a bottom-half lead ends at once; three outs
    // end on a top-half home lead, a bottom-half away lead, or a tie from
    // MaxInnings on.
    bool IsGameOver(int32_t outs) const;

    LineScore Clone() const;
    void CopyFrom(const LineScore& source);

    int32_t Inning = 1;
    int32_t IsBottom = 0;
    int32_t MaxInnings = 0;
    InningRuns AwayInnings;
    InningRuns HomeInnings;
    TeamScore AwayScore;
    TeamScore HomeScore;

private:
    bool InRange(int32_t inning) const { return inning >= 1 && inning <= MaxInnings; }
};
} // namespace game
