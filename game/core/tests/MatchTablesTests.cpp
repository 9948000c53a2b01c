#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/MatchRuleTables.h"
#include "game/core/ParamTables.h"
#include "game/core/base/GameLog.h"
#include "game/data/tests/MasterDataFolder.h"
#include "game/data/tests/TableTestHelpers.h"

namespace
{
using gametest::Contains;
using gametest::MasterDataFolder;

std::vector<std::string> Errors()
{
    return gametest::ErrorTexts();
}

std::string Rows(int count, const std::string& line)
{
    return gametest::RepeatLines(count, line);
}

std::string Fields(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "," : "") + std::to_string(i);
    return text + "\n";
}
} // namespace

TEST(MatchRuleTables, SituationMatchWildcardsAndFirstRowWins)
{
    MasterDataFolder data;
    // id, value, occupancy, outs, strikes, balls, lead, lowest, highest
    data.Write("rule_situation", "1,0,1,-1,-1,-1,-1,5,5\n"
                                 "2,0,1,-1,-1,-1,-1,-1,-1\n"
                                 "3,0,-1,-1,-1,-1,-1,-1,-1\n"
                                 "4,0,2,2,-1,3,1,-1,3\n"
                                 "5,0,2,-1,-1,-1,-1,-1,-1\n");
    game::SituationRuleTable* table = game::SituationRuleTable::get_Instance();
    table->Clear();
    ASSERT_TRUE(table->Load());
    struct Case
    {
        int32_t occupancy, outs, balls, strikes, leadKind, difference;
        int32_t id; // 0: no row
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 5, 1},   // 5..5 holds exactly 5
        {1, 0, 0, 0, 0, 4, 2},   // else the any-difference row
        {1, 2, 3, 2, 2, -9, 2},
        {0, 0, 0, 0, 0, 0, 0},   // occupancy has no wildcard
        {-1, 0, 0, 0, 0, 0, 3},  // unless asked for -1 itself
        {2, 2, 3, 0, 1, -50, 4}, // only column 7 at -1: every difference up to 3
        {2, 2, 3, 0, 1, 4, 5},
        {2, 1, 3, 0, 1, 0, 5},   // outs differ
        {2, 2, 2, 0, 1, 0, 5},   // balls differ
        {2, 2, 3, 0, 2, 0, 5},   // lead kind differs
    };
    for (const Case& c : cases)
    {
        const game::SituationRule* rule = game::SituationRuleTable::Match(c.occupancy, c.outs, c.balls, c.strikes, c.leadKind, c.difference);
        EXPECT_EQ(rule != nullptr ? rule->id : 0, c.id) << c.occupancy << " " << c.difference;
    }
    EXPECT_EQ(game::SituationRuleTable::FindById(4)->occupancy, 2);
    EXPECT_EQ(game::SituationRuleTable::FindById(9), nullptr);

    data.Write("rule_situation_chance", "1,0,0,2,0.1,0.4,7\n1,0,0,2,0.2,0.5,8\n1,0,0,2,0.3,0.6,8\n");
    game::SituationChanceTable* chances = game::SituationChanceTable::get_Instance();
    chances->Clear();
    ASSERT_TRUE(chances->Load());
    EXPECT_FLOAT_EQ(game::SituationChanceTable::Find2(1, 2)->highChance, 0.4f);
    EXPECT_FLOAT_EQ(game::SituationChanceTable::Find3(1, 2, 8)->lowChance, 0.2f);
    EXPECT_EQ(game::SituationChanceTable::Find3(1, 0, 8), nullptr);
    table->Clear();
    chances->Clear();
}

TEST(MatchRuleTables, ReliefRulesReadTheirCandidateArrayAndRuleListsAppend)
{
    MasterDataFolder data;
    data.Write("rule_relief_pitcher", "1,10,7,2,-1,-1,4,1,3,-1,-1,-1,2.5,-1,-1,-1,10,11,12,1,-1,-1,extra\n");
    game::ReliefPitcherRuleTable* relief = game::ReliefPitcherRuleTable::get_Instance();
    relief->Clear();
    ASSERT_TRUE(relief->Load());
    const game::ReliefPitcherRule& rule = game::ReliefPitcherRuleTable::GetRows().at(0);
    EXPECT_EQ(rule.conditions[2], 7);
    EXPECT_EQ(rule.conditions[15], -1);
    EXPECT_FLOAT_EQ(rule.lowestAttribute, 2.5f);
    EXPECT_EQ(rule.candidates, (std::array<int32_t, 6>{10, 11, 12, 1, -1, -1}));

    data.Write("rule_pinch_hitter", "01,-1,0,2,7,3\n");
    game::PinchHitterRuleTable* hitters = game::PinchHitterRuleTable::get_Instance();
    hitters->Clear();
    ASSERT_TRUE(hitters->Load());
    ASSERT_TRUE(hitters->Load());
    ASSERT_EQ(game::PinchHitterRuleTable::GetRows().size(), 2u); // no clear: twice
    EXPECT_TRUE(game::PinchHitterRuleTable::GetRows()[0].batterFlag);
    EXPECT_FALSE(game::PinchHitterRuleTable::GetRows()[0].abilityTest);
    relief->Clear();
    hitters->Clear();
}

