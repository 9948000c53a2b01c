#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/AsyncOperation.h"
#include "game/core/ChildLayout.h"
#include "game/core/GameBootstrap.h"
#include "game/core/SceneLoader.h"
#include "game/core/ShortcutTable.h"
#include "game/core/base/AppHooks.h"
#include "game/core/base/GameLog.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/AsyncOperation.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Time.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
using game::SceneLoader;

class PendingOperation : public AsyncOperation
{
public:
    PendingOperation() : AsyncOperation(kMemDefault) {}
    bool IsDone() override { return done; }
    float GetProgress() override { return 0.5f; }
    bool done = false;
};

int g_WaitResets = 0;
std::vector<std::vector<int32_t>> g_Screens;

class SceneLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        SceneLoader::Release();
        game::GameLogBuffer::get_Instance()->Clear();
        g_WaitResets = 0;
        g_Screens.clear();
        game::GetAppHooks().waitReset = [] { ++g_WaitResets; };
        game::GetAppHooks().openFeatureScreen = [](int32_t kind, int32_t mode, int32_t value, int32_t extra) {
            g_Screens.push_back({kind, mode, value, extra});
        };
    }
    void TearDown() override
    {
        SceneLoader::SetCurrentScene(nullptr);
        SceneLoader::Release();
        game::ShortcutTable::Clear();
        game::GetAppHooks().waitReset = nullptr;
        game::GetAppHooks().openFeatureScreen = nullptr;
    }
    static int32_t ErrorCount()
    {
        int32_t count = 0;
        auto* records = game::GameLogBuffer::get_Instance()->get_Records();
        for (int32_t i = 0; i < records->Count(); ++i)
            count += (*records)[i].level == game::kGameLogError;
        return count;
    }
};
} // namespace

TEST_F(SceneLoaderTest, BackHistoryKeepsTheParameterOfTheSceneLeft)
{
    SceneLoader::LoadScene(2, true);
    SceneLoader::LoadSceneWithParam(5, 3, true);
    SceneLoader::LoadScene(6, true);
    EXPECT_EQ(SceneLoader::get_CurrentSceneId(), 6);
    EXPECT_EQ(SceneLoader::GetHistoryCount(), 2);
    SceneLoader::GoBack(true);
    EXPECT_EQ(SceneLoader::get_CurrentSceneId(), 5);
    EXPECT_EQ(SceneLoader::get_SceneParam(), 3);
    SceneLoader::GoBack(true);
    EXPECT_EQ(SceneLoader::get_CurrentSceneId(), 2);
    // Empty history: nothing changes.
    SceneLoader::GoBack(true);
    EXPECT_EQ(SceneLoader::get_CurrentSceneId(), 2);

    // Scenes 1 and 12 are never returned to.
    SceneLoader::LoadScene(1, true);
    SceneLoader::LoadScene(12, true);
    SceneLoader::LoadScene(6, true);
    SceneLoader::GoBack(true);
    EXPECT_EQ(SceneLoader::get_CurrentSceneId(), 2);
}

TEST_F(SceneLoaderTest, RefusedAndDroppedRequests)
{
    SceneLoader::LoadSceneWithExtras(6, 4, 7, 8, 9, true);
    int32_t extra2 = 0, extra3 = 0;
    EXPECT_EQ(SceneLoader::GetCurrentExtras(extra2, extra3), 7);
    EXPECT_EQ(extra3, 9);

    // An asynchronous request for the current scene is refused, a
    // synchronous one loads it again.
    SceneLoader::LoadSceneWithParam(6, 1, false);
    EXPECT_EQ(SceneLoader::get_SceneParam(), 4);
    SceneLoader::LoadSceneWithParam(6, 2, true);
    EXPECT_EQ(SceneLoader::get_SceneParam(), 2);

    // Unknown ids change nothing.
    SceneLoader::LoadScene(3, true);
    SceneLoader::LoadScene(99, true);
    EXPECT_EQ(SceneLoader::get_CurrentSceneId(), 6);

    // While a load runs every request is dropped.
    auto* native = new PendingOperation();
    sys::Ref<BrumeEngine::AsyncOperation> operation = sys::New<BrumeEngine::AsyncOperation>();
    operation->m_Ptr = native;
    SceneLoader::get_Instance()->set_LoadOperation(operation.Get());
    SceneLoader::LoadSceneWithParam(5, 1, true);
    SceneLoader::LoadScene(12, true);
    SceneLoader::GoBack(true);
    EXPECT_EQ(SceneLoader::get_CurrentSceneId(), 6);
    EXPECT_EQ(SceneLoader::get_SceneParam(), 2);
    native->done = true;
    SceneLoader::LoadSceneWithParam(5, 1, true);
    EXPECT_EQ(SceneLoader::get_CurrentSceneId(), 5);
}

