#include "Runtime/Misc/Player.h"

#include <cstdlib>

#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/Preferences.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "serialize/PersistentManager.h"

namespace
{
bool g_RuntimeInitialized = false;
bool g_NativeDebuggerAlertShown = false;
bool g_ManagedDebuggerAlertShown = false;

const char kGlobalManagersFile[] = "globalgamemanagers";
const char kGlobalManagerAssetsFile[] = "globalgamemanagers.assets";
const char kBuiltinExtraResources[] = "Resources/brume_builtin_extra";
// Every global slot the graphics step may fill.
constexpr uint32_t kAllSlots = ~0u;

// The data folder, made on first request and freed by the runtime clean-up.
core::string* g_PlayerDataFolder = nullptr;
void FreePlayerDataFolder(void*)
{
    BRUME_DELETE(g_PlayerDataFolder, kMemString);
    g_PlayerDataFolder = nullptr;
}
RuntimeInitCallbacks::StaticRegistration s_PlayerDataFolderCleanup(nullptr, FreePlayerDataFolder, 0);

void ShowDebuggerAlertOnce(bool& shown, bool requested, const char* message)
{
    if (shown || !requested)
        return;
    ShowBlockingDebugMessage(message);
    shown = true;
}
} // namespace

void PlayerRuntimeInitCore()
{
    if (g_RuntimeInitialized)
        return;
    RecordMainThreadAtStartup();
    g_RuntimeInitialized = true;
    InitializeMemory();
    VirtualFileSystem::Create();
    RuntimeInitCallbacks::RunInit();
}

void PlayerRuntimeCleanupCore()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    RuntimeInitCallbacks::RunCleanup();
    VirtualFileSystem::Destroy();
    CleanupPlayerLoop();
    MemoryManager::Get().FrameMaintenance(true);
    LogSystemCleanup();
    CleanupMemory();
}

bool IsPlayerRuntimeInitialized()
{
    return g_RuntimeInitialized;
}

void WaitForNativeDebuggerIfRequested()
{
    static const BootConfigOption option("wait-for-native-debugger", false);
    ShowDebuggerAlertOnce(g_NativeDebuggerAlertShown, option.GetBool(),
                          "You can attach a native debugger now if you want");
}

void WaitForManagedDebuggerIfRequested()
{
    static const BootConfigOption option("wait-for-managed-debugger", false);
    const bool requested = option.GetBool() || getenv("BRUME_GIVE_CHANCE_TO_ATTACH_DEBUGGER") != nullptr;
    ShowDebuggerAlertOnce(g_ManagedDebuggerAlertShown, requested, "You can attach a managed debugger now if you want");
}

void ResetDebuggerAlertsForTests()
{
    g_NativeDebuggerAlertShown = false;
    g_ManagedDebuggerAlertShown = false;
}

void RegisterDefaultResourcePaths(const core::string& applicationFolder)
{
    PersistentManager* persistent = GetPersistentManager();
    persistent->SetPathRemap(core::string("library/brume default resources"),
                             PathAppendComponent(applicationFolder.c_str(), "Data/brume default resources"));
    core::string lower(kBuiltinExtraResources);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    persistent->SetPathRemap(lower, core::string(kBuiltinExtraResources));
}

bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& applicationFolder)
{
    WaitForNativeDebuggerIfRequested();
    CreatePersistentManager();
    RegisterDefaultResourcePaths(applicationFolder);
    if (!InitializeEngine())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    // The build's file names ("level0", "globalgamemanagers" ...) are
    // relative to the data folder.
    SetCurrentDirectory(dataFolder.c_str());
    const core::string archive = PathAppendComponent(dataFolder.c_str(), "data.brume3d");
    GetVirtualFileSystem()->InstallPlayerDataArchive(dataFolder.c_str(), archive.c_str());

    const core::string managersPath = PathAppendComponent(dataFolder.c_str(), kGlobalManagersFile);
    if (!IsFileCreated(managersPath.c_str()))
    {
        ConsolePrintf("No GlobalGameManagers file was found at %s, quitting player!\n", dataFolder.c_str());
        return false;
    }
    const core::string error = GameManagerTable::LoadNoGraphicsManagers(kGlobalManagersFile);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    GetGlobalCallbacks().playerInitNoGraphics.Invoke();
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const std::string unsupported =
        IsGfxDevicePresent() ? CheckGraphicsRequirements(GetGraphicsCaps(), GetGfxDevice().GetRenderer()) : std::string();
    if (!unsupported.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    WaitForManagedDebuggerIfRequested();
    const core::string error =
        GameManagerTable::LoadGraphicsManagers(kGlobalManagersFile, kGlobalManagerAssetsFile, kAllSlots);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // No shader reads the time values yet; the colour space decides sRGB writes.
    if (IsGfxDevicePresent())
        GetGfxDevice().SetSRGBWrite(PlayerSettingsActiveColorSpace() == kLinearColorSpace);
    GetGlobalCallbacks().playerInitGraphics.Invoke();
    return true;
}

LoadSceneOperation* PlayerLoadFirstScene(bool asynchronous)
{
    GetSceneManager().CreateAndActivateEmptyScene();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.prepareFirstSceneLoad.Invoke();
    callbacks.beforeFirstSceneLoad.Invoke();
    if (IVRDevice* vr = ModuleInterfaces::GetVRDevice())
        if (vr->WantsSplash())
        {
            vr->StartSplash();
            return nullptr;
        }
    return LoadFirstSceneLevel0(asynchronous);
}

LoadSceneOperation* LoadFirstSceneLevel0(bool asynchronous)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.GetDontDestroyOnLoadScene().UnlinkAllRoots();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime(true);

    // A build without scenes has nothing to load at index 0.
    BuildSettings* build = GetBuildSettings();
    if (build == nullptr || build->scenes.empty())
    {
        LOG_ERROR("The first scene cannot be loaded: the build's scene list is empty");
        return nullptr;
    }
    const core::string path = build->GetScenePath(0);
    const core::string sceneFile("level0");
    const core::string assetsFile("sharedassets0.assets");
    const uint8_t noGuid[16] = {};
    if (asynchronous)
        return scenes.LoadSceneAsync(path, sceneFile, assetsFile, noGuid, 0, LoadSceneOperation::kFirstScene, false);
    scenes.LoadScene(path, sceneFile, assetsFile, noGuid, 0, LoadSceneOperation::kFirstScene);
    return nullptr;
}

bool PlayerCleanup(bool forceQuit)
{
    SetPlayerPause(kPlayerPausedScreenStopped, true);
    if (!PlayerQuit(forceQuit))
    {
        SetPlayerPause(kPlayerRunning, true);
        return false;
    }
    GetGlobalCallbacks().cleanupBegin.Invoke();
    DestroyPreloadManager();
    PrefsSync();
    // The shell releases its platform event bridge itself.
    CleanupEngine();
    CleanupEngineServices();
    if (sys::RuntimeDomainGet() != nullptr)
        ScriptingRuntimeStop();
    return true;
}

core::string GetPlayerDataFolder()
{
    if (g_PlayerDataFolder == nullptr)
    {
        VirtualFileSystem* files = GetVirtualFileSystem();
        const core::string application = files != nullptr ? files->GetApplicationPath() : core::string();
        g_PlayerDataFolder = BRUME_NEW(core::string, kMemString)(PathAppendComponent(application.c_str(), "Data"));
    }
    return *g_PlayerDataFolder;
}
