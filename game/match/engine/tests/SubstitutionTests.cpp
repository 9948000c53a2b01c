#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/match/MatchPlayer.h"
#include "game/match/engine/MatchPlayState.h"
#include "game/match/engine/SubstitutionTracker.h"
#include "game/match/engine/tests/EngineFixture.h"

namespace
{
using game::SubstitutionPair;
using game::SubstitutionTracker;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// The fixture's fielding side (home, top of the first): 101 pitches, 102,
// 103, 105-109 field positions 2, 3 and 5-9 (121 plays 4), 120 sits on the
// bench and 110 is in the bullpen (made a reliever of role 11 here).
class SubstitutionTest : public gametest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Start();
        Fielding()->FindPlayerByTemplate(110)->Position.PitcherSlot = 11;
        // The fixture's bench player also claims position 6 by his
        // template; here he sits on the bench.
        Fielding()->Positions[6] = Fielding()->FindPlayerByTemplate(106);
        tracker = Play()->get_Substitution()->get_Tracker();
    }
    game::MatchPlayState* Play() const { return match->get_PlayState(); }
    game::MatchTeam* Fielding() const { return match->get_FieldingTeam(); }
    Pairs Changes() const
    {
        std::vector<SubstitutionPair> list;
        const bool any = tracker->BuildChanges(list);
        EXPECT_EQ(any, !list.empty());
        Pairs pairs;
        for (const SubstitutionPair& pair : list)
            pairs.emplace_back(pair.incoming, pair.outgoing);
        return pairs;
    }

    SubstitutionTracker* tracker = nullptr;
};
} // namespace

TEST_F(SubstitutionTest, DefenceSetupAndSwaps)
{
    tracker->Setup(false);
    ASSERT_EQ(tracker->Slots.size(), 9u);
    EXPECT_EQ(tracker->Slots[0].get_Id(), 101);
    EXPECT_EQ(tracker->Slots[3].get_Id(), 121);
    ASSERT_EQ(tracker->Bench.size(), 1u);
    EXPECT_EQ(tracker->Bench[0].get_Id(), 120);
    ASSERT_EQ(tracker->Pitchers.size(), 1u);
    EXPECT_EQ(tracker->Pitchers[0].get_Id(), 110);
    EXPECT_FALSE(tracker->HasChanges());
    EXPECT_TRUE(Changes().empty());

    // Unknown ids change nothing; the pitcher is not moved onto the field.
    EXPECT_FALSE(tracker->Swap(120, 999));
    EXPECT_FALSE(tracker->Swap(999, 103));
    EXPECT_FALSE(tracker->Swap(102, 101));
    EXPECT_FALSE(tracker->HasChanges());

    // Two fielders trade places, each keeping his batting order.
    ASSERT_TRUE(tracker->Swap(103, 102));
    EXPECT_EQ(tracker->Slots[1].get_Id(), 103);
    EXPECT_EQ(tracker->Slots[1].Record.BatterSlot, 2);
    EXPECT_EQ(tracker->Slots[1].Record.BatterOrder, 1);
    EXPECT_TRUE(tracker->HasChanges());
    EXPECT_EQ(Changes(), (Pairs{{103, 102}}));

    // A reliever comes in last and is still listed first.
    ASSERT_TRUE(tracker->Swap(110, 101));
    EXPECT_EQ(tracker->Slots[0].Record.PitcherSlot, 1);
    EXPECT_EQ(tracker->Pitchers[0].get_Id(), 101);
    EXPECT_EQ(tracker->Pitchers[0].Record.PitcherSlot, 11);
    EXPECT_EQ(Changes(), (Pairs{{110, 101}, {103, 102}}));

    tracker->Clear();
    EXPECT_FALSE(tracker->get_Ready());
    EXPECT_TRUE(tracker->Slots.empty());
    EXPECT_FALSE(tracker->HasChanges());
}

// A, B, C started at 5, 6, 7; B takes 5, C takes 6, A takes 7.
TEST_F(SubstitutionTest, RotationIsListedAsAChain)
{
    tracker->Setup(false);
    ASSERT_TRUE(tracker->Swap(106, 105));
    ASSERT_TRUE(tracker->Swap(107, 105));
    EXPECT_EQ(tracker->Slots[4].get_Id(), 106);
    EXPECT_EQ(tracker->Slots[5].get_Id(), 107);
    EXPECT_EQ(tracker->Slots[6].get_Id(), 105);
    EXPECT_EQ(Changes(), (Pairs{{107, 105}, {106, 107}}));
}