TEST_F(SceneLoaderTest, ControllerRegistrationAndRequestsWithoutAHost)
{
    BrumeEngine::Time::set_timeScale(0.0f);
    sys::Ref<BrumeEngine::GameObject> holder = BrumeEngine::GameObject::Create(sys::String::NewUTF8("scene"));
    game::ChildLayout* controller = holder->AddComponent<game::ChildLayout>();
    SceneLoader::SetCurrentScene(controller);
    EXPECT_EQ(SceneLoader::get_CurrentScene(), controller);
    EXPECT_FLOAT_EQ(BrumeEngine::Time::get_timeScale(), 1.0f);
    EXPECT_EQ(g_WaitResets, 1);

    // With a host the load runs as its routine.
    SceneLoader::LoadSceneWithParam(7, 2, false);
    EXPECT_EQ(SceneLoader::get_CurrentSceneId(), 7);
    BrumeEngine::Object::DestroyImmediate(holder.Get());

    // The host is gone: the request loads at once rather than being lost.
    SceneLoader::LoadScene(8, false);
    EXPECT_EQ(SceneLoader::get_CurrentSceneId(), 8);
    SceneLoader::SetCurrentScene(nullptr);
    SceneLoader::LoadScene(9, false);
    EXPECT_EQ(SceneLoader::get_CurrentSceneId(), 9);
}

TEST_F(SceneLoaderTest, ShortcutTableLeadsToScenesAndScreens)
{
    game::GameBootstrap::CreateShortcutTable();
    game::GameBootstrap::RegisterShortcuts();
    struct Case
    {
        int32_t link, scene, page;
    };
    const Case scenes[] = {{1000, 6, 3}, {1103, 6, 6}, {1104, 6, 6}, {1105, 6, 7}, {1107, 6, 7},
                           {1321, 6, 19}, {2301, 7, 3}, {3201, 9, 1}, {4000, 10, 0}, {5001, 11, 2}};
    for (const Case& c : scenes)
    {
        SceneLoader::LoadScene(2, true);
        game::GameBootstrap::RunShortcut(c.link);
        EXPECT_EQ(SceneLoader::get_CurrentSceneId(), c.scene) << c.link;
        EXPECT_EQ(SceneLoader::get_SceneParam(), c.page) << c.link;
    }
    game::GameBootstrap::RunShortcut(9404);
    game::GameBootstrap::RunShortcut(9003);
    game::GameBootstrap::RunShortcut(9202);
    EXPECT_EQ(g_Screens, (std::vector<std::vector<int32_t>>{{17, 0, 3, 0}, {125, 0, 3, 0}, {55, 0, 1, 0}}));
    // 56 and 58 share one screen with modes 1 and 2; other kinds do nothing.
    game::GameBootstrap::RegisterShortcut(7001, new game::ScreenShortcut(58, 4));
    game::GameBootstrap::RegisterShortcut(7002, new game::ScreenShortcut(99, 4));
    game::GameBootstrap::RunShortcut(7001);
    game::GameBootstrap::RunShortcut(7002);
    EXPECT_EQ(g_Screens.back(), (std::vector<int32_t>{58, 2, 4, 0}));
    EXPECT_EQ(g_Screens.size(), 4u);

    EXPECT_ANY_THROW(game::GameBootstrap::RegisterShortcut(1000, new game::SceneShortcut(2, 0)));
    const int32_t scene = SceneLoader::get_CurrentSceneId();
    game::GameBootstrap::RunShortcut(9999);
    EXPECT_EQ(ErrorCount(), 1);
    EXPECT_EQ(SceneLoader::get_CurrentSceneId(), scene);

    game::GameBootstrap::ClearShortcuts();
    EXPECT_EQ(game::ShortcutTable::Find(4000), nullptr);
    game::GameBootstrap::RunShortcut(4000);
    EXPECT_EQ(ErrorCount(), 2);
}
