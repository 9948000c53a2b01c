#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/base/GameLog.h"
#include "game/data/CardTables.h"
#include "game/data/ModeTables.h"
#include "game/data/SkillDiffTables.h"
#include "game/data/tests/MasterDataFolder.h"
#include "game/data/tests/TableTestHelpers.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
using gametest::Contains;
using gametest::MasterDataFolder;

std::vector<std::string> Errors()
{
    return gametest::ErrorTexts();
}

using gametest::Raised;

std::string Rows(int count, const std::string& line)
{
    return gametest::RepeatLines(count, line);
}
} // namespace

TEST(ModeTables, ValueTablesKeepTheirSizes)
{
    MasterDataFolder data;
    game::TripleValueTable* triple = game::TripleValueTable::get_Instance();
    for (int rows : {2, 4})
    {
        data.Write("mode_triple_value", Rows(rows, "7"));
        EXPECT_FALSE(triple->Load()) << rows;
        EXPECT_EQ(triple->Size(), 0);
    }
    data.Write("mode_triple_value", "5\n2\n9\n");
    ASSERT_TRUE(triple->Load());
    gametest::ClearGameLog();
    EXPECT_EQ(game::TripleValueTable::Get(1), 2);
    EXPECT_EQ(game::TripleValueTable::Get(3), 0);
    EXPECT_EQ(game::TripleValueTable::Get(-1), 0);
    EXPECT_EQ(Errors().size(), 2u);
    triple->Clear();

    // 23 columns: the first 21 stored, indexes 21 and 22 logged; later rows
    // are not read; a clear zeroes.
    std::string row;
    for (int i = 0; i < 23; ++i)
        row += (i > 0 ? "," : "") + std::to_string(100 + i);
    data.Write("mode_value_row", row + "\n1,1,1\n");
    gametest::ClearGameLog();
    game::ValueRowTable* values = game::ValueRowTable::get_Instance();
    ASSERT_TRUE(values->Load());
    EXPECT_EQ(game::ValueRowTable::Get(20), 120);
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(Contains(errors[0], " 21")) << errors[0];
    EXPECT_TRUE(Contains(errors[1], " 22")) << errors[1];
    values->Clear();
    EXPECT_EQ(game::ValueRowTable::Get(0), 0);

    data.Write("mode_sorted_quad", "2,1,0,0\n1,5,0,0\n1,2,9,9\n");
    game::SortedQuadTable* quads = game::SortedQuadTable::get_Instance();
    ASSERT_TRUE(quads->Load());
    std::vector<std::pair<int32_t, int32_t>> order;
    for (const game::QuadRow& quad : game::SortedQuadTable::GetRows())
        order.emplace_back(quad.values[0], quad.values[1]);
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {1, 5}, {2, 1}}));
    quads->Clear();

    data.Write("mode_pair_value", "4,8,99\n5,5\n");
    ASSERT_TRUE(game::PairValueTable::get_Instance()->Load());
    game::PairValueTable::get_Instance()->Clear(); // keeps them
    EXPECT_EQ(game::PairValueTable::GetFirst(), 4);
    EXPECT_EQ(game::PairValueTable::GetSecond(), 8);
}

TEST(ModeTables, KeyedTablesFindTheirRowsByTheExactParts)
{
    MasterDataFolder data;
    // These pairs of triple keys shared one packed key before.
    data.Write("mode_triple_item", "256,0,0,11,1\n0,0,1,12,2\n65536,0,0,13,3\n0,1,0,14,4\n");
    game::TripleKeyItemTable* triples = game::TripleKeyItemTable::get_Instance();
    ASSERT_TRUE(triples->Load());
    EXPECT_EQ(game::TripleKeyItemTable::Get(256, 0, 0)->reward.get_Id(), 11);
    EXPECT_EQ(game::TripleKeyItemTable::Get(0, 0, 1)->reward.get_Id(), 12);
    EXPECT_EQ(game::TripleKeyItemTable::Get(65536, 0, 0)->reward.get_Id(), 13);
    EXPECT_EQ(game::TripleKeyItemTable::Get(0, 1, 0)->reward.get_Count(), 4);
    gametest::ClearGameLog();
    EXPECT_EQ(game::TripleKeyItemTable::Get(19, 28, 1), nullptr);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"TripleKeyItemTable (4 entries): no reward for (19, kind 28, 1)."}));
    triples->Clear();

    // B reads its first part from column 1 and its second from column 0.
    data.Write("mode_pair_item_b", "3,7,50,5\n7,3,60,6\n");
    game::PairKeyItemTableB* itemsB = game::PairKeyItemTableB::get_Instance();
    ASSERT_TRUE(itemsB->Load());
    EXPECT_EQ(game::PairKeyItemTableB::Get(7, 3)->reward.get_Id(), 50);
    EXPECT_EQ(game::PairKeyItemTableB::Get(3, 7)->reward.get_Id(), 60);
    itemsB->Clear();

    // A repeated pair stops the load at its row; the rows before stay.
    data.Write("mode_pair_reward", "1,2,1,1,2,2,3,3\n65536,0,1,1,2,2,3,3\n0,1,4,4,5,5,6,6\n1,2,0,0,0,0,0,0\n9,9,0,0,0,0,0,0\n");
    game::PairKeyRewardTable* rewards = game::PairKeyRewardTable::get_Instance();
    const std::string error = Raised([&] { rewards->Load(); });
    EXPECT_TRUE(Contains(error, "ArgumentException")) << error;
    EXPECT_TRUE(Contains(error, "row 4")) << error;
    EXPECT_EQ(rewards->Size(), 3);
    EXPECT_EQ(game::PairKeyRewardTable::Get(0, 1)->rewards[2], game::ItemStack(6, 6));
    rewards->Clear();
}

