#include <gtest/gtest.h>

#include "game/match/MatchMath.h"
#include "game/match/MatchPlayer.h"
#include "game/match/PitchTally.h"
#include "game/match/PlayLog.h"
#include "game/match/engine/AtBatHandlers.h"
#include "game/match/engine/tests/EngineFixture.h"

namespace
{
using game::AtBatHandlers;
using game::MatchSituation;
using game::PitchTally;
using game::PlayLog;

class PlayTallyTest : public gametest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        PitchTally::Clear();
        Start();
        // Kind 0 on the field: the tallies follow the batting side, the
        // away team played on this device.
        match->get_FieldingTeam()->Entry->OwnerId = 0;
        batter = match->get_BattingTeam()->get_CurrentBatter();
    }
    void TearDown() override
    {
        MatchSituation::SetBatContact(false);
        PitchTally::Clear();
        EngineTest::TearDown();
    }
    // A batted ball of the batter's last logged play.
    void Batted(int32_t code, float yaw)
    {
        PlayLog::Add(code, batter, 0);
        MatchSituation::SetBatContact(true);
        Situation().BattedBall.Yaw = yaw;
        AtBatHandlers::RecordBattedBallDirection();
    }
    int32_t Directions() const
    {
        return PitchTally::GetDirection(0, 0) + PitchTally::GetDirection(0, 1) + PitchTally::GetDirection(0, 2);
    }

    game::MatchPlayer* batter = nullptr;
};
} // namespace

TEST_F(PlayTallyTest, LogEntriesAreFoundByPlayerAndHalf)
{
    EXPECT_EQ(PlayLog::FindLast(batter->GetTemplateId(), false), nullptr);
    PlayLog::Add(3, batter, 1);
    PlayLog::Add(14, batter, 0);
    const game::PlayLogEntry* last = PlayLog::FindLast(batter->GetTemplateId(), false);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->code, 14);
    EXPECT_EQ(last->sequence, 2);
    EXPECT_EQ(last->inning, 1);
    EXPECT_EQ(PlayLog::FindLast(batter->GetTemplateId(), true), nullptr); // another half
    EXPECT_EQ(PlayLog::FindLast(batter->GetTemplateId() + 1, false), nullptr);
}

// Hits count in both location tallies, outs in the first only, sacrifices
// nowhere; nothing without contact, without a logged play or for a side
// played elsewhere.
TEST_F(PlayTallyTest, BattedBallsTallyDirectionAndPitchLocation)
{
    const BrumeEngine::Vector3 centre = game::MatchMath::GetZoneCentre();
    Situation().Pitch.Target = BrumeEngine::Vector2(centre.x, centre.y);
    const int32_t cell = game::MatchMath::GetZoneCell(centre.x, centre.y);
    const bool hand = match->get_FieldingTeam()->get_Pitcher()->HandFlag;

    AtBatHandlers::RecordBattedBallDirection(); // no contact yet
    EXPECT_EQ(Directions(), 0);

    Batted(3, -20.0f); // a single to the left
    EXPECT_EQ(PitchTally::GetDirection(0, 0), 1);
    EXPECT_EQ(PitchTally::Get(0, hand, cell, true), 1);
    EXPECT_EQ(PitchTally::Get(0, hand, cell, false), 1);

    Batted(14, 15.0f); // an out to the right
    EXPECT_EQ(PitchTally::GetDirection(0, 2), 1);
    EXPECT_EQ(PitchTally::Get(0, hand, cell, true), 2);
    EXPECT_EQ(PitchTally::Get(0, hand, cell, false), 1);

    for (int32_t sacrifice : {6, 7})
        Batted(sacrifice, 0.0f);
    EXPECT_EQ(Directions(), 2);

    match->get_BattingTeam()->Entry->IsUserTeam = false; // played elsewhere
    Batted(3, 0.0f);
    EXPECT_EQ(Directions(), 2);
}
