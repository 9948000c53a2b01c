#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/GameBootstrap.h"
#include "game/core/MasterData.h"
#include "game/core/ParamTables.h"
#include "game/core/base/AppHooks.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/ResourceCache.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "game/data/MasterTableRegistry.h"
#include "game/data/TextTable.h"
#include "game/data/tests/MasterDataFolder.h"
#include "game/data/tests/TableTestHelpers.h"

namespace
{
using gametest::Contains;
using gametest::MasterDataFolder;

// The registry's report lines: one per table it loaded or failed to load.
size_t ReportLines()
{
    size_t count = 0;
    for (const gametest::LogLine& line : gametest::GameLogLines())
        if (Contains(line.text, "master table"))
            ++count;
    return count;
}

std::string Rows(int count, const std::string& line)
{
    return gametest::RepeatLines(count, line);
}
} // namespace

TEST(MasterData, LoadsOnceUntilUnloadedWithOneReportLinePerTable)
{
    scriptapitests::StartScriptingApi(); // the start makes the root object
    MasterDataFolder data;
    // Every missing table logs besides its report line: keep all of them.
    game::GameLogBuffer* log = game::GameLogBuffer::get_Instance();
    const int32_t capacity = log->get_Capacity();
    log->set_Capacity(1000);
    data.Write("param_list_b", Rows(27, "0.5"));
    data.Write("param_list_d", "1\n"); // short: fails alone
    data.Write("text_main", "100001,Hello\n");
    game::MasterData* master = game::MasterData::get_Instance();
    game::MasterTableRegistry* registry = game::MasterTableRegistry::get_Instance();
    ASSERT_FALSE(master->HasTables());

    EXPECT_FALSE(game::GameBootstrap::IsInitialized());
    EXPECT_TRUE(game::GameBootstrap::Initialize());
    EXPECT_TRUE(game::GameBootstrap::IsInitialized());
    ASSERT_TRUE(master->HasTables());
    const int32_t tables = registry->get_Tables()->Count();
    EXPECT_GT(tables, 20);
    EXPECT_EQ(ReportLines(), static_cast<size_t>(tables));
    EXPECT_EQ(game::ParamListB::Get(26), 0.5f);
    EXPECT_EQ(game::ParamListD::get_Instance()->Size(), 0);
    EXPECT_EQ(master->LookupText(100001, 0), "Hello");
    // The layers below the screens see the same texts through the hooks;
    // the error texts have no rows yet.
    EXPECT_EQ(game::HookTextTableGetText(100001, 0), "Hello");
    EXPECT_EQ(game::HookTextTableGetText(100002, 0), "");
    EXPECT_EQ(game::HookErrorTextGetText(10001), "");

    // Loaded already: nothing registered or read again.
    gametest::ClearGameLog();
    EXPECT_FALSE(master->LoadTables());
    EXPECT_EQ(registry->get_Tables()->Count(), tables);
    EXPECT_EQ(ReportLines(), 0u);

    // Unloaded: empty, and the next load registers and reads again into the
    // same managers.
    game::GameBootstrap::Shutdown();
    EXPECT_FALSE(game::GameBootstrap::IsInitialized());
    EXPECT_FALSE(master->HasTables());
    EXPECT_EQ(game::ParamListB::get_Instance()->Size(), 0);
    EXPECT_TRUE(master->LoadTables());
    EXPECT_EQ(registry->get_Tables()->Count(), tables);
    EXPECT_EQ(game::ParamListB::get_Instance()->Size(), 27);
    master->UnloadTables();
    game::GetAppHooks() = game::AppHooks();
    log->set_Capacity(capacity);
}

TEST(MasterData, TextLookupChain)
{
    MasterDataFolder data;
    data.Write("text_main", "1,main one\n2,\n");
    data.Write("text_main_extra", "");
    data.Write("text_aux", "1,aux one\n");
    game::MasterData* master = game::MasterData::get_Instance();
    EXPECT_FALSE(master->LoadExtraTexts()); // no extra table yet
    ASSERT_FALSE(gametest::GameLogLines().empty());
    EXPECT_EQ(gametest::GameLogLines().back().level, game::kGameLogError);

    data.Write("text_extra", "1,extra one\n2,extra two\n3,extra three\n");
    gametest::ClearGameLog();
    ASSERT_TRUE(master->LoadExtraTexts());
    EXPECT_EQ(gametest::GameLogLines().size(), 1u);
    ASSERT_TRUE(game::MainTextTable::get_Instance()->Load());
    ASSERT_TRUE(game::AuxTextTable::get_Instance()->Load());
    EXPECT_EQ(master->LookupText(1, 0), "main one");
    EXPECT_EQ(master->LookupText(2, 0), "extra two"); // an empty main text falls through
    EXPECT_EQ(master->LookupText(3, 0), "extra three");
    EXPECT_EQ(master->LookupText(4, 0), "");
    EXPECT_EQ(master->LookupSecondaryText(1, 0), "aux one");
    master->ClearExtraTexts();
    EXPECT_EQ(master->LookupText(3, 0), "");
    game::MainTextTable::get_Instance()->Clear();
    game::AuxTextTable::get_Instance()->Clear();
}
