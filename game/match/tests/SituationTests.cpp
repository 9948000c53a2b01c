#include <gtest/gtest.h>

#include <random>

#include "game/core/MatchValueTables.h"
#include "game/data/tests/TableTestHelpers.h"
#include "game/match/InningRuns.h"
#include "game/match/LineScore.h"
#include "game/match/MatchRecordInfo.h"
#include "game/match/MatchSituation.h"
#include "game/data/PlayEvent.h"
#include "game/match/fielding/FieldManager.h"

namespace
{
using game::FieldManager;
using game::InningRuns;
using game::LineScore;
using game::MatchRecordInfo;
using game::MatchSituation;

class SituationTest : public ::testing::Test
{
protected:
    void SetUp() override { FieldManager::get_Instance()->Reset(); }
    game::FieldPlayInfo* Field() { return FieldManager::get_Instance()->get_PlayInfo(); }
};

LineScore Score(int32_t inning, int32_t isBottom, int32_t maxInnings, int32_t away, int32_t home)
{
    LineScore score;
    score.Init(1, maxInnings);
    score.Inning = inning;
    score.IsBottom = isBottom;
    score.AddCurrentInningRuns(away, false);
    score.AddCurrentInningRuns(home, true);
    return score;
}
} // namespace

TEST(InningRuns, SetAddGetTotalAndIndependentClone)
{
    InningRuns runs(0);
    EXPECT_EQ(runs.Get(4), 0);
    EXPECT_EQ(runs.get_Total(), 0);
    EXPECT_EQ(runs.Find(1), nullptr);
    runs.Set(3, 2);
    runs.Set(3, 5); // the last value stays, one entry
    runs.Add(1, 1);
    runs.Add(1, 2); // sums
    ASSERT_EQ(runs.Entries.size(), 2u);
    EXPECT_EQ(runs.Entries[0].Inning, 3); // first-written order
    EXPECT_EQ(runs.Get(3), 5);
    EXPECT_EQ(runs.Get(1), 3);
    EXPECT_EQ(runs.get_Total(), 8);

    InningRuns copy = runs.Clone();
    copy.Set(3, 0);
    copy.Add(7, 1);
    EXPECT_EQ(runs.Get(3), 5);
    EXPECT_EQ(runs.Get(7), 0);
    EXPECT_EQ(copy.get_Total(), 4);
}

TEST(LineScore, EndOfGameRule)
{
    const struct
    {
        int32_t inning, isBottom, maxInnings, away, home, outs;
        bool over;
    } cases[] = {
        // never before the ninth
        {8, 1, 12, 0, 9, 3, false},
        {8, 0, 12, 5, 0, 3, false},
        // top half: only a home lead after three outs
        {9, 0, 12, 1, 2, 2, false},
        {9, 0, 12, 1, 2, 3, true},
        {9, 0, 12, 2, 1, 3, false},
        {9, 0, 12, 2, 2, 3, false},
        // bottom half: a home lead ends at once
        {10, 1, 12, 4, 5, 0, true},
        {9, 1, 12, 4, 3, 2, false},
        {9, 1, 12, 4, 3, 3, true},
        // a tie after three outs ends from the last inning on
        {9, 1, 12, 3, 3, 3, false},
        {12, 1, 12, 3, 3, 3, true},
        {13, 1, 12, 3, 3, 3, true},
        {12, 1, 12, 3, 3, 2, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "inning " << c.inning << " bottom " << c.isBottom << " " << c.away << "-"
                                          << c.home << " outs " << c.outs);
        EXPECT_EQ(Score(c.inning, c.isBottom, c.maxInnings, c.away, c.home).IsGameOver(c.outs), c.over);
    }
}

