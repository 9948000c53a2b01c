// Engine shutdown order, pause, focus and quit, and the runtime-initialise
// methods, on the engine core as the player starts it.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/BaseClasses/CoreMessages.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Misc/tests/ComponentTestClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "serialize/PersistentManager.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace startuptests
{
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// A manager whose destruction is logged with its name.
class LoggedManager : public GlobalGameManager
{
public:
    using GlobalGameManager::GlobalGameManager;
    ~LoggedManager() override { Log().push_back("manager " + label); }
    void AfterLoad(AfterLoadMode mode) override { Log().push_back("after load " + std::to_string(mode)); }
    std::string label;
    BRUME_DECLARE_OBJECT_CLASS
};

// Records the application messages it receives.
class AppMessageProbe : public Brume::Component
{
public:
    using Brume::Component::Component;
    BRUME_DECLARE_OBJECT_CLASS
};

void OnFocus(Brume::Component*, int, MessageData& data)
{
    Log().push_back(*static_cast<const bool*>(data.data) ? "focus true" : "focus false");
}

void OnQuit(Brume::Component*, int, MessageData&)
{
    Log().push_back("quit message");
}

void InitAppMessageProbe()
{
    MessageHandlerRegistry::RegisterHandler(&AppMessageProbe::s_TypeRecord, kApplicationFocus, OnFocus,
                                            &NonObjectTypes::Bool);
    MessageHandlerRegistry::RegisterHandler(&AppMessageProbe::s_TypeRecord, kApplicationQuit, OnQuit, nullptr);
}

// The scripting side's answers.
bool g_WantsToQuit = true;

class Application : public sys::Object
{
    BRUME_SCRIPT_CLASS(Application, sys::Object)
public:
    static bool Internal_ApplicationWantsToQuit()
    {
        Log().push_back("wants to quit?");
        return g_WantsToQuit;
    }
    static void Internal_ApplicationQuit() { Log().push_back("quit"); }
};

class StartupMethods : public sys::Object
{
    BRUME_SCRIPT_CLASS(StartupMethods, sys::Object)
public:
    static void First() { Log().push_back("First"); }
    static void Second() { Log().push_back("Second"); }
    static void Throws() { sys::RaiseNew("System", "InvalidOperationException", "no"); }
};

class SendMouseEvents : public sys::Object
{
    BRUME_SCRIPT_CLASS(SendMouseEvents, sys::Object)
public:
    static void DoSendMouseEvents(int mode) { Log().push_back("mouse events " + std::to_string(mode)); }
};

class BrumeSynchronizationContext : public sys::Object
{
    BRUME_SCRIPT_CLASS(BrumeSynchronizationContext, sys::Object)
public:
    static void ExecuteTasks() { Log().push_back("tasks"); }
};

// The core module's object and scriptable-object classes, which scriptable
// scripts derive from.
class CoreObject : public sys::Object
{
    BRUME_SCRIPT_CLASS(CoreObject, sys::Object)
public:
    void* m_CachedPtr = nullptr;
};
class CoreScriptableObject : public CoreObject
{
    BRUME_SCRIPT_CLASS(CoreScriptableObject, CoreObject)
};

// A scriptable object heard only through its disable calls.
class DisableProbe : public CoreScriptableObject
{
    BRUME_SCRIPT_CLASS(DisableProbe, CoreScriptableObject)
public:
    void OnDisable() { Log().push_back("OnDisable"); }
    void OnDisableINTERNAL() { Log().push_back("OnDisableINTERNAL"); }
};

// A device that stays lost when `lost` is set.
class LosableDevice : public RecordingGfxDevice
{
public:
    bool IsValidState() override { return !lost; }
    bool HandleInvalidState() override { return !lost; }
    bool lost = false;
};

class FakeAudio : public IAudio
{
public:
    void SetPaused(bool paused) override { Log().push_back(paused ? "audio paused" : "audio resumed"); }
    void StopVideoTextures() override { Log().push_back("videos stopped"); }
};

void OnPauseChanged(bool stopped)
{
    Log().push_back(stopped ? "pause callback true" : "pause callback false");
}
} // namespace startuptests

