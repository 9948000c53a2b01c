#pragma once
// Changes the game's scenes by id with a page parameter, keeps a back
// history of the scenes that ask to be remembered and the controller of the
// running scene. Main thread only.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "game/core/generic/Singleton.h"
#include "game/core/generic/StateNavigator.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace BrumeEngine
{
class AsyncOperation;
class MonoBehaviour;
} // namespace BrumeEngine

namespace game
{
// The scene asset of an id is named after its member.
enum SceneId : int32_t
{
    kSceneNone = 0,
    kSceneTitle = 1,
    kSceneHome = 2,
    kSceneTeam = 5,
    kSceneMenu = 6,
    kSceneSeason = 7,
    kSceneLeague = 8,
    kSceneLobby = 9,
    kSceneRanking = 10,
    kSceneEvent = 11,
    kSceneMatch = 12,
};
const char* SceneName(int32_t id);

class SceneState : public IState, public INavigationPage
{
public:
    SceneState(int32_t id, bool flag1, bool flag2, bool flag3) : m_Id(id), m_Flag1(flag1), m_Flag2(flag2), m_Flag3(flag3)
    {
    }
    int32_t get_Id() const { return m_Id; }
    int32_t get_Param() const { return m_Param; }
    void set_Param(int32_t value) { m_Param = value; }
    int32_t get_Extra1() const { return m_Extra1; }
    int32_t get_Extra2() const { return m_Extra2; }
    int32_t get_Extra3() const { return m_Extra3; }
    void SetExtras(int32_t extra1, int32_t extra2, int32_t extra3)
    {
        m_Extra1 = extra1;
        m_Extra2 = extra2;
        m_Extra3 = extra3;
    }
    bool get_Flag1() const { return m_Flag1; }
    bool get_Flag2() const { return m_Flag2; }
    bool get_Flag3() const { return m_Flag3; }
    // 0 for null; null is ignored.
    static int32_t GetParam(const SceneState* state) { return state != nullptr ? state->m_Param : 0; }
    static void SetParam(SceneState* state, int32_t value)
    {
        if (state != nullptr)
            state->m_Param = value;
    }

    void OnEnter() override;
    void OnUpdate() override {}
    void OnExit() override;
    // Flag1 clears the history on entry; flag3 is remembered when left.
    bool ClearsHistory() const override { return m_Flag1; }
    bool KeepInHistory() const override { return m_Flag3; }

private:
    int32_t m_Id;
    int32_t m_Param = 0;
    int32_t m_Extra1 = 0, m_Extra2 = 0, m_Extra3 = 0;
    bool m_Flag1, m_Flag2, m_Flag3;
};

class SceneLoader : public Singleton<SceneLoader>
{
public:
    SceneLoader();
    ~SceneLoader();

    static void LoadScene(int32_t id, bool sync);
    static void LoadSceneWithParam(int32_t id, int32_t param, bool sync);
    static void LoadSceneWithExtras(int32_t id, int32_t param, int32_t extra1, int32_t extra2, int32_t extra3,
                                    bool sync);
    // The host runs an asynchronous load; without a live host the load is
    // synchronous.
    static void LoadSceneCore(BrumeEngine::MonoBehaviour* host, int32_t id, int32_t param, bool sync, int32_t extra1,
                              int32_t extra2, int32_t extra3);
    static void GoBack(bool sync);

    // From every scene controller's start: lowers the wait indicator and
    // puts the time scale back to 1.
    static void SetCurrentScene(BrumeEngine::MonoBehaviour* controller);
    static BrumeEngine::MonoBehaviour* get_CurrentScene();
    static int32_t get_CurrentSceneId();
    static int32_t get_SceneParam();
    static void SetSceneParam(int32_t value);
    // Extra1 of the current scene, extra2 and extra3 out.
    static int32_t GetCurrentExtras(int32_t& extra2, int32_t& extra3);
    static int32_t GetHistoryCount();
    static void Release();

    BrumeEngine::AsyncOperation* get_LoadOperation() const { return m_LoadOperation.Get(); }
    void set_LoadOperation(BrumeEngine::AsyncOperation* operation);

private:
    void Build();
    bool IsLoading() const;
    void LoadByName(BrumeEngine::MonoBehaviour* host, int32_t id, bool sync);

    StateNavigator<SceneId>* m_Navigator = nullptr;
    dynamic_array<SceneState*> m_States;
    int32_t m_CurrentSceneId = 0;
    sys::Ref<BrumeEngine::AsyncOperation> m_LoadOperation;
    int32_t m_SceneParam = 0;
};
} // namespace game