TEST_F(SubstitutionTest, BenchPlayerInAndOutAgain)
{
    tracker->Setup(false);
    ASSERT_TRUE(tracker->Swap(120, 103));
    EXPECT_EQ(tracker->Slots[2].get_Id(), 120);
    EXPECT_EQ(tracker->Slots[2].Record.BatterSlot, 3);
    EXPECT_EQ(tracker->Slots[2].Record.BatterOrder, 1);
    EXPECT_EQ(tracker->Bench[0].Record.BatterOrder, 9);
    EXPECT_TRUE(tracker->IsSwapped(103));
    EXPECT_TRUE(tracker->IsSwapped(120));
    EXPECT_EQ(Changes(), (Pairs{{120, 103}}));

    ASSERT_TRUE(tracker->Swap(103, 120));
    EXPECT_FALSE(tracker->IsSwapped(120));
    EXPECT_TRUE(tracker->IsSwapped(103));
    EXPECT_FALSE(tracker->HasChanges());
    EXPECT_TRUE(Changes().empty());

    // Applied for real: the replaced player has left the game and is no
    // longer on the bench.
    ASSERT_TRUE(Fielding()->Substitute(103, 120));
    tracker->Refresh();
    EXPECT_EQ(tracker->Slots[2].get_Id(), 120);
    EXPECT_TRUE(tracker->Bench.empty());
    EXPECT_FALSE(tracker->HasChanges());
}

TEST_F(SubstitutionTest, OffenceSlotsAreTheBatterAndTheRunners)
{
    game::MatchTeam* batting = match->get_BattingTeam();
    game::MatchPlayer* batter = batting->get_CurrentBatter();
    game::MatchPlayer* runner = batting->GetLineupPlayer(4);
    match->get_FieldSlots()->Set(12, runner);
    tracker->Setup(true);
    ASSERT_EQ(tracker->Slots.size(), 4u);
    EXPECT_EQ(tracker->Slots[0].Player, batter);
    EXPECT_EQ(tracker->Slots[1].Player, nullptr);
    EXPECT_EQ(tracker->Slots[2].Player, runner);
    EXPECT_TRUE(tracker->Pitchers.empty());

    // Two players on the field never trade places on offence.
    EXPECT_FALSE(tracker->Swap(runner->GetTemplateId(), batter->GetTemplateId()));
    // A pinch runner for the runner on second.
    ASSERT_TRUE(tracker->Swap(120, runner->GetTemplateId()));
    EXPECT_TRUE(tracker->HasChanges());
    EXPECT_EQ(Changes(), (Pairs{{120, runner->GetTemplateId()}}));
}

// Every change a team makes lands in its side's list until the next pitch;
// the sort keys put pitching changes and pinch hitters first.
TEST_F(SubstitutionTest, PlannerKeepsTheChangesOfEachSide)
{
    game::SubstitutionPlanner* planner = Play()->get_Substitution();
    ASSERT_TRUE(Fielding()->Substitute(101, 110));
    ASSERT_TRUE(match->get_BattingTeam()->Substitute(103, 120));
    ASSERT_EQ(planner->get_FieldingChanges().size(), 1u);
    ASSERT_EQ(planner->get_BattingChanges().size(), 1u);
    const game::SubstitutionChange& pitching = planner->get_FieldingChanges()[0];
    EXPECT_EQ(pitching.incoming->GetTemplateId(), 110);
    EXPECT_EQ(pitching.outgoing->GetTemplateId(), 101);
    EXPECT_EQ(game::SubstitutionPlanner::PitchingFirst(pitching), -1);
    EXPECT_EQ(game::SubstitutionPlanner::PinchHitterFirst(pitching), 1);
    game::SubstitutionChange swap{pitching.incoming, pitching.outgoing, 2};
    swap.incoming = Fielding()->FindPlayerByTemplate(105);
    EXPECT_EQ(game::SubstitutionPlanner::PitchingFirst(swap), 1);
    EXPECT_EQ(match->PlayStateObject->Substitutions.size(), 2u); // the presenter's list keeps them

    planner->SetValue(true, 4);
    Play()->ResetForNextPitch();
    EXPECT_TRUE(planner->get_FieldingChanges().empty());
    EXPECT_TRUE(planner->get_BattingChanges().empty());
    EXPECT_EQ(planner->get_ValueA(), 0);
    EXPECT_EQ(match->PlayStateObject->Substitutions.size(), 2u);
}
