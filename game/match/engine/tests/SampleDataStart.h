#pragma once
// Starts the engine and the game on the sample master data, as the player
// does, for suites that play with the sample teams.
#include <gtest/gtest.h>

#include "game/core/GameBootstrap.h"
#include "game/core/base/ResourceCache.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace gametest
{
inline void StartWithSampleData()
{
    scriptapitests::StartScriptingApi();
    game::ResourceCache::get_Instance()->set_MasterDataFolder(BRUME_SAMPLE_MASTER_DATA);
    game::GameBootstrap::PrepareStart();
    ASSERT_TRUE(game::GameBootstrap::Initialize());
}
} // namespace gametest
