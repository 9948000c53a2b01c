#include "game/core/GameBootstrap.h"

#include <string>

#include "game/core/MasterData.h"
#include "game/core/SceneLoader.h"
#include "game/core/SoundPlayer.h"
#include "game/core/ShortcutTable.h"
#include "game/core/base/TimerRegistry.h"
#include "game/core/base/AppHooks.h"
#include "game/core/base/ResourceCache.h"
#include "game/data/ErrorTextTable.h"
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

void GameBootstrap::InstallTextHooks()
{
    AppHooks& hooks = GetAppHooks();
    hooks.textTableGetText = [](int32_t id, int32_t column) { return MasterData::get_Instance()->LookupText(id, column); };
    hooks.errorTextGetText = &ErrorTextTable::GetText;
}

void GameBootstrap::PrepareStart()
{
    InstallTextHooks();
    UseBundleMasterData();
    MasterData::get_Instance()->LoadExtraTexts();
}

bool GameBootstrap::Initialize()
{
    InstallTextHooks();
    UseBundleMasterData();
    MasterData::get_Instance()->LoadTables();
    CreateShortcutTable();
    RegisterShortcuts();
    TimerRegistry::get_Instance()->Init();
    s_Initialized = true;
    return true;
}

void GameBootstrap::Shutdown()
{
    s_Initialized = false;
    ClearShortcuts();
    TimerRegistry::get_Instance()->Clear();
    SceneLoader::Release();
    SoundPlayer::Shutdown();
    MasterData::get_Instance()->UnloadTables();
}

void GameBootstrap::CreateShortcutTable()
{
    ShortcutTable::Create();
}

void GameBootstrap::RegisterShortcuts()
{
    ShortcutTable::RegisterAll();
}

void GameBootstrap::RegisterShortcut(int32_t linkId, Shortcut* shortcut)
{
    ShortcutTable::Register(linkId, shortcut);
}

void GameBootstrap::ClearShortcuts()
{
    ShortcutTable::Clear();
}

void GameBootstrap::RunShortcut(int32_t linkId)
{
    ShortcutTable::Run(linkId);
}
} // namespace game
