#include <gtest/gtest.h>

#include <string>

#include "game/core/GameBootstrap.h"
#include "game/core/MasterData.h"
#include "game/core/ParamTables.h"
#include "game/core/base/ResourceCache.h"
#include "game/data/CardTables.h"
#include "game/data/MasterTableRegistry.h"
#include "game/data/StatBlock.h"
#include "game/data/TeamTables.h"
#include "game/data/templates/TemplateTables.h"
#include "game/data/tests/MasterDataFolder.h"
#include "game/data/tests/TableTestHelpers.h"

// The sample master data of the player's bundle, read at start as the game
// reads it: every registered table loads, with one report line each and no
// error, and the two sample teams resolve down to their players' grades.
TEST(SampleMasterData, LoadsAtStartAndResolvesBothTeams)
{
    game::ResourceCache::get_Instance()->set_MasterDataFolder(BRUME_SAMPLE_MASTER_DATA);
    gametest::ClearGameLog();
    game::GameBootstrap::PrepareStart();
    ASSERT_TRUE(game::GameBootstrap::Initialize());

    const int32_t tables = game::MasterTableRegistry::get_Instance()->get_Tables()->Count();
    size_t loaded = 0;
    for (const gametest::LogLine& line : gametest::GameLogLines())
    {
        EXPECT_EQ(line.level, game::kGameLogInfo) << line.text;
        loaded += gametest::Contains(line.text, "Loaded master table") ? 1 : 0;
    }
    EXPECT_EQ(loaded, static_cast<size_t>(tables));

    game::MasterData* master = game::MasterData::get_Instance();
    EXPECT_EQ(master->LookupText(100300, 0), "Sample data"); // the extra texts
    EXPECT_EQ(master->LookupText(100200, 0), "Sample season 2026");
    EXPECT_EQ(game::EngineTuningGrid::Get(97), game::EngineTuningGrid::Get(0)); // variant 2: neutral

    for (int32_t club : {1, 2})
    {
        const game::NameRefRow* team = game::NameRefTable::GetBySecondKey(club);
        ASSERT_NE(team, nullptr);
        ASSERT_NE(team->Club, nullptr);
        EXPECT_FALSE(master->LookupText(team->Club->LongNameTextId, 0).empty());

        game::UnitTable::Group* players = game::UnitTable::GetByGroup(team->Id);
        ASSERT_NE(players, nullptr);
        ASSERT_EQ(players->Count(), 14);
        int32_t pitchers = 0;
        for (int32_t i = 0; i < players->Count(); ++i)
        {
            const game::UnitRow* player = (*players)[i];
            pitchers += player->position == 1 || player->position >= 10 ? 1 : 0;
            ASSERT_NE(game::SkillSlotTable::Get(player->templateId), nullptr);
            ASSERT_NE(game::TemplateNumberTable::Get(player->templateId), nullptr);
            const game::TemplateAbilityRow* abilities = game::TemplateAbilityTable::Get(player->templateId);
            ASSERT_NE(abilities, nullptr);
            sys::Ref<game::StatBlock> block = game::StatBlock::CreateForUnit(player->templateId);
            ASSERT_NE(block.Get(), nullptr) << player->templateId;
            EXPECT_TRUE(block->GetSlot(0)->IsActive());
            for (int32_t a = 0; a < game::StatBlock::kStatCount; ++a)
                block->SetStat(a, abilities->abilities[static_cast<size_t>(a)]);
            for (int32_t k = 0; k < game::StatBlock::kGradeCount; ++k)
            {
                const int32_t sum = abilities->abilities[2 * k] + abilities->abilities[2 * k + 1];
                EXPECT_EQ(block->GetGrade(k), (sum + 1) / 2) << player->templateId << " grade " << k;
            }
        }
        EXPECT_EQ(pitchers, 5);
    }
    for (const gametest::LogLine& line : gametest::GameLogLines())
        EXPECT_EQ(line.level, game::kGameLogInfo) << line.text;

    game::GameBootstrap::Shutdown();
    master->ClearExtraTexts();
    game::ResourceCache::get_Instance()->set_MasterDataFolder("");
}
