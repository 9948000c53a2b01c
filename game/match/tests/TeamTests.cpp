#include <gtest/gtest.h>

#include "game/core/ParamTables.h"
#include "game/data/tests/TableTestHelpers.h"
#include "game/match/MatchMath.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchTeam.h"
#include "game/match/PlayerMatchRecord.h"
#include "game/match/TeamEntry.h"
#include "game/match/TeamMatchRecords.h"
#include "game/match/tests/MatchFixture.h"

namespace
{
using game::MatchTeam;
using game::TeamEntry;
using game::TeamEntryList;
using gametest::CardTables;

class TeamTest : public ::testing::Test
{
protected:
    void SetUp() override { scriptapitests::StartScriptingApi(); }
    CardTables cards{gametest::MatchTemplates()};
};

int32_t Template(const game::MatchPlayer* player)
{
    return player != nullptr ? player->GetTemplateId() : 0;
}
} // namespace

TEST_F(TeamTest, EntriesAndLists)
{
    sys::Ref<TeamEntry> entry = gametest::MakeEntry(0, 101, 1);
    EXPECT_EQ(entry->GetStarterUid(), 11);
    EXPECT_EQ(entry->FindCardByLineupOrder(9)->get_TemplateId(), 120);
    EXPECT_EQ(entry->FindCardByTemplate(110)->PitcherOrder, 5);
    EXPECT_EQ(entry->BuildStaffArray()->Count(), 11);
    entry->StarterOrder = 3; // nobody pitches third
    EXPECT_EQ(entry->GetStarterUid(), 0);

    sys::Ref<TeamEntry> empty = sys::New<TeamEntry>();
    EXPECT_EQ(empty->GetAverageGrade(true), 0);

    sys::Ref<TeamEntryList> list = sys::New<TeamEntryList>();
    list->Add(gametest::MakeEntry(0, 101, 1).Get());
    EXPECT_EQ(list->FindBySide(1), nullptr);
    EXPECT_EQ(list->GetSecondTeamId(), 0);
    list->Add(nullptr);
    sys::Ref<TeamEntry> replacement = gametest::MakeEntry(1, 101, 1); // same owner
    list->Add(replacement.Get());
    EXPECT_EQ(list->get_Count(), 1);
    EXPECT_EQ(list->GetSecond(), replacement.Get());
    EXPECT_EQ(list->GetFirst(), nullptr);
    EXPECT_EQ(list->FindOtherEntry(), replacement.Get());
    EXPECT_FALSE(list->IsUserTeamId(501));
}

TEST_F(TeamTest, InitPositionsAndBatterOrder)
{
    sys::Ref<TeamEntry> entry = gametest::MakeEntry(1, 102, 100);
    sys::Ref<MatchTeam> team = sys::New<MatchTeam>(nullptr);
    ASSERT_TRUE(team->Init(entry.Get()));
    EXPECT_EQ(Template(team->get_Pitcher()), 101);
    EXPECT_EQ(Template(team->get_Catcher()), 102);
    EXPECT_EQ(Template(team->GetPlayerAtPosition(4)), 121); // the later card wins, logged
    EXPECT_FALSE(gametest::LogTexts(game::kGameLogWarning).empty());
    EXPECT_EQ(Template(team->GetLineupPlayer(9)), 120);
    EXPECT_EQ(team->GetLineupPlayer(15), nullptr);
    EXPECT_EQ(team->GetLineupPlayer(-1), nullptr);
    EXPECT_TRUE(team->get_CurrentBatter()->IsSecondSide);
    EXPECT_EQ(team->SideStatus, 1);

    team->set_BatterIndex(8);
    EXPECT_EQ(team->get_BatterIndex(), 8);
    team->AdvanceBatter();
    EXPECT_EQ(team->get_BatterIndex(), 0);
    team->set_BatterIndex(9);
    EXPECT_EQ(team->get_BatterIndex(), 0);
    EXPECT_FALSE(team->AddPlayer(nullptr));
}

