#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/MasterTableRegistry.h"
#include "game/data/TeamTables.h"
#include "game/data/tests/MasterDataFolder.h"
#include "game/data/tests/TableTestHelpers.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
using gametest::Contains;
using gametest::ErrorTexts;
using gametest::MasterDataFolder;

struct TeamTables
{
    game::NameTable* clubs = game::NameTable::get_Instance();
    game::NameRefTable* teams = game::NameRefTable::get_Instance();
    ~TeamTables()
    {
        teams->Clear();
        clubs->Clear();
    }
};

std::vector<int32_t> Ids(const std::vector<const game::NameRefRow*>& rows)
{
    std::vector<int32_t> ids;
    for (const game::NameRefRow* row : rows)
        ids.push_back(row->Id);
    return ids;
}

const char* kClubs = "4,104,204,1,2,3,0\n"
                     "7,107,207,4,5,6,1\n";
// Club 4's seasons out of order; 201805 belongs to a club the club table
// does not have.
const char* kTeams = "201904,4,0,0,Later,Home,11,0,0,0\n"
                     "201704,4,0,0,Early,Field,12,0,0,0\n"
                     "201907,7,0,0,a,b,13,0,0,0\n"
                     "201804,4,0,0,Middle,x,14,0,0,0\n"
                     "201805,5,0,0,c,d,15,0,0,0\n";
} // namespace

TEST(TeamTables, SeasonTeamsByClubAndGroup)
{
    MasterDataFolder data;
    TeamTables tables;
    data.Write("team_club", kClubs);
    data.Write("team_season", kTeams);
    ASSERT_TRUE(tables.clubs->Load());
    gametest::ClearGameLog();
    ASSERT_TRUE(tables.teams->Load());
    // One error for the unknown club 5; that row is kept without its club.
    ASSERT_EQ(ErrorTexts().size(), 1u);
    EXPECT_TRUE(Contains(ErrorTexts()[0], "5"));
    EXPECT_EQ(game::NameRefTable::Count(), 5);
    EXPECT_EQ(game::NameRefTable::Get(201805)->Club, nullptr);

    const game::NameRefRow* early = game::NameRefTable::Get(201704);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->Club, game::NameTable::Get(4));
    EXPECT_EQ(early->Club->LongNameTextId, 204);
    EXPECT_EQ(early->Texts[1], "Early");
    EXPECT_EQ(early->Texts[0], "Field");
    EXPECT_EQ(early->InfoId, 12);

    // The latest season of a club, whatever the file order.
    EXPECT_EQ(game::NameRefTable::GetBySecondKey(4)->Id, 201904);
    EXPECT_EQ(game::NameRefTable::GetSecondRefValue(4), 201904);
    EXPECT_EQ(game::NameRefTable::GetMap(true).size(), 3u);
    EXPECT_EQ(game::NameRefTable::GetMap(false).size(), 5u);
    EXPECT_EQ(game::NameRefTable::FindByClubAndGroup(4, 2017)->Id, 201704);
    EXPECT_EQ(Ids(game::NameRefTable::GetRowsOfGroup(2019)), (std::vector<int32_t>{201904, 201907}));
    EXPECT_TRUE(game::NameRefTable::GetRowsOfGroup(2016).empty());

    gametest::ClearGameLog();
    EXPECT_EQ(game::NameRefTable::Get(0), nullptr);
    EXPECT_EQ(game::NameRefTable::GetBySecondKey(9), nullptr);
    EXPECT_EQ(game::NameRefTable::GetSecondRefValue(9), 0);
    EXPECT_EQ(game::NameRefTable::GetSecondRefValue(0), 0); // no reference: not logged
    EXPECT_EQ(game::NameRefTable::FindByClubAndGroup(7, 2017), nullptr);
    EXPECT_EQ(ErrorTexts().size(), 4u);

    // A repeated season-team id ends the load with one error naming the row;
    // the rows before it stay.
    tables.teams->Clear();
    data.Write("team_season", std::string(kTeams) + "201704,7,0,0,e,f,0,0,0,0\n");
    gametest::ClearGameLog();
    EXPECT_NE(gametest::Raised([&] { tables.teams->Load(); }), "");
    EXPECT_EQ(game::NameRefTable::Count(), 5);
    EXPECT_EQ(game::NameRefTable::GetBySecondKey(7)->Id, 201907);
}

TEST(TeamTables, ClubLookupsAndRandomIds)
{
    scriptapitests::StartScriptingApi(); // the engine's random generator
    MasterDataFolder data;
    TeamTables tables;

    // An empty table has no id to draw: logged, 0.
    gametest::ClearGameLog();
    EXPECT_EQ(game::NameTable::GetRandomId(), 0);
    EXPECT_EQ(ErrorTexts().size(), 1u);

    data.Write("team_club", kClubs);
    ASSERT_TRUE(tables.clubs->Load());
    EXPECT_TRUE(Contains(std::string(tables.clubs->GetSummary().c_str()), "2 clubs"));
    ASSERT_EQ(game::NameTable::GetList().size(), 2u);
    EXPECT_EQ(game::NameTable::GetList()[1]->Id, 7);
    for (int i = 0; i < 20; ++i)
    {
        const int32_t id = game::NameTable::GetRandomId();
        EXPECT_TRUE(id == 4 || id == 7) << id;
    }

    gametest::ClearGameLog();
    EXPECT_EQ(game::NameTable::Get(0), nullptr);
    EXPECT_EQ(game::NameTable::Get(-1), nullptr);
    EXPECT_TRUE(ErrorTexts().empty());
    EXPECT_EQ(game::NameTable::Get(5), nullptr);
    EXPECT_EQ(ErrorTexts().size(), 1u);

    // A short club row is refused with the column named; the row before
    // stays.
    tables.clubs->Clear();
    data.Write("team_club", "4,104,204,1,2,3,0\n7,107,207\n");
    const std::string raised = gametest::Raised([&] { tables.clubs->Load(); });
    EXPECT_TRUE(Contains(raised, "row 2")) << raised;
    EXPECT_EQ(game::NameTable::GetList().size(), 1u);
    EXPECT_EQ(game::NameTable::GetMap().size(), 1u);
}