TEST(ParamTables, ArraysKeepTheirLengthAndListsNeedTheirExactCount)
{
    MasterDataFolder data;
    game::MatchParamTable* match = game::MatchParamTable::get_Instance();
    data.Write("param_match", Fields(130));
    ASSERT_TRUE(match->Load());
    EXPECT_EQ(game::MatchParamTable::Get(127), 127.0f);
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "MatchParamTable (128 values): no parameter 128 to set.");
    EXPECT_EQ(errors[1], "MatchParamTable (128 values): no parameter 129 to set.");
    match->Clear(); // keeps the values
    EXPECT_EQ(game::MatchParamTable::Get(5), 5.0f);

    gametest::ClearGameLog();
    EXPECT_EQ(game::ModeParamTable::Get(9), 0.0f);
    EXPECT_EQ(game::ModeParamTable::Get(-1), 0.0f);
    EXPECT_EQ(Errors().size(), 2u);

    game::PlayParamList* play = game::PlayParamList::get_Instance();
    for (int rows : {67, 69})
    {
        data.Write("param_play", Rows(rows, "1.25"));
        EXPECT_FALSE(play->Load()) << rows;
        gametest::ClearGameLog();
        EXPECT_EQ(game::PlayParamList::Get(0), 0.0f);
        EXPECT_EQ(Errors().size(), 1u);
    }
    data.Write("param_play", Rows(68, "1.25"));
    ASSERT_TRUE(play->Load());
    EXPECT_EQ(game::PlayParamList::Get(67), 1.25f);
    play->Clear();

    // ParamListE has an error text of its own.
    gametest::ClearGameLog();
    game::ParamListA::Get(74);
    game::ParamListE::Get(23);
    errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "ParamListA (0 values): no parameter 74.");
    EXPECT_EQ(errors[1], "ParamListE (0 values): key 23 is past the list.");
}

TEST(ParamTables, TuningGridVariants)
{
    MasterDataFolder data;
    game::EngineTuningGrid* grid = game::EngineTuningGrid::get_Instance();
    EXPECT_EQ(game::EngineTuningGrid::GetVariant(), 2); // before any setter
    std::string text;
    for (int key = 0; key < 100; ++key)
        text += std::to_string(key) + ",1" + std::to_string(key) + ",2" + std::to_string(key) + ",3,4,99\n";
    data.Write("tuning_grid", text);
    ASSERT_TRUE(grid->Load());
    EXPECT_EQ(Errors().size(), 10u); // rows 98 and 99, five fields each
    EXPECT_TRUE(Contains(Errors()[0], "no key 98"));
    EXPECT_EQ(game::EngineTuningGrid::Get(7), 27.0f);
    game::EngineTuningGrid::SetVariant(0);
    EXPECT_EQ(game::EngineTuningGrid::Get(97), 97.0f);
    game::EngineTuningGrid::SetVariant(4);
    EXPECT_EQ(game::EngineTuningGrid::Get(0), 4.0f); // the sixth field is not read
    gametest::ClearGameLog();
    // A variant from the server outside 0-4, or a key outside 0-97: a miss.
    for (int32_t variant : {-1, 5, 1000000})
    {
        game::EngineTuningGrid::SetVariant(variant);
        EXPECT_EQ(game::EngineTuningGrid::Get(0), 0.0f) << variant;
    }
    game::EngineTuningGrid::SetVariant(2);
    EXPECT_EQ(game::EngineTuningGrid::Get(98), 0.0f);
    EXPECT_EQ(game::EngineTuningGrid::Get(-1), 0.0f);
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[1], "EngineTuningGrid (5 variants): no value for key 0 in variant 5.");
    grid->Clear(); // keeps the values
    EXPECT_EQ(game::EngineTuningGrid::Get(1), 21.0f);
}
