#include <gtest/gtest.h>

#include <string>

#include "game/core/GameBootstrap.h"
#include "game/core/SoundPlayer.h"
#include "game/core/base/AppEnvironment.h"
#include "game/core/base/DownloadConfig.h"
#include "game/core/base/ServerConfig.h"
#include "game/core/MasterData.h"
#include "game/core/ParamTables.h"
#include "game/core/base/ResourceCache.h"
#include "game/data/CardTables.h"
#include "game/data/MasterTableRegistry.h"
#include "game/data/SoundTables.h"
#include "game/data/UiResourceTable.h"
#include "game/data/StatBlock.h"
#include "game/data/TeamTables.h"
#include "game/data/templates/TemplateTables.h"
#include "game/data/tests/MasterDataFolder.h"
#include "game/data/tests/TableTestHelpers.h"
#include "game/core/tests/SampleResources.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

// The sample master data of the player's bundle, read at start as the game
// reads it, from the built-in resources: every registered table loads, with
// one report line each and no error, and the two sample teams resolve down
// to their players' grades.
TEST(SampleMasterData, LoadsAtStartAndResolvesBothTeams)
{
    scriptapitests::StartScriptingApi();
    ASSERT_TRUE(gametest::UseSampleResources());
    ASSERT_TRUE(game::ResourceCache::get_Instance()->get_MasterDataFolder().empty());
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
    EXPECT_EQ(game::EngineTuningGrid::Get(97), 1.0f); // variant 2 holds every key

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
}

// The configuration and the sound, volume and UI tables come with the
// bundle: built-in resources only, the local server, the sound rows the
// player's own table holds.
TEST(SampleMasterData, ConfigurationAndSoundAndUiTablesAreBuiltIn)
{
    scriptapitests::StartScriptingApi();
    ASSERT_TRUE(gametest::UseSampleResources());
    gametest::ClearGameLog();
    EXPECT_EQ(game::DownloadConfig::Get().mode, game::DownloadConfig::kModeResources);
    EXPECT_FALSE(game::ResourceCache::IsBundleMode());
    game::ServerConfig* servers = game::AppEnvironment::LoadServerConfig();
    ASSERT_NE(servers, nullptr);
    EXPECT_EQ(scriptapitests::Text(servers->GetHost()), "127.0.0.1");

    ASSERT_TRUE(game::GameBootstrap::Initialize());
    for (int32_t kind : {1, 2, 3, 4})
        EXPECT_EQ(game::SoundVolumeTable::Get(kind), 100) << kind;
    const game::UiResourceRow* indicator = game::UiResourceTable::Get(1);
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(std::string(indicator->folder.c_str()), "Common");
    for (int32_t effect : {102, 103, 104})
        EXPECT_NE(game::SoundPlayer::GetSoundRow(2, effect), nullptr) << effect;
    ASSERT_NE(game::SoundPlayer::GetSoundRow(1, 3), nullptr);
    EXPECT_TRUE(game::SoundPlayer::GetSoundRow(1, 3)->loop);
    for (const gametest::LogLine& line : gametest::GameLogLines())
        EXPECT_NE(line.level, game::kGameLogError) << line.text;
    game::GameBootstrap::Shutdown();
}
