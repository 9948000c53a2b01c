#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/StatBlock.h"
#include "game/data/UnitSlotTable.h"
#include "game/data/templates/TemplateTables.h"
#include "game/data/tests/MasterDataFolder.h"
#include "game/data/tests/TableTestHelpers.h"

namespace
{
using gametest::Contains;
using gametest::ErrorTexts;
using gametest::MasterDataFolder;

// A template line: id, group and year as given, the other columns numbered.
std::string UnitLine(int32_t id, int32_t group, int32_t year, const std::string& name = "Name")
{
    std::string line = std::to_string(id) + ",1,2,3," + std::to_string(group) + "," + std::to_string(year) + ",6,7," + name;
    for (int column = 9; column < 24; ++column)
        line += "," + (column >= 18 && column <= 21 ? "t" + std::to_string(column) : std::to_string(column));
    return line + "\n";
}

// columns 0..count-1, column 0 the id and column c holding base + c.
std::string NumberedLine(int32_t id, int count, int32_t base)
{
    std::string line = std::to_string(id);
    for (int column = 1; column < count; ++column)
        line += "," + std::to_string(base + column);
    return line + "\n";
}

struct Tables
{
    ~Tables()
    {
        game::UnitTable::get_Instance()->Clear();
        game::TemplateValueTable::get_Instance()->Clear();
        game::TemplateRateTableA::get_Instance()->Clear();
        game::TemplateAbilityTable::get_Instance()->Clear();
        game::UnitDetailTable::get_Instance()->Clear();
        game::UnitSlotTable::get_Instance()->Clear();
    }
};

std::vector<int32_t> Ids(const game::UnitTable::Group* group)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; group != nullptr && i < group->Count(); ++i)
        ids.push_back((*group)[i]->templateId);
    return ids;
}
} // namespace

TEST(TemplateTables, UnitRowsAndGroups)
{
    MasterDataFolder data;
    Tables tables;
    data.Write("template_unit", UnitLine(11, 5, 2019, "First") + UnitLine(12, 6, 2019) + UnitLine(13, 5, 2020) +
                                    UnitLine(14, 5, 2019));
    ASSERT_TRUE(game::UnitTable::get_Instance()->Load());
    EXPECT_EQ(game::UnitTable::Count(), 4);

    const game::UnitRow* first = game::UnitTable::Get(11);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "First");
    EXPECT_EQ(first->seasonYear, 2019);
    EXPECT_EQ(first->position, 10);
    EXPECT_EQ(first->bodyB, 14);
    EXPECT_EQ(first->skillIds, (std::array<int32_t, 3>{15, 16, 17}));
    EXPECT_EQ(first->texts[3], "t21");
    EXPECT_EQ(first->value23, 23);

    // Groups keep file order; a year no row has gives an empty list.
    EXPECT_EQ(Ids(game::UnitTable::GetByGroup(5)), (std::vector<int32_t>{11, 13, 14}));
    EXPECT_EQ(Ids(game::UnitTable::GetByGroupAndYear(5, 2019).Get()), (std::vector<int32_t>{11, 14}));
    sys::Ref<game::UnitTable::Group> none = game::UnitTable::GetByGroupAndYear(5, 1999);
    ASSERT_NE(none.Get(), nullptr);
    EXPECT_EQ(none->Count(), 0);

    gametest::ClearGameLog();
    EXPECT_FALSE(game::UnitTable::HasGroup(7));
    EXPECT_EQ(game::UnitTable::GetByGroupAndYear(7, 2019).Get(), nullptr);
    EXPECT_TRUE(ErrorTexts().empty());
    EXPECT_EQ(game::UnitTable::GetByGroup(7), nullptr);
    EXPECT_EQ(game::UnitTable::Get(0), nullptr);
    ASSERT_EQ(ErrorTexts().size(), 2u);
    EXPECT_TRUE(Contains(ErrorTexts()[1], "UnitTable (4 templates)")) << ErrorTexts()[1];

    // A repeated id ends the load, a 23-column line is refused by its column
    // 23; the rows before stay.
    for (const std::string& bad : {UnitLine(11, 6, 2021), UnitLine(15, 6, 2021).substr(0, UnitLine(15, 6, 2021).rfind(',')) + "\n"})
    {
        game::UnitTable::get_Instance()->Clear();
        data.Write("template_unit", UnitLine(20, 6, 2019) + UnitLine(11, 5, 2019) + bad + UnitLine(30, 6, 2019));
        EXPECT_NE(gametest::Raised([] { game::UnitTable::get_Instance()->Load(); }), "");
        EXPECT_EQ(game::UnitTable::Count(), 2);
        EXPECT_EQ(Ids(game::UnitTable::GetByGroup(6)), (std::vector<int32_t>{20}));
    }
}