TEST(LineScore, RangesHalvesAndAdvance)
{
    LineScore score;
    score.Init(1, 9);
    score.SetInningRuns(0, 0, 4);  // outside 1..MaxInnings
    score.SetInningRuns(10, 1, 4); // past MaxInnings
    score.SetInningRuns(3, 2, 4);  // half 2 sets nothing
    EXPECT_TRUE(score.AwayInnings.Entries.empty());
    EXPECT_TRUE(score.HomeInnings.Entries.empty());
    score.SetInningRuns(3, 1, 4);
    score.SetInningRuns(2, 0, 1);
    EXPECT_EQ(score.GetHalfRuns(3, 1), 4);
    EXPECT_EQ(score.GetInningRuns(2, true), 1);
    EXPECT_EQ(score.GetInningRuns(2, false), 0);
    EXPECT_EQ(score.GetHalfRuns(3, 2), 0);
    EXPECT_EQ(score.GetHalfRuns(10, 1), 0);
    EXPECT_EQ(score.get_HomeRuns(), 4);
    EXPECT_EQ(score.get_AwayRuns(), 1);

    score.SetInning(0);
    score.SetInning(10);
    EXPECT_EQ(score.Inning, 1);
    score.SetIsBottom(1);
    score.SetIsBottom(2); // keeps the half
    EXPECT_EQ(score.IsBottom, 1);
    score.AdvanceHalfInning();
    EXPECT_EQ(score.Inning, 2);
    EXPECT_EQ(score.IsBottom, 0);
    score.AdvanceHalfInning();
    EXPECT_EQ(score.IsBottom, 1);

    LineScore copy = score.Clone();
    copy.SetInningRuns(3, 1, 0);
    EXPECT_EQ(score.get_HomeRuns(), 4);
    EXPECT_EQ(copy.get_HomeRuns(), 0);
    EXPECT_EQ(copy.Inning, 2);
    EXPECT_EQ(copy.MaxInnings, 9);
}

// Random run changes through every entry point keep each total equal to the
// sum of its innings.
TEST(LineScore, TotalsStayTheSumOfTheInnings)
{
    std::mt19937 random(7);
    LineScore score;
    score.Init(1, 12);
    for (int i = 0; i < 400; ++i)
    {
        switch (random() % 4)
        {
        case 0:
            score.AddCurrentInningRuns(int32_t(random() % 5), random() % 2 == 0);
            break;
        case 1:
            score.SetInningRuns(int32_t(random() % 14), int32_t(random() % 3), int32_t(random() % 6));
            break;
        case 2:
            score.SetInning(int32_t(random() % 14));
            break;
        default:
            score.AdvanceHalfInning();
            if (score.Inning > 12)
                score.Inning = 1;
            break;
        }
        ASSERT_EQ(score.get_AwayRuns(), score.AwayInnings.get_Total());
        ASSERT_EQ(score.get_HomeRuns(), score.HomeInnings.get_Total());
    }
}

TEST_F(SituationTest, SetUpFromTheInfoBlock)
{
    game::FloatConstantTable::Set([] {
        std::vector<float> v(31, 0.0f);
        v[30] = 3.9f;
        return v;
    }());
    Field()->ZoneCentre = BrumeEngine::Vector3(0.0f, 0.75f, 0.0f);
    MatchRecordInfo info;
    info.set_SituationValue2(6).set_StartInning(2).set_LastInning(10).set_RuleFlag3(true);
    MatchSituation situation;
    situation.Balls = 2;
    situation.SetUp(info);
    EXPECT_EQ(situation.StepCode, 28);
    EXPECT_EQ(situation.SituationValue2, 6);
    EXPECT_TRUE(situation.RuleFlag3);
    EXPECT_EQ(situation.get_Inning(), 2);
    EXPECT_EQ(situation.get_MaxInnings(), 10);
    EXPECT_EQ(situation.get_Balls(), 0);
    EXPECT_EQ(situation.Pitch.Target.y, 0.75f);
    EXPECT_EQ(situation.Pitch.Intent, 5);
    EXPECT_EQ(situation.Pitch.CommandGrade, 3);

    situation.StartCountdown(); // entry 30, truncated
    EXPECT_EQ(situation.StepCountdown, 3);
    for (int i = 0; i < 5; ++i)
        situation.TickCountdown();
    EXPECT_EQ(situation.StepCountdown, 0);
    EXPECT_FALSE(situation.get_IsCountingDown());
}

TEST_F(SituationTest, CountLimitsReachTheFieldPlayInfo)
{
    MatchSituation situation;
    situation.SetUp(MatchRecordInfo());
    for (int i = 0; i < 6; ++i)
    {
        situation.AddBall();
        situation.AddStrike();
        situation.AddOut();
    }
    EXPECT_EQ(situation.get_Balls(), 4);
    EXPECT_EQ(situation.get_Strikes(), 3);
    EXPECT_EQ(situation.get_Outs(), 3);
    EXPECT_EQ(Field()->Balls, 4);
    EXPECT_EQ(Field()->Strikes, 3);
    EXPECT_EQ(Field()->Outs, 3);
    for (int i = 0; i < 6; ++i)
    {
        situation.RemoveBall();
        situation.RemoveStrike();
        situation.RemoveOut();
    }
    EXPECT_EQ(situation.get_Balls() + situation.get_Strikes() + situation.get_Outs(), 0);
    EXPECT_EQ(Field()->Outs, 0);

    situation.SetInning(4);
    situation.SetIsBottom(1);
    EXPECT_EQ(Field()->Inning, 4);
    EXPECT_EQ(Field()->IsBottom, 1);
    situation.AddCurrentInningRuns(2);    // current half: home
    situation.AddCurrentInningRuns(1, 0); // away, same inning
    EXPECT_EQ(situation.GetHomeRuns(), 2);
    EXPECT_EQ(situation.GetAwayRuns(), 1);
    EXPECT_EQ(situation.GetCurrentHalfRuns(), 2);
}

