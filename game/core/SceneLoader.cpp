#include "game/core/SceneLoader.h"

#include "game/core/SoundPlayer.h"
#include "game/core/base/AppHooks.h"
#include "game/core/base/GameLog.h"
#include "platform/scripting-runtime/Routine.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/AsyncOperation.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/Core/Resources.h"
#include "scripting-api/Core/SceneManager.h"
#include "scripting-api/Core/Time.h"

namespace game
{
namespace
{
struct Registration
{
    SceneId id;
    bool flag1, flag2, flag3;
};
constexpr Registration kScenes[] = {
    {kSceneTitle, false, false, false},  {kSceneHome, false, false, true},   {kSceneTeam, false, false, true},
    {kSceneMatch, false, false, false},  {kSceneSeason, false, false, true}, {kSceneMenu, false, false, true},
    {kSceneLeague, false, false, true},  {kSceneLobby, false, false, true},  {kSceneRanking, false, false, true},
    {kSceneEvent, false, false, true},
};

sys::Ref<BrumeEngine::MonoBehaviour> g_CurrentScene;

sys::Routine LoadAsync(sys::String* name)
{
    BrumeEngine::AsyncOperation* operation = BrumeEngine::SceneManager::LoadSceneAsync(name);
    SceneLoader::get_Instance()->set_LoadOperation(operation);
    co_yield operation;
}

SceneState* AsSceneState(IState* state)
{
    return dynamic_cast<SceneState*>(state);
}
} // namespace

const char* SceneName(int32_t id)
{
    switch (id)
    {
        case kSceneNone: return "None";
        case kSceneTitle: return "Title";
        case kSceneHome: return "Home";
        case 3: return "Scene3";
        case 4: return "Scene4";
        case kSceneTeam: return "Team";
        case kSceneMenu: return "Menu";
        case kSceneSeason: return "Season";
        case kSceneLeague: return "League";
        case kSceneLobby: return "Lobby";
        case kSceneRanking: return "Ranking";
        case kSceneEvent: return "Event";
        case kSceneMatch: return "Match";
        default: return "";
    }
}

void SceneState::OnEnter()
{
    GameLog::InfoFormat("Scene {0} entered", {sys::String::NewUTF8(SceneName(m_Id))});
}

void SceneState::OnExit()
{
    GameLog::InfoFormat("Scene {0} left", {sys::String::NewUTF8(SceneName(m_Id))});
}

SceneLoader::SceneLoader()
{
    Build();
}

// After a release (quit, restart) the next request registers the scenes
// again: the loader itself lives on.
void SceneLoader::Build()
{
    m_Navigator = new StateNavigator<SceneId>(0, 8);
    for (const Registration& scene : kScenes)
    {
        auto* state = new SceneState(scene.id, scene.flag1, scene.flag2, scene.flag3);
        m_States.push_back(state);
        m_Navigator->RegisterState(scene.id, state);
    }
}

SceneLoader::~SceneLoader()
{
    delete m_Navigator;
    for (SceneState* state : m_States)
        delete state;
}

void SceneLoader::set_LoadOperation(BrumeEngine::AsyncOperation* operation)
{
    m_LoadOperation = operation;
}

bool SceneLoader::IsLoading() const
{
    return m_LoadOperation != nullptr && !m_LoadOperation->get_isDone();
}

void SceneLoader::LoadScene(int32_t id, bool sync)
{
    LoadSceneCore(get_CurrentScene(), id, 0, sync, -1, -1, -1);
}

void SceneLoader::LoadSceneWithParam(int32_t id, int32_t param, bool sync)
{
    LoadSceneCore(get_CurrentScene(), id, param, sync, -1, -1, -1);
}

void SceneLoader::LoadSceneWithExtras(int32_t id, int32_t param, int32_t extra1, int32_t extra2, int32_t extra3,
                                      bool sync)
{
    LoadSceneCore(get_CurrentScene(), id, param, sync, extra1, extra2, extra3);
}

void SceneLoader::LoadSceneCore(BrumeEngine::MonoBehaviour* host, int32_t id, int32_t param, bool sync,
                                int32_t extra1, int32_t extra2, int32_t extra3)
{
    SceneLoader* self = get_Instance();
    if (id == kSceneMatch)
    {
        BrumeEngine::Resources::UnloadUnusedAssets();
        SoundPlayer::StopAllMusic();
    }
    if (self->IsLoading())
        return;
    if (self->m_Navigator == nullptr)
        self->Build();
    // Only registered scenes can be loaded: the machine itself would change
    // to an unknown id and leave no current state.
    StateNavigator<SceneId>& navigator = *self->m_Navigator;
    if (navigator.get_Machine().GetState(static_cast<SceneId>(id)) == nullptr)
        return;
    if (!navigator.Change(static_cast<SceneId>(id), sync))
        return;
    if (SceneState* previous = AsSceneState(navigator.get_Machine().get_PreviousState()))
        previous->set_Param(self->m_SceneParam);
    self->m_CurrentSceneId = navigator.get_CurrentId();
    self->m_SceneParam = param;
    if (self->m_CurrentSceneId != 0)
    {
        if (SceneState* current = AsSceneState(navigator.get_Machine().get_CurrentState()))
            current->SetExtras(extra1, extra2, extra3);
        self->LoadByName(host, self->m_CurrentSceneId, sync);
    }
    HookUserDataSceneChanged();
    HookBlockingOverlayShow();
}

void SceneLoader::GoBack(bool sync)
{
    SoundPlayer::EnsureMenuMusic();
    SceneLoader* self = get_Instance();
    if (self->IsLoading() || self->m_Navigator == nullptr)
        return;
    StateNavigator<SceneId>& navigator = *self->m_Navigator;
    if (!navigator.Back())
        return;
    self->m_SceneParam = SceneState::GetParam(AsSceneState(navigator.get_Machine().get_CurrentState()));
    self->m_CurrentSceneId = navigator.get_CurrentId();
    if (self->m_CurrentSceneId != 0)
        self->LoadByName(get_CurrentScene(), self->m_CurrentSceneId, sync);
}

void SceneLoader::LoadByName(BrumeEngine::MonoBehaviour* host, int32_t id, bool sync)
{
    sys::String* name = sys::String::NewUTF8(SceneName(id));
    // No live controller to run the routine: load at once.
    if (sync || host == nullptr || !BrumeEngine::Object::IsAlive(host))
    {
        BrumeEngine::SceneManager::LoadScene(name);
        return;
    }
    sys::Routine routine = LoadAsync(name);
    host->StartCoroutine(static_cast<sys::Object*>(routine.Get()));
}

void SceneLoader::SetCurrentScene(BrumeEngine::MonoBehaviour* controller)
{
    g_CurrentScene = controller;
    HookWaitReset();
    BrumeEngine::Time::set_timeScale(1.0f);
}

BrumeEngine::MonoBehaviour* SceneLoader::get_CurrentScene()
{
    return g_CurrentScene.Get();
}

int32_t SceneLoader::get_CurrentSceneId()
{
    SceneLoader* self = get_Instance();
    return self->m_Navigator != nullptr ? self->m_Navigator->get_CurrentId() : 0;
}

int32_t SceneLoader::get_SceneParam()
{
    return get_Instance()->m_SceneParam;
}

void SceneLoader::SetSceneParam(int32_t value)
{
    SceneLoader* self = get_Instance();
    GameLog::InfoFormat("Scene {0} parameter {1} -> {2}",
                        {sys::String::NewUTF8(SceneName(get_CurrentSceneId())), sys::Box<int32_t>(self->m_SceneParam),
                         sys::Box<int32_t>(value)});
    self->m_SceneParam = value;
}

int32_t SceneLoader::GetCurrentExtras(int32_t& extra2, int32_t& extra3)
{
    SceneLoader* self = get_Instance();
    SceneState* state =
        self->m_Navigator != nullptr ? AsSceneState(self->m_Navigator->get_Machine().get_CurrentState()) : nullptr;
    if (state == nullptr)
        sys::RaiseNew("System", "InvalidCastException", "The current scene state is not a Game.SceneState.");
    extra2 = state->get_Extra2();
    extra3 = state->get_Extra3();
    return state->get_Extra1();
}

int32_t SceneLoader::GetHistoryCount()
{
    SceneLoader* self = get_Instance();
    return self->m_Navigator != nullptr ? self->m_Navigator->get_HistoryCount() : 0;
}

void SceneLoader::Release()
{
    SceneLoader* self = get_Instance();
    self->m_CurrentSceneId = 0;
    self->m_LoadOperation = nullptr;
    if (self->m_Navigator != nullptr)
    {
        self->m_Navigator->Reset();
        delete self->m_Navigator;
        self->m_Navigator = nullptr;
    }
    for (SceneState* state : self->m_States)
        delete state;
    self->m_States.clear();
}
} // namespace game
