#pragma once
// Starts the engine and the game on the sample master data, as the player
// does, for suites that play with the sample teams. In a process that
// already started (tests run one after another), the tables are read again:
// an earlier suite may have emptied or refilled them.
#include <gtest/gtest.h>

#include "game/core/GameBootstrap.h"
#include "game/core/MasterData.h"
#include "game/core/base/ResourceCache.h"
#include "game/data/MasterTableRegistry.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace gametest
{
inline void StartWithSampleData()
{
    scriptapitests::StartScriptingApi();
    game::ResourceCache::get_Instance()->set_MasterDataFolder(BRUME_SAMPLE_MASTER_DATA);
    game::GameBootstrap::PrepareStart();
    if (!game::MasterData::get_Instance()->LoadTables())
        game::MasterTableRegistry::get_Instance()->LoadAll();
    ASSERT_TRUE(game::GameBootstrap::Initialize());
}
} // namespace gametest