using namespace startuptests;
BRUME_IMPLEMENT_OBJECT_CLASS(LoggedManager, &GlobalGameManager::s_TypeRecord, "StartupLoggedManager", "", 91001, false,
                             nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(AppMessageProbe, &Brume::Component::s_TypeRecord, "AppMessageProbe", "", 91002, false,
                             InitAppMessageProbe, nullptr, nullptr)
BRUME_SCRIPT_CLASS_IMPL(Application, "BrumeEngine.CoreModule.dll", "BrumeEngine", [](sys::ClassBuilder<Application>& c) {
    c.Method("Internal_ApplicationWantsToQuit", &Application::Internal_ApplicationWantsToQuit)
        .Method("Internal_ApplicationQuit", &Application::Internal_ApplicationQuit);
})
BRUME_SCRIPT_CLASS_IMPL(SendMouseEvents, "BrumeEngine.CoreModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<SendMouseEvents>& c) { c.Method("DoSendMouseEvents", &SendMouseEvents::DoSendMouseEvents); })
BRUME_SCRIPT_CLASS_IMPL(BrumeSynchronizationContext, "BrumeEngine.CoreModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeSynchronizationContext>& c) { c.Method("ExecuteTasks", &BrumeSynchronizationContext::ExecuteTasks); })
BRUME_SCRIPT_CLASS_IMPL(CoreObject, "BrumeEngine.CoreModule.dll", "BrumeEngine", [](sys::ClassBuilder<CoreObject>& c) {
    c.Name("Object").Field("m_CachedPtr", &CoreObject::m_CachedPtr, sys::kFieldPrivate);
})
BRUME_SCRIPT_CLASS_IMPL(CoreScriptableObject, "BrumeEngine.CoreModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<CoreScriptableObject>& c) { c.Name("ScriptableObject"); })
BRUME_SCRIPT_CLASS_IMPL(DisableProbe, "Game.dll", "Startup", [](sys::ClassBuilder<DisableProbe>& c) {
    c.Method("OnDisable", &DisableProbe::OnDisable).Method("OnDisableINTERNAL", &DisableProbe::OnDisableINTERNAL);
})
BRUME_SCRIPT_CLASS_IMPL(StartupMethods, "Game.dll", "Startup", [](sys::ClassBuilder<StartupMethods>& c) {
    c.Method("First", &StartupMethods::First).Method("Second", &StartupMethods::Second).Method("Throws", &StartupMethods::Throws);
})

namespace
{
class PlayerStartupTest : public EngineTest
{
protected:
    void SetUp() override
    {
        Log().clear();
        ResetPlayerPauseState();
        GetScreenManager().SetCursorLockSuppressed(~0u, false);
        GetScreenManager().SetRequestedCursorVisibility(true);
    }
    void TearDown() override
    {
        ModuleInterfaces::SetAudio(nullptr);
        GetGlobalCallbacks().playerSuspendChanged.Unregister(&OnPauseChanged);
        for (int slot : {kBuildSettingsSlot, kPlayerSettingsSlot, kInputManagerSlot, kScriptingManagerSlot,
                         kRuntimeInitializeOnLoadManagerSlot})
            if (GameManager* manager = GameManagerTable::GetByIndex(slot))
                Object::DestroyAndFree(manager);
        if (m_RuntimeStarted)
        {
            sys::RuntimeCollectPending();
            sys::RuntimeShutdown();
        }
        ResetPlayerPauseState();
    }
    template<class T>
    T& Install(int slot)
    {
        T* manager = NewObject<T>();
        manager->ResetToDefaults();
        GameManagerTable::Set(slot, manager);
        return *manager;
    }
    // The script manager with the two test assemblies, as a loaded build has it.
    void StartScripting()
    {
        LogCapture quiet; // the core class table names classes this test has not
        sys::RuntimeInitialize("Startup Tests");
        m_RuntimeStarted = true;
        MonoManager& scripts = Install<MonoManager>(kScriptingManagerSlot);
        dynamic_array<core::string> names;
        names.push_back(core::string("BrumeEngine.CoreModule.dll"));
        names.push_back(core::string("Game.dll"));
        dynamic_array<int32_t> types;
        types.push_back(2);
        types.push_back(0);
        scripts.SetAssemblies(names, types);
        scripts.LoadAssemblies();
    }

    bool m_RuntimeStarted = false;
};

TEST_F(PlayerStartupTest, PauseTransitions)
{
    // Before the build settings load, nothing changes.
    SetPlayerPause(kPlayerPausedScreenStopped, true);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());

    Install<BuildSettings>(kBuildSettingsSlot);
    FakeAudio audio;
    ModuleInterfaces::SetAudio(&audio);
    GetGlobalCallbacks().playerSuspendChanged.Register(&OnPauseChanged);
    ScreenManager& screen = GetScreenManager();

    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    // A plain pause leaves the screen and the pause callbacks alone.
    EXPECT_EQ(0u, screen.GetCursorLockSuppression());
    EXPECT_EQ((std::vector<std::string>{"audio paused"}), Log());

    SetPlayerPause(kPlayerPausedScreenStopped, true);
    SetPlayerPause(kPlayerPaused, true); // a stopped screen stays stopped
    EXPECT_EQ(kPlayerPausedScreenStopped, GetPlayerPause());
    EXPECT_FALSE(screen.GetRequestedCursorVisibility());
    EXPECT_EQ(unsigned(ScreenManager::kCursorLockSuppressedPaused), screen.GetCursorLockSuppression());

    SetPlayerPause(kPlayerRunning, true);
    EXPECT_EQ(0u, screen.GetCursorLockSuppression());
    EXPECT_EQ((std::vector<std::string>{"audio paused", "audio paused", "pause callback true", "audio resumed",
                                        "pause callback false"}),
              Log());
    // Without notification the callbacks stay quiet.
    Log().clear();
    SetPlayerPause(kPlayerPausedScreenStopped, false);
    EXPECT_EQ((std::vector<std::string>{"audio paused"}), Log());
}

TEST_F(PlayerStartupTest, FocusIsBroadcastOncePerChange)
{
    GameObject* go = MakeGameObject("Listener");
    AddComponent(*go, TypeOf<AppMessageProbe>(), nullptr, nullptr);
    SetPlayerFocus(true); // before the build settings: only the screen
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(GetPlayerFocus());

    Install<BuildSettings>(kBuildSettingsSlot);
    SetPlayerFocus(false);
    EXPECT_EQ(unsigned(ScreenManager::kCursorLockSuppressedUnfocused), GetScreenManager().GetCursorLockSuppression());
    EXPECT_TRUE(Log().empty()); // already unfocused
    SetPlayerFocus(true);
    SetPlayerFocus(true);
    EXPECT_EQ((std::vector<std::string>{"focus true"}), Log());
    EXPECT_EQ(0u, GetScreenManager().GetCursorLockSuppression());
    DestroyObjectImmediate(go);
}

TEST_F(PlayerStartupTest, QuitWithAndWithoutConsent)
{
    // Before the player settings load, a quit is accepted untouched.
    EXPECT_TRUE(PlayerQuit(false));
    EXPECT_TRUE(Log().empty());

    GameObject* go = MakeGameObject("Listener");
    AddComponent(*go, TypeOf<AppMessageProbe>(), nullptr, nullptr);
    Install<PlayerSettings>(kPlayerSettingsSlot);
    InputManager& input = Install<InputManager>(kInputManagerSlot);
    // Without the scripting side the quit goes ahead.
    EXPECT_TRUE(PlayerQuit(false));
    EXPECT_TRUE(input.ShouldQuit());
    EXPECT_EQ((std::vector<std::string>{"quit message"}), Log());

    StartScripting();
    input.CancelQuit();
    Log().clear();
    g_WantsToQuit = false;
    EXPECT_FALSE(PlayerQuit(false));
    EXPECT_FALSE(input.ShouldQuit() || input.ShouldExit());
    EXPECT_EQ((std::vector<std::string>{"quit message", "wants to quit?"}), Log());

    // Forced: the refusal is heard but the quit goes ahead.
    Log().clear();
    EXPECT_TRUE(PlayerQuit(true));
    EXPECT_TRUE(input.ShouldQuit());
    EXPECT_EQ((std::vector<std::string>{"quit message", "wants to quit?", "quit"}), Log());
    EXPECT_FALSE(GetScreenManager().GetRequestedCursorVisibility());
    g_WantsToQuit = true;
    DestroyObjectImmediate(go);
}

TEST_F(PlayerStartupTest, RuntimeInitializeMethodsRunInListOrder)
{
    StartScripting();
    RuntimeInitializeOnLoadManager& manager =
        Install<RuntimeInitializeOnLoadManager>(kRuntimeInitializeOnLoadManagerSlot);
    manager.m_AssemblyNames.push_back(core::string("Game.dll"));
    manager.m_NamespaceNames.push_back(core::string("Startup"));
    RuntimeInitializeClassInfo present;
    present.m_ClassName = "StartupMethods";
    RuntimeInitializeClassInfo missing;
    missing.m_ClassName = "Missing";
    RuntimeInitializeClassInfo badIndices;
    badIndices.m_ClassName = "StartupMethods";
    badIndices.m_AssemblyNameIndex = 7;
    manager.m_ClassInfos.push_back(present);
    manager.m_ClassInfos.push_back(missing);
    manager.m_ClassInfos.push_back(badIndices);
    const std::pair<int, const char*> methods[] = {{0, "First"}, {0, "Second"}, {1, "First"}, {0, "Throws"},
                                                   {2, "First"}, {-4, "First"}, {0, "Absent"}};
    for (const auto& method : methods)
    {
        RuntimeInitializeMethodInfo info;
        info.m_ClassIndex = method.first;
        info.m_MethodName = method.second;
        manager.m_ClassMethodInfos.push_back(info);
    }
    // A missing class, a throwing method, indices outside every table and a
    // missing method are skipped; the rest still run. An index in both an
    // engine and a game list runs in each, engine lists first.
    for (int32_t index : {3, 1, 2, 4, 5, 6, 99, -1})
        manager.m_BeforeMethodExecutionOrders.push_back(index);
    manager.m_BeforeBrumeMethodExecutionOrders.push_back(1);
    manager.m_AfterMethodExecutionOrders.push_back(0);

    for (int mode : {0, 1, 3})
        RuntimeInitializeOnSceneObjectsLoaded(1, nullptr, mode);
    RuntimeInitializeAfterSceneLoad(1);
    EXPECT_TRUE(Log().empty());

    RuntimeInitializeOnSceneObjectsLoaded(1, nullptr, 2);
    EXPECT_EQ((std::vector<std::string>{"Second", "Second"}), Log());
    Log().clear();
    GetGlobalCallbacks().sceneIntegrated.Invoke(1, nullptr, 4);
    RuntimeInitializeAfterSceneLoad(2);
    EXPECT_EQ((std::vector<std::string>{"Second", "Second", "First"}), Log());
}

// Shutdown: scene roots, then everything but the managers, then the managers
// from the last slot down, then what is left.
int g_LiveAtSceneObjectDeletion = -1;
void OnAfterSceneObjects()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllObjectIdsOfType(&Object::s_TypeRecord, ids);
    g_LiveAtSceneObjectDeletion = static_cast<int>(ids.size());
    Log().push_back("after scene objects");
}
void OnAfterManagers()
{
    Log().push_back("after managers");
}

TEST_F(PlayerStartupTest, ShutdownDestroysInOrder)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child", root);
    AddProbe(*child, "child");
    const int32_t rootId = root->GetInstanceID();
    NewObject<FakeMaterial>();
    const int32_t slots[] = {3, 20, 9};
    for (int32_t slot : slots)
    {
        LoggedManager& manager = Install<LoggedManager>(slot);
        manager.label = std::to_string(slot);
    }
    // Not in the table: goes with the last pass.
    NewObject<LoggedManager>()->label = "loose";
    GetGlobalCallbacks().cleanupAfterSceneObjects.Register(&OnAfterSceneObjects);
    GetGlobalCallbacks().cleanupAfterManagers.Register(&OnAfterManagers);

    DestroyAllObjectsAtShutdown();
    FlushDeletions();
    GetGlobalCallbacks().cleanupAfterSceneObjects.Unregister(&OnAfterSceneObjects);
    GetGlobalCallbacks().cleanupAfterManagers.Unregister(&OnAfterManagers);

    EXPECT_FALSE(IsLive(rootId));
    // Only the four managers were left when the scene objects had gone.
    EXPECT_EQ(4, g_LiveAtSceneObjectDeletion);
    EXPECT_EQ((std::vector<std::string>{"after scene objects", "manager 20", "manager 9", "manager 3",
                                        "manager loose", "after managers"}),
              Log());
    dynamic_array<int32_t> left(kMemTempAlloc);
    Object::FindAllObjectIdsOfType(&Object::s_TypeRecord, left);
    EXPECT_TRUE(left.empty());
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        EXPECT_FALSE(GameManagerTable::Has(slot)) << slot;
    ASSERT_EQ(1u, TakeProbeDeaths().size());
}

std::vector<std::string>& ConsoleLines()
{
    static std::vector<std::string> lines;
    return lines;
}

bool RecordConsole(LogType, const char* format, va_list arguments)
{
    char buffer[256];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    ConsoleLines().push_back(buffer);
    return false;
}

TEST_F(PlayerStartupTest, GraphicsStageRunsOnceUntilItsCleanup)
{
    LogPrintHook previous = GetLogPrintHook();
    SetLogPrintHook(&RecordConsole);
    ConsoleLines().clear();
    CleanupEngineGraphics();
    InitializeEngineGraphics();
    InitializeEngineGraphics();
    SetLogPrintHook(previous);
    ASSERT_EQ(1u, ConsoleLines().size());
    EXPECT_EQ(std::string("Initialize engine version: ") + kEngineVersionText + "\n", ConsoleLines()[0]);
}

TEST_F(PlayerStartupTest, ResetAfterSceneLoadSkipsEmptyManagerSlots)
{
    // No physics or delayed-call manager: nothing to call into.
    ASSERT_FALSE(GameManagerTable::Has(kPhysicsManagerSlot));
    ASSERT_FALSE(GameManagerTable::Has(kDelayedCallManagerSlot));
    ResetAfterSingleSceneLoad();
    EXPECT_TRUE(Log().empty());
    // A manager in the physics slot gets its after-load call with mode 0.
    LoggedManager& physics = Install<LoggedManager>(kPhysicsManagerSlot);
    physics.label = "physics";
    ResetAfterSingleSceneLoad();
    Object::DestroyAndFree(&physics);
    EXPECT_EQ((std::vector<std::string>{"after load 0", "manager physics"}), Log());
    EXPECT_FALSE(GameManagerTable::Has(kPhysicsManagerSlot));
}
} // namespace

namespace
{
void RunSystem(int system)
{
    GetPlayerLoopCallbacks().systems[system]();
}

void LogFrameComplete()
{
    Log().push_back("frame complete");
}

class PlayerSystemsTest : public PlayerStartupTest
{
protected:
    void SetUp() override
    {
        PlayerStartupTest::SetUp();
        SetGfxDevice(&device);
        GetPlayerLoopCallbacks().xrFrameCompleteHook = &LogFrameComplete;
        // As the shell's frame step does before every display-link frame.
        SetPlayerFrameIsRegularStep(true);
    }
    void TearDown() override
    {
        GetPlayerLoopCallbacks().xrFrameCompleteHook = nullptr;
        SetGfxDevice(nullptr);
        SetWorldPlaying(true);
        SetBatchMode(false);
        SetPlayerFrameIsRegularStep(true);
        PlayerStartupTest::TearDown();
    }
    // The systems of one frame that render and present, in loop order.
    void Frame()
    {
        RunSystem(kEarlyUpdate_PresentBeforeUpdate);
        RunSystem(kPostLateUpdate_FinishFrameRendering);
        RunSystem(kPostLateUpdate_PlayerSendFrameComplete);
        RunSystem(kPostLateUpdate_PresentAfterDraw);
    }

    LosableDevice device;
};

TEST_F(PlayerSystemsTest, MouseInWindowFollowsTheInputManagersPosition)
{
    InputManager& input = Install<InputManager>(kInputManagerSlot);
    ScreenManager& screen = GetScreenManager();
    const int width = screen.GetWidth(), height = screen.GetHeight();
    screen.SetSize(320, 240);
    input.SetMousePosition(Vector2f(100, 100));
    RunSystem(kEarlyUpdate_ProcessMouseInWindow);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    input.SetMousePosition(Vector2f(320, 100));
    SetBatchMode(true); // no window to be in
    RunSystem(kEarlyUpdate_ProcessMouseInWindow);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    SetBatchMode(false);
    RunSystem(kEarlyUpdate_ProcessMouseInWindow);
    EXPECT_FALSE(screen.GetCursorInsideWindow());
    screen.SetSize(width, height);
}

TEST_F(PlayerSystemsTest, GatesOfTheWorldStateBatchModeAndRegularStep)
{
    StartScripting();
    Install<BuildSettings>(kBuildSettingsSlot);
    // The world not playing: no mouse events, the update work still runs.
    SetWorldPlaying(false);
    PlayerLoopRun();
    RunSystem(kPreUpdate_SendMouseEvents);
    RunSystem(kUpdate_ScriptRunDelayedTasks);
    EXPECT_EQ((std::vector<std::string>{"tasks", "frame complete", "tasks"}), Log());
    SetWorldPlaying(true);
    PlayerLoopRun();
    CleanupPlayerLoop();
    Log().clear();
    RunSystem(kPreUpdate_SendMouseEvents);
    EXPECT_EQ((std::vector<std::string>{"mouse events 1"}), Log());

    // Batch mode: nothing drawn or presented.
    Log().clear();
    device.ClearEvents();
    SetBatchMode(true);
    Frame();
    EXPECT_EQ(0u, device.Count("BeginFrame") + device.Count("PresentFrame"));
    EXPECT_EQ((std::vector<std::string>{"frame complete"}), Log());

    // Not a regular frame: no drawing, presentation or frame-complete event.
    SetBatchMode(false);
    SetPlayerFrameIsRegularStep(false);
    Log().clear();
    Frame();
    EXPECT_EQ(0u, device.Count("BeginFrame") + device.Count("PresentFrame"));
    EXPECT_TRUE(Log().empty());
}

TEST_F(PlayerSystemsTest, PresentAfterDrawAgainstPresentBeforeUpdate)
{
    // A device presenting after drawing presents every frame there.
    device.SetPresentsImmediatelyAfterDraw(true);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(3u, device.Count("PresentFrame"));
    EXPECT_EQ(3u, device.Count("BeginFrame"));

    // One presenting before the update: the first frame after drawing, then
    // each frame at the start of the next, before it draws.
    ResetPlayerPauseState();
    device.SetPresentsImmediatelyAfterDraw(false);
    Frame();
    device.ClearEvents();
    Frame(); // the first frame went out after drawing; this one waits
    EXPECT_EQ(0u, device.Count("PresentFrame"));
    for (int frame = 0; frame < 2; ++frame)
    {
        device.ClearEvents();
        Frame();
        ASSERT_EQ(1u, device.Count("PresentFrame"));
        EXPECT_EQ("PresentFrame", device.events.front().name);
        EXPECT_TRUE(IsPlayerFrameRendered()) << "drawn, waiting for the next frame";
    }
}

TEST_F(PlayerSystemsTest, ALostDeviceSkipsEveryFrame)
{
    device.lost = true;
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame)
        PlayerRenderFrame(true);
    EXPECT_EQ(2u, log.Count("Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
    EXPECT_EQ(0u, device.Count("BeginFrame") + device.Count("PresentFrame"));
    device.lost = false;
    PlayerRenderFrame(true);
    EXPECT_EQ(1u, device.Count("PresentFrame"));
}
} // namespace

namespace
{
TEST_F(PlayerStartupTest, RefusedCleanupLeavesThePlayerRunning)
{
    StartScripting();
    Install<BuildSettings>(kBuildSettingsSlot);
    Install<PlayerSettings>(kPlayerSettingsSlot);
    Install<InputManager>(kInputManagerSlot);
    g_WantsToQuit = false;
    EXPECT_FALSE(PlayerCleanup(false));
    g_WantsToQuit = true;
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    // Nothing was taken down.
    EXPECT_TRUE(GameManagerTable::Has(kBuildSettingsSlot));
    EXPECT_NE(nullptr, GetPersistentManager());
}

TEST_F(PlayerStartupTest, BehavioursOutsideTheManagersHearTheirDisablingAtShutdown)
{
    StartScripting();
    // No game object: never in the update managers.
    MonoBehaviour* loose = NewObject<MonoBehaviour>();
    loose->SetScriptClass(DisableProbe::StaticClass());
    ASSERT_FALSE(loose->IsAddedToManager());
    Log().clear();
    DestroyAllObjectsAtShutdown();
    FlushDeletions();
    EXPECT_EQ((std::vector<std::string>{"OnDisable", "OnDisableINTERNAL"}), Log());
}

TEST_F(PlayerStartupTest, FirstSceneNeedsASceneInTheBuild)
{
    // A build without scenes: no load starts, the reason is logged.
    Install<BuildSettings>(kBuildSettingsSlot);
    const size_t scenesBefore = GetSceneManager().GetSceneCount();
    LogCapture log;
    EXPECT_EQ(nullptr, LoadFirstSceneLevel0(true));
    EXPECT_EQ(nullptr, LoadFirstSceneLevel0(false));
    EXPECT_EQ(2u, log.Count("The first scene cannot be loaded: the build's scene list is empty"));
    EXPECT_EQ(scenesBefore, GetSceneManager().GetSceneCount());
}

TEST_F(PlayerStartupTest, DebuggerAlertsShowOncePerProcessWhenAsked)
{
    LogPrintHook previous = GetLogPrintHook();
    SetLogPrintHook(&RecordConsole);
    ConsoleLines().clear();
    ResetDebuggerAlertsForTests();
    SetDebugMessageAcknowledgedCheck([] { return true; }); // "Ok" at once
    BootConfigData& options = GetBootConfigData();
    // Not asked: nothing is shown.
    WaitForNativeDebuggerIfRequested();
    WaitForManagedDebuggerIfRequested();
    EXPECT_TRUE(ConsoleLines().empty());
    options.Set("wait-for-native-debugger", "1");
    setenv("BRUME_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "", 1);
    for (int i = 0; i < 2; ++i)
    {
        WaitForNativeDebuggerIfRequested();
        WaitForManagedDebuggerIfRequested();
    }
    unsetenv("BRUME_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
    options.Set("wait-for-native-debugger", "0");
    SetLogPrintHook(previous);
    SetDebugMessageAcknowledgedCheck(nullptr);
    ResetDebuggerAlertsForTests();
    EXPECT_EQ((std::vector<std::string>{"Debug: You can attach a native debugger now if you want\n",
                                        "Debug: You can attach a managed debugger now if you want\n"}),
              ConsoleLines());
}
} // namespace
