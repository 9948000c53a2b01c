#include "game/core/GameBootstrap.h"

#include <string>

#include "game/core/MasterData.h"
#include "game/core/base/ResourceCache.h"
#include "game/data/TableReader.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/StringFormatter.h"

namespace game
{
void GameBootstrap::UseBundleMasterData()
{
    ResourceCache* cache = ResourceCache::get_Instance();
    if (!cache->get_MasterDataFolder().empty())
        return;
    const std::string folder = BrumeEngine::ToUTF8(BrumeEngine::Application::get_dataPath()) + "/" + TableReader::kMasterDataFolder;
    cache->set_MasterDataFolder(folder.c_str());
}

void GameBootstrap::PrepareStart()
{
    UseBundleMasterData();
    MasterData::get_Instance()->LoadExtraTexts();
}

bool GameBootstrap::Initialize()
{
    UseBundleMasterData();
    MasterData::get_Instance()->LoadTables();
    s_Initialized = true;
    return true;
}

void GameBootstrap::Shutdown()
{
    s_Initialized = false;
    MasterData::get_Instance()->UnloadTables();
}
} // namespace game
