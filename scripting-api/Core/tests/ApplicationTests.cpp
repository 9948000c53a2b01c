// Application: the quit-permission walk, log callbacks on and off the main
// thread while handlers come and go, quit flags, the start-up options
// wrapper, before-render blocks and the forwarded paths and codes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Export/EngineApiSupport.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

class Listener : public sys::Object
{
    BRUME_SCRIPT_CLASS(Listener, sys::Object)
public:
    bool Allow()
    {
        Calls().push_back("allow");
        return true;
    }
    bool Deny()
    {
        Calls().push_back("deny");
        return false;
    }
    bool Fail()
    {
        Calls().push_back("fail");
        sys::RaiseNew("System", "InvalidOperationException", "quit check failed");
    }
    void NotBoolean() { Calls().push_back("void"); }
    void OnMain(sys::String*, sys::String*, BE::LogType) { main.fetch_add(1); }
    void OnAnyThread(sys::String*, sys::String*, BE::LogType type)
    {
        if (type == BE::LogType::Warning)
            threaded.fetch_add(1);
    }
    void OnBeforeRender() { Calls().push_back("render"); }
    std::atomic<int> main{0};
    std::atomic<int> threaded{0};
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(Listener, "Tests.dll", "", [](sys::ClassBuilder<Listener>& c) {
    c.Method("Allow", &Listener::Allow)
        .Method("Deny", &Listener::Deny)
        .Method("Fail", &Listener::Fail)
        .Method("NotBoolean", &Listener::NotBoolean)
        .Method("OnMain", &Listener::OnMain)
        .Method("OnAnyThread", &Listener::OnAnyThread)
        .Method("OnBeforeRender", &Listener::OnBeforeRender);
})

namespace
{
sys::Ref<sys::Delegate> Action(Listener* target, const char* method)
{
    return sys::Delegate::Create(target, Listener::StaticClass()->FindMethod(method));
}

// Empties a handler field.
void Clear(BrumeEngine::Events::ListenerActionField& field)
{
    while (sys::Ref<sys::Delegate> action = field.Acquire())
        field.Remove(action.Get());
}

class ApplicationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        Calls().clear();
        listener = sys::New<Listener>();
    }
    void TearDown() override
    {
        Clear(BE::Application::wantsToQuit());
        Clear(BE::Application::logMessageHandlers());
        Clear(BE::Application::threadedLogMessageHandlers());
        BE::BeforeRenderCallbacks::Blocks().clear();
        listener = nullptr;
        sys::RuntimeCollectPending();
    }
    sys::Ref<Listener> listener;
};

TEST_F(ApplicationTest, QuitPermissionAsksEachEntryUntilOneRefuses)
{
    const struct
    {
        std::vector<const char*> entries;
        bool answer;
        std::vector<std::string> calls;
        size_t logged;
    } cases[] = {
        {{}, true, {}, 0},
        {{"Fail", "Deny"}, false, {"fail", "deny"}, 1},
        {{"Allow", "Allow"}, true, {"allow", "allow"}, 0},
        {{"Deny", "Allow"}, false, {"deny"}, 0},
        {{"NotBoolean", "Allow"}, true, {"allow"}, 1}, // not of the Boolean kind: logged, never called
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.calls.size());
        Clear(BE::Application::wantsToQuit());
        for (const char* entry : c.entries)
            BE::Application::wantsToQuit().Add(Action(listener.Get(), entry).Get());
        Calls().clear();
        LogCapture log;
        EXPECT_EQ(c.answer, BE::Application::Internal_ApplicationWantsToQuit());
        EXPECT_EQ(c.calls, Calls());
        EXPECT_EQ(c.logged, log.Count());
    }
}

