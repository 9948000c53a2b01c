#include "game/core/GameBootstrap.h"

#include "game/core/GameRoot.h"
#include "game/core/MasterData.h"
#include "game/core/SceneLoader.h"
#include "game/core/SoundPlayer.h"
#include "game/core/ShortcutTable.h"
#include "game/core/base/TimerRegistry.h"
#include "game/core/base/AppHooks.h"
#include "game/core/base/ResourceCache.h"
#include "game/data/ErrorTextTable.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/GameObject.h"

namespace game
{
namespace
{
sys::Ref<GameRoot> g_Root;
} // namespace

GameRoot* GameBootstrap::GetRootComponent()
{
    if (!BrumeEngine::Object::IsAlive(g_Root.Get()))
    {
        sys::Ref<BrumeEngine::GameObject> root = BrumeEngine::GameObject::Create(sys::String::NewUTF8(kRootObjectName));
        g_Root = root->AddComponent<GameRoot>();
        BrumeEngine::Object::DontDestroyOnLoad(root.Get());
    }
    return g_Root.Get();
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
    MasterData::get_Instance()->LoadExtraTexts();
}

bool GameBootstrap::Initialize()
{
    InstallTextHooks();
    MasterData::get_Instance()->LoadTables();
    CreateShortcutTable();
    RegisterShortcuts();
    SoundPlayer::Initialize(GetRootComponent()->get_gameObject());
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

BRUME_SCRIPT_CLASS_IMPL(game::GameRoot, "Game.dll", "", [](sys::ClassBuilder<game::GameRoot>&) {})