TEST(ModeTables, DualListReadsBothFilesAndGivesNullForAnUnknownGroup)
{
    MasterDataFolder data;
    data.Write("mode_dual_b", "4,1,2,3\n5,1,1,1\n4,7,8,9\n");
    game::DualListTable* dual = game::DualListTable::get_Instance();
    EXPECT_FALSE(dual->Load()); // A is missing; B is still read
    EXPECT_EQ(dual->Size(), 3);
    dual->Clear();
    data.Write("mode_dual_a", "0,4,1,2,3,4,5,6,7,8,9,four\n");
    ASSERT_TRUE(dual->Load());
    EXPECT_EQ(std::string(dual->GetSummary().c_str()), "DualListTable (1 and 3 rows)");
    sys::Ref<game::List<const game::DualRowB*>> group = game::DualListTable::GetB(4);
    ASSERT_NE(group.Get(), nullptr);
    ASSERT_EQ(group->Count(), 2);
    EXPECT_EQ((*group)[1]->values[0], 7);
    EXPECT_EQ((*game::DualListTable::GetA(4))[0]->text, "four");
    gametest::ClearGameLog();
    EXPECT_EQ(game::DualListTable::GetA(5).Get(), nullptr);
    EXPECT_EQ(Errors().size(), 1u);
    dual->Clear();
}

TEST(CardTables, RowsAndTheirErrors)
{
    MasterDataFolder data;
    std::string slots = "1001";
    for (int i = 0; i < 24; ++i)
        slots += "," + std::to_string(i);
    data.Write("card_skill_slot", slots + "\n");
    game::SkillSlotTable* skills = game::SkillSlotTable::get_Instance();
    ASSERT_TRUE(skills->Load());
    EXPECT_EQ(game::SkillSlotTable::Count(), 1);
    const game::SkillSlotRow* row = game::SkillSlotTable::Get(1001);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->entries[7].skillId, 21);
    EXPECT_EQ(row->entries[7].values[1], 23);
    gametest::ClearGameLog();
    EXPECT_EQ(game::SkillSlotTable::Get(1002), nullptr);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"SkillSlotTable (1 templates): no entry for 1002."}));
    skills->Clear();

    // A repeated template: an information line, then the load stops there.
    std::string numbers = ",1.5";
    for (int i = 0; i < 20; ++i)
        numbers += ",0";
    numbers += ",2";
    data.Write("card_template_number", "7" + numbers + "\n8" + numbers + "\n7" + numbers + "\n");
    game::TemplateNumberTable* templateNumbers = game::TemplateNumberTable::get_Instance();
    gametest::ClearGameLog();
    const std::string error = Raised([&] { templateNumbers->Load(); });
    EXPECT_TRUE(Contains(error, "row 3")) << error;
    ASSERT_EQ(gametest::GameLogLines().size(), 1u);
    EXPECT_EQ(gametest::GameLogLines()[0].level, game::kGameLogInfo);
    EXPECT_EQ(templateNumbers->Size(), 2);
    EXPECT_FLOAT_EQ(game::TemplateNumberTable::Get(8)->numbers[21], 2.0f);
    templateNumbers->Clear();

    // An asset row needs all 13 columns.
    data.Write("card_link_asset", "5,1,2,3,a,b,c,d,e,f,g,h,i\n6,1,2,3,a,b,c,d,e,f,g,h\n");
    game::LinkAssetTable* assets = game::LinkAssetTable::get_Instance();
    const std::string shortRow = Raised([&] { assets->Load(); });
    EXPECT_TRUE(Contains(shortRow, "IndexOutOfRangeException")) << shortRow;
    EXPECT_TRUE(Contains(shortRow, "row 2, column 12")) << shortRow;
    EXPECT_EQ(game::LinkAssetTable::Get(5)->names[8], "i");
    assets->Clear();
}

TEST(SkillDiffTables, ParamsNeedThirteenEntriesAndNegativeIndexesMiss)
{
    MasterDataFolder data;
    game::SkillDiffParams* params = game::SkillDiffParams::get_Instance();
    for (int rows : {12, 14})
    {
        data.Write("skill_diff_params", Rows(rows, "5"));
        EXPECT_FALSE(params->Load());
        EXPECT_EQ(params->Size(), 0);
    }
    data.Write("skill_diff_params", "-20\n20\n" + Rows(11, "50"));
    ASSERT_TRUE(params->Load());
    EXPECT_EQ(game::SkillDiffParams::Get(0), -20.0f);

    // Data that puts entry 1 below entry 0 makes callers ask for a negative
    // index: a logged miss, never a read before the list.
    data.Write("skill_diff_curve", "10\n20\n30\n");
    game::SkillDiffCurve* curve = game::SkillDiffCurve::get_Instance();
    ASSERT_TRUE(curve->Load());
    gametest::ClearGameLog();
    EXPECT_EQ(game::SkillDiffCurve::Get(2), 30.0f);
    EXPECT_EQ(game::SkillDiffCurve::Get(-40), 0.0f);
    EXPECT_EQ(game::SkillDiffCurve::Get(3), 0.0f);
    EXPECT_EQ(Errors().size(), 2u);
    params->Clear();
    curve->Clear();
}
