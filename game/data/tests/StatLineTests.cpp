#include <gtest/gtest.h>

#include <limits>

#include "game/data/PlayerStatLine.h"
#include "game/data/tests/TableTestHelpers.h"

namespace
{
using game::PlayerStatLine;

sys::Ref<PlayerStatLine> Line(int32_t games, int32_t earnedRuns, int32_t outs)
{
    sys::Ref<PlayerStatLine> line = sys::New<PlayerStatLine>(1, 2, 3);
    line->Stats[PlayerStatLine::GamesPitched] = games;
    line->Stats[PlayerStatLine::EarnedRuns] = earnedRuns;
    line->Stats[PlayerStatLine::Outs] = outs;
    return line;
}
} // namespace

TEST(PlayerStatLine, EarnedRunAverageAndInnings)
{
    const struct
    {
        int32_t games, earnedRuns, outs;
        float era;
        const char* innings;
    } cases[] = {
        {0, 0, 0, 0.0f, "0"},     // a new line
        {1, 2, 0, 99.99f, "0"},   // runs without an out
        {0, 2, 0, 0.0f, "0"},     // ... but no game
        {1, 10, 1, 270.0f, "1/3"}, // no upper cap
        {1, 5, 20, 6.75f, "6 2/3"},
        {3, 0, 27, 0.0f, "9"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.games << " " << c.earnedRuns << " " << c.outs);
        const sys::Ref<PlayerStatLine> ref = Line(c.games, c.earnedRuns, c.outs);
        const PlayerStatLine& line = *ref;
        EXPECT_FLOAT_EQ(line.GetEra(), c.era);
        EXPECT_EQ(line.GetInningsText(), c.innings);
        EXPECT_FLOAT_EQ(line.GetInnings(), float(c.outs) / 3.0f);
    }
}

TEST(PlayerStatLine, StatCodes)
{
    sys::Ref<PlayerStatLine> ref = sys::New<PlayerStatLine>();
    PlayerStatLine& line = *ref;
    for (int32_t i = 0; i < PlayerStatLine::kStatCount; ++i)
        line.Stats[i] = 100 + i;
    const struct
    {
        int32_t code, index;
    } cases[] = {{201, 0}, {209, 8}, {219, 9}, {211, 10}, {216, 15}, {222, 16}, {122, 17},
                 // unknown codes read games pitched, not 0
                 {210, 0}, {217, 0}, {220, 0}, {999, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(line.GetStatByCode(c.code), 100 + c.index) << c.code;
}

TEST(PlayerStatLine, SettersAddsAndRanges)
{
    sys::Ref<PlayerStatLine> ref = sys::New<PlayerStatLine>(7, 8, 9);
    PlayerStatLine& line = *ref;
    line.Position = 1;
    line.AppearanceOrder = 2;
    line.SetStat(PlayerStatLine::Losses, 2);
    line.SetStat(PlayerStatLine::Losses, -1); // ignored
    EXPECT_EQ(line.GetStat(PlayerStatLine::Losses), 2);
    line.SetStatChecked(18, 5);
    line.SetStatChecked(PlayerStatLine::Holds, -3); // any sign
    EXPECT_EQ(line.GetStat(PlayerStatLine::Holds), -3);
    EXPECT_EQ(line.GetStatOrZero(-1), 0);
    EXPECT_EQ(line.GetStatOrZero(18), 0);
    line.AddStat(PlayerStatLine::HitsAllowed, 0);
    line.AddStat(PlayerStatLine::HitsAllowed, -2);
    EXPECT_EQ(line.GetStat(PlayerStatLine::HitsAllowed), 0);
    EXPECT_NE(gametest::Raised([&] { line.GetStat(18); }), "");
    EXPECT_NE(gametest::Raised([&] { line.AddStat(-1, 1); }), "");

    line.Stats[PlayerStatLine::Walks] = 65535;
    line.Stats[PlayerStatLine::HitBatsmen] = 1;
    EXPECT_EQ(line.GetWalksAndHitBatsmen(), 0);

    line.ClearStats();
    EXPECT_EQ(line.GetStat(PlayerStatLine::Losses), 0);
    EXPECT_EQ(line.Uid + line.TemplateId + line.TeamKey, 24);
    EXPECT_EQ(line.Position, 1);
    EXPECT_EQ(line.AppearanceOrder, 2);
}

// Season totals come from the server: additions stop at the limit instead of
// wrapping to negative counters.
TEST(PlayerStatLine, AdditionsSaturate)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    sys::Ref<PlayerStatLine> totalRef = sys::New<PlayerStatLine>();
    PlayerStatLine& total = *totalRef;
    total.Stats[PlayerStatLine::Strikeouts] = kMax - 1;
    total.AddStat(PlayerStatLine::Strikeouts, 5);
    EXPECT_EQ(total.GetStat(PlayerStatLine::Strikeouts), kMax);

    sys::Ref<PlayerStatLine> seasonRef = sys::New<PlayerStatLine>();
    PlayerStatLine& season = *seasonRef;
    season.Stats[PlayerStatLine::Outs] = kMax;
    season.Stats[PlayerStatLine::Wins] = 3;
    total.AddAll(season);
    total.AddAll(season);
    EXPECT_EQ(total.GetStat(PlayerStatLine::Outs), kMax);
    EXPECT_EQ(total.GetStat(PlayerStatLine::Wins), 6);

    sys::Ref<PlayerStatLine> copy = total.Clone();
    copy->AddStat(PlayerStatLine::Wins, 1);
    EXPECT_EQ(total.GetStat(PlayerStatLine::Wins), 6);
    EXPECT_EQ(copy->GetStat(PlayerStatLine::Wins), 7);
}