TEST(TemplateTables, ValueRateAndAbilityLayouts)
{
    MasterDataFolder data;
    Tables tables;
    data.Write("template_value", "7,1,2,3,4,5,6,7,8,9,10,11\n");
    data.Write("template_rate_a", NumberedLine(7, 22, 100));
    data.Write("template_ability", NumberedLine(7, 35, 0));
    ASSERT_TRUE(game::TemplateValueTable::get_Instance()->Load());
    ASSERT_TRUE(game::TemplateRateTableA::get_Instance()->Load());
    ASSERT_TRUE(game::TemplateAbilityTable::get_Instance()->Load());

    EXPECT_EQ(game::TemplateValueTable::Get(7)->values, (std::array<int32_t, 13>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    const game::TemplateRateRow* rates = game::TemplateRateTableA::Get(7);
    EXPECT_EQ(rates->rates[0], 0);
    EXPECT_EQ(rates->rates[13], 113);
    EXPECT_EQ(rates->extraRates[0], 114);
    EXPECT_EQ(rates->extraRates[7], 121);
    const game::TemplateAbilityRow* ability = game::TemplateAbilityTable::Get(7);
    EXPECT_EQ(ability->extraValue, 3);
    EXPECT_EQ(ability->baseValues[0], 4);
    EXPECT_EQ(ability->abilities[0], 5);
    EXPECT_EQ(ability->abilities[1], 6);
    EXPECT_EQ(ability->baseValues[9], 31);
    EXPECT_EQ(ability->abilities[19], 33);
    EXPECT_EQ(ability->abilities[20], 34);

    // One column short of each layout.
    const struct
    {
        const char* file;
        std::string line;
        game::MasterTable* table;
    } shortRows[] = {{"template_value", NumberedLine(8, 11, 0), game::TemplateValueTable::get_Instance()},
                     {"template_rate_a", NumberedLine(8, 21, 0), game::TemplateRateTableA::get_Instance()},
                     {"template_ability", NumberedLine(8, 34, 0), game::TemplateAbilityTable::get_Instance()}};
    for (const auto& c : shortRows)
    {
        c.table->Clear();
        data.Write(c.file, c.line);
        const std::string raised = gametest::Raised([&] { c.table->Load(); });
        EXPECT_TRUE(Contains(raised, "row 1")) << c.file << ": " << raised;
        EXPECT_EQ(c.table->Size(), 0) << c.file;
    }
}

TEST(TemplateTables, AbilityBlockOfAUnit)
{
    MasterDataFolder data;
    Tables tables;
    data.Write("template_unit", UnitLine(11, 5, 2019) + UnitLine(12, 5, 2019));
    data.Write("unit_slot", "11,3,0,5,0,0,0,0,9\n12,1,1,1,1,1,1,1,1\n");
    data.Write("unit_detail", "11,40\n");
    for (game::MasterTable* table :
         std::initializer_list<game::MasterTable*>{game::UnitTable::get_Instance(), game::UnitSlotTable::get_Instance(),
                                                   game::UnitDetailTable::get_Instance()})
        ASSERT_TRUE(table->Load());

    sys::Ref<game::StatBlock> block = game::StatBlock::CreateForUnit(11);
    ASSERT_NE(block.Get(), nullptr);
    const int32_t ids[] = {3, 0, 5, 0, 0, 0, 0, 9};
    for (int32_t i = 0; i < game::StatBlock::kSlotCount; ++i)
        EXPECT_EQ(block->slots[i]->id, ids[i]);
    EXPECT_EQ(block->GetStat(0), 0);

    // 12 has no detail row, 13 nothing: null, each table logging its miss.
    gametest::ClearGameLog();
    EXPECT_EQ(game::StatBlock::CreateForUnit(12).Get(), nullptr);
    EXPECT_EQ(ErrorTexts().size(), 1u);
    EXPECT_EQ(game::StatBlock::CreateForUnit(13).Get(), nullptr);
    EXPECT_EQ(ErrorTexts().size(), 4u);
}