TEST_F(SituationTest, FullCountRule)
{
    MatchRecordInfo info;
    info.set_SituationValue1(1);
    MatchSituation situation;
    situation.SetUp(info);
    EXPECT_EQ(situation.get_Balls(), 3);
    EXPECT_EQ(situation.get_Strikes(), 2);
    situation.SetOuts(2);
    situation.SetBalls(1);
    situation.NextHalfInning();
    EXPECT_EQ(situation.get_Outs(), 0);
    EXPECT_EQ(situation.get_Balls(), 3);
    EXPECT_EQ(situation.get_Strikes(), 2);
    EXPECT_TRUE(situation.get_IsBottomHalf());
    EXPECT_EQ(Field()->Balls, 3);
}

TEST_F(SituationTest, PlayPhaseResetsTheCountAndMarksPlay)
{
    const struct
    {
        int32_t phase;
        bool resets, inPlay;
    } cases[] = {{2, false, false}, {3, true, true}, {12, true, true}, {13, false, false}, {14, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.phase);
        MatchSituation situation;
        situation.SetUp(MatchRecordInfo());
        situation.SetBalls(2);
        situation.SetStrikes(1);
        Field()->PlayPhase = c.phase;
        situation.ResetCountForPhase();
        EXPECT_EQ(situation.get_Balls() == 0 && situation.get_Strikes() == 0, c.resets);
        EXPECT_EQ(situation.get_IsInPlay(), c.inPlay);
    }
}

TEST(MatchRecordInfo, DefaultsAndSetupOrder)
{
    MatchRecordInfo info;
    info.set_StartValue(9).set_OptionValueA(4).set_RuleFlag1(false).set_RuleFlag2(true);
    info.Reset();
    EXPECT_EQ(info.StartValue, 2);
    EXPECT_EQ(info.OptionValueA, 1);
    EXPECT_EQ(info.OptionValueB, 1);
    EXPECT_EQ(info.StartInning, 1);
    EXPECT_EQ(info.LastInning, 9);
    EXPECT_TRUE(info.RuleFlag1);
    EXPECT_FALSE(info.RuleFlag2);
    EXPECT_FALSE(info.RuleFlag3);

    game::MatchSetupValues setup;
    for (int i = 0; i < 11; ++i)
        setup.ints[i] = 100 + i;
    info.ApplySetup(setup);
    EXPECT_EQ(info.Id, 100);
    EXPECT_EQ(info.SituationValue1, 102); // the third int
    EXPECT_EQ(info.StartValue, 103);      // the fourth
    EXPECT_EQ(info.LastInning, 105);
    EXPECT_EQ(info.OptionValueB, 110);
}

TEST(MatchRecords, ResetsRestoreTheirStartValues)
{
    game::SwingInput swing;
    swing.AimPoint = BrumeEngine::Vector3(1, 2, 3);
    swing.IsSwing = true;
    swing.Reset();
    EXPECT_EQ(swing.AimPoint.z, 1.0f); // forward, not zero
    EXPECT_EQ(swing.AimPoint.x, 0.0f);
    EXPECT_FALSE(swing.IsSwing);

    game::PitchInput pitch;
    pitch.InputKind = 0;
    pitch.PitchKind = 4;
    pitch.IsPitchSet = pitch.PitchFlagA = pitch.PitchFlagB = pitch.PitchFlagC = true;
    pitch.Reset();
    EXPECT_EQ(pitch.InputKind, 5);
    EXPECT_EQ(pitch.PitchKind, 0);
    EXPECT_FALSE(pitch.IsPitchSet || pitch.PitchFlagA || pitch.PitchFlagB || pitch.PitchFlagC);
}

TEST(PlayEvent, SetCodeRestartsTheCount)
{
    game::PlayEvent timer;
    EXPECT_FALSE(timer.get_Code());
    EXPECT_EQ(timer.get_Value(), 0.0f);
    timer.SetCode(true);
    timer.set_Value(5.0f);
    timer.SetCode(true); // running again: back to 0
    EXPECT_TRUE(timer.get_Code());
    EXPECT_EQ(timer.get_Value(), 0.0f);
    timer.set_Value(2.0f);
    timer.SetCode(false);
    EXPECT_EQ(timer.get_Value(), 0.0f);
}