TEST_F(TeamTest, Substitutions)
{
    sys::Ref<TeamEntry> entry = gametest::MakeEntry(0, 101, 1);
    sys::Ref<MatchTeam> team = sys::New<MatchTeam>(nullptr);
    ASSERT_TRUE(team->Init(entry.Get()));
    // Missing players, a leaving bench player, equal records.
    EXPECT_FALSE(team->Substitute(999, 120));
    EXPECT_FALSE(team->Substitute(120, 106));
    EXPECT_FALSE(gametest::ErrorTexts().empty());
    EXPECT_FALSE(team->Substitute(106, 106));

    // Swap of two starters (kind 2): positions and records exchange.
    ASSERT_TRUE(team->Substitute(106, 103));
    EXPECT_EQ(Template(team->GetPlayerAtPosition(3)), 106);
    EXPECT_EQ(Template(team->GetPlayerAtPosition(6)), 103);
    EXPECT_EQ(team->FindPlayerByTemplate(106)->Position.BatterOrder, 1);

    // The bench player replaces a starter (kind 1): lineup spot and position.
    game::MatchPlayer* leaving = team->FindPlayerByTemplate(105);
    ASSERT_TRUE(team->Substitute(105, 120));
    EXPECT_EQ(Template(team->GetLineupPlayer(3)), 120);
    EXPECT_EQ(Template(team->GetLineupPlayer(9)), 105);
    EXPECT_EQ(Template(team->GetPlayerAtPosition(5)), 120);
    EXPECT_TRUE(leaving->Position.IsReserve());

    // A relief pitcher for the starter: the mound changes, a pitching change.
    ASSERT_TRUE(team->Substitute(101, 110));
    EXPECT_EQ(Template(team->get_Pitcher()), 110);
    EXPECT_TRUE(team->PitchingChangeMade);
    EXPECT_EQ(team->FindPlayerByTemplate(110)->Position.PitcherOrder, 0);
    EXPECT_EQ(team->FindPlayerByTemplate(110)->Position.PitcherSlot, 10); // the slot stays
}

TEST_F(TeamTest, PitchZonesAndCounts)
{
    // A zone 30 wide and 30 high from 0: palette rows 3, 4, 5.
    cards.Folder().Write("param_list_b", "100\n1\n0\n30\n30\n0\n" + gametest::RepeatLines(21, "0"));
    game::ParamListB::get_Instance()->Clear();
    ASSERT_TRUE(game::ParamListB::get_Instance()->Load());
    game::MatchMath::SetupStrikeZone();
    sys::Ref<MatchTeam> team = sys::New<MatchTeam>(nullptr);
    team->CountPitch(0, 0.0f, 15.0f); // no zones yet
    team->BuildPitchZones();
    const BrumeEngine::Rect centre = (*team->PitchZones)[12];
    EXPECT_FLOAT_EQ(centre.get_minX(), -5.0f);
    EXPECT_FLOAT_EQ(centre.get_maxX(), 5.0f);
    EXPECT_FLOAT_EQ(centre.get_minY(), 10.0f);
    EXPECT_FLOAT_EQ(centre.get_maxY(), 20.0f);
    const BrumeEngine::Rect corner = (*team->PitchZones)[0];
    EXPECT_FLOAT_EQ(corner.get_minX(), -35.0f);
    EXPECT_FLOAT_EQ(corner.get_maxX(), -15.0f);
    EXPECT_FLOAT_EQ(corner.get_minY(), 30.0f);
    EXPECT_FLOAT_EQ(corner.get_maxY(), 50.0f);

    team->CountPitch(8, 0.0f, 15.0f); // kind 8: never
    EXPECT_EQ(team->ZoneCounts[12], 0);
    team->CountPitch(2, 5.0f, 15.0f); // on the shared edge: the cell it starts
    EXPECT_EQ(team->ZoneCounts[13], 1);
    EXPECT_EQ(team->ZoneCounts[12], 0);
    team->CountPitch(2, 0.0f, 10.0f); // bottom edge of 12
    EXPECT_EQ(team->ZoneCounts[12], 1);
    EXPECT_EQ(team->PitchKindCounts[2], 2);
    team->CountPitch(1, 900.0f, 15.0f); // outside every cell
    EXPECT_EQ(team->PitchKindCounts[1], 0);
}

// A substitute takes over the batting spot of the player he replaces, one
// entry later; a reliever follows the pitcher he replaces.
TEST_F(TeamTest, SubstitutesCarryTheMatchRecords)
{
    sys::Ref<TeamEntry> entry = gametest::MakeEntry(0, 101, 1);
    sys::Ref<MatchTeam> team = sys::New<MatchTeam>(nullptr);
    ASSERT_TRUE(team->Init(entry.Get()));
    sys::Ref<game::TeamMatchRecords> book = sys::New<game::TeamMatchRecords>();
    for (int32_t templateId : {105, 120, 101, 110})
    {
        game::MatchPlayer* player = team->FindPlayerByTemplate(templateId);
        player->Record = book->CreateRecord(player->Card.Get(), false);
    }
    team->FindPlayerByTemplate(105)->Record->SetBattingOrder(3, 1);
    team->FindPlayerByTemplate(101)->Record->SetPitchingOrder(1);

    ASSERT_TRUE(team->Substitute(105, 120));
    const game::BattingRecord& batting = *team->FindPlayerByTemplate(120)->Record->Batting;
    EXPECT_EQ(batting.OrderSpot, 3);
    EXPECT_EQ(batting.Sequence, 2);

    ASSERT_TRUE(team->Substitute(101, 110));
    EXPECT_EQ(team->FindPlayerByTemplate(110)->Record->Pitching->AppearanceOrder, 2);
    EXPECT_EQ(book->GetPitcherCount(), 2);
}