TEST_F(ApplicationTest, OffMainThreadMessagesReachOnlyTheThreadedHandlers)
{
    BE::Application::AddLogMessageHandler(Action(listener.Get(), "OnMain").Get());
    BE::Application::threadedLogMessageHandlers().Add(Action(listener.Get(), "OnAnyThread").Get());
    EXPECT_TRUE(GetGlobalCallbacks().logMessage.Contains(ApplicationLogCallback));
    sys::Ref<sys::String> text = sys::String::NewUTF8("text");
    BE::Application::CallLogCallback(text.Get(), text.Get(), BE::LogType::Warning, true);
    EXPECT_EQ(1, listener->main.load());
    EXPECT_EQ(1, listener->threaded.load());

    // Threads deliver messages while the main thread adds and removes
    // threaded handlers: every delivery finds a whole chain or none.
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            sys::RuntimeThreadAttach(sys::RuntimeDomainGet());
            while (!stop.load())
                BE::Application::CallLogCallback(text.Get(), text.Get(), BE::LogType::Warning, false);
            sys::RuntimeThreadDetach();
        });
    for (int i = 0; i < 2000; ++i)
    {
        sys::Ref<sys::Delegate> extra = Action(listener.Get(), "OnAnyThread");
        BE::Application::threadedLogMessageHandlers().Add(extra.Get());
        BE::Application::threadedLogMessageHandlers().Remove(extra.Get());
    }
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, listener->main.load());
    EXPECT_GT(listener->threaded.load(), 1);

    // Removing the last handler leaves the engine's callback in place; the
    // message then reaches no handler.
    BE::Application::RemoveLogMessageHandler(Action(listener.Get(), "OnMain").Get());
    EXPECT_TRUE(GetGlobalCallbacks().logMessage.Contains(ApplicationLogCallback));
    BE::Application::CallLogCallback(text.Get(), text.Get(), BE::LogType::Log, true);
    EXPECT_EQ(1, listener->main.load());
    BE::Application::SetLogCallbackDefined(false);
}

TEST_F(ApplicationTest, QuitThenCancelQuitKeepsRunning)
{
    if (!GameManagerTable::Has(kInputManagerSlot))
        GameManagerTable::Set(kInputManagerSlot, NewTestObject<InputManager>());
    LogCapture log;
    BE::Application::Quit();
    EXPECT_TRUE(GetInputManager().ShouldQuit());
    BE::Application::CancelQuit();
    EXPECT_FALSE(GetInputManager().ShouldQuit());
    EXPECT_EQ(1u, log.Count()); // the deprecation warning
}

TEST_F(ApplicationTest, StartUpOptionsNeedAHandle)
{
    EXPECT_EQ("ArgumentException", RaisedBy([] { sys::New<BE::BootConfigData>(nullptr); }).className);
    int store = 0;
    EXPECT_EQ(&store, BE::BootConfigData::WrapBootConfigData(&store)->m_NativeHandle);
}

TEST_F(ApplicationTest, BeforeRenderBlocksRunInOrderAndReleaseTheLockOnFailure)
{
    BE::BeforeRenderCallbacks::Blocks().push_back({0, Action(listener.Get(), "OnBeforeRender")});
    BE::BeforeRenderCallbacks::Blocks().push_back({1, nullptr});
    BE::BeforeRenderCallbacks::Blocks().push_back({2, Action(listener.Get(), "Fail")});
    EXPECT_EQ("InvalidOperationException", RaisedBy([] { BE::Application::InvokeOnBeforeRender(); }).className);
    EXPECT_EQ((std::vector<std::string>{"render", "fail"}), Calls());
    std::thread other([] {
        EXPECT_TRUE(BE::BeforeRenderCallbacks::Lock().try_lock());
        BE::BeforeRenderCallbacks::Lock().unlock();
    });
    other.join();
}

TEST_F(ApplicationTest, PathsAndCodesComeFromTheEngine)
{
    EXPECT_EQ(Text(BE::Application::get_dataPath()) + "/Raw", Text(BE::Application::get_streamingAssetsPath()));
    EXPECT_EQ(8, BE::Application::get_platform());
    EXPECT_FALSE(BE::Application::get_runsInEditor());
    EXPECT_TRUE(BE::Application::get_isPlaying());
    EXPECT_EQ(std::string(ApplicationVersion().c_str()), Text(BE::Application::get_version()));
    EXPECT_EQ(GetSystemLanguage(), BE::Application::get_systemLanguage());
    const int32_t reachability = BE::Application::get_internetReachability();
    EXPECT_TRUE(reachability == 0 || reachability == 2) << reachability;
    EXPECT_NE(nullptr, BE::Application::get_persistentDataPath());
}
} // namespace
