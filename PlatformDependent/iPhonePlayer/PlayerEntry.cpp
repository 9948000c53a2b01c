#include "PlatformDependent/iPhonePlayer/PlayerEntry.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Classes/AppControllerHooks.h"
#include "Classes/iPhone_Sensors.h"
#include "Classes/RenderingAPI.h"
#include "Modules/JSONSerialize/JsonSerialization.h"
#include "PlatformDependent/iPhonePlayer/ApplicationEvents.h"
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystemHandler.h"
#include "PlatformDependent/iPhonePlayer/GLESDisplay.h"
#include "PlatformDependent/iPhonePlayer/NotificationStore.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/EngineSurfaces.h"
#include "PlatformDependent/iPhonePlayer/Preferences.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/TouchTracking.h"
#include "Runtime/BaseClasses/CoreMessages.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/FramebufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/NativeMessageQueue.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace
{
struct EntryState
{
    AssetCatalogFileSystemHandler* assetCatalogHandler = nullptr;
    bool loadingBehindSplash = false;
    AsyncOperation* firstSceneLoad = nullptr;
    bool pauseMessageQueued = false;
    bool inputStarted = false;
    bool shutDown = false;
};
EntryState g_Entry;

struct DisplayCache
{
    uint32_t count = 0;
    void* displays[kMaxCachedDisplays] = {};
    int32_t width[kMaxCachedDisplays] = {};
    int32_t height[kMaxCachedDisplays] = {};
    bool valid[kMaxCachedDisplays] = {};
};
DisplayCache g_Displays;

pthread_t g_MainThread = pthread_self();
void (*g_Exit)(int) = nullptr;

[[noreturn]] void Fail(const char* message)
{
    printf("   %s\n", message);
    fflush(stdout);
    if (g_Exit != nullptr)
        g_Exit(1);
    std::exit(1);
}

void WarnIfNotMainThread()
{
    if (!pthread_equal(pthread_self(), g_MainThread))
        printf("Warning: Calling BrumePause functions should be done on the main thread!\n");
}

const char kCoreModule[] = "BrumeEngine.CoreModule.dll";

void DispatchNativeMessages()
{
    NativeMessageQueue::Get().DispatchAll();
}

void InstallPlatformLoopSystems()
{
    PlayerLoopFunction* systems = GetPlayerLoopCallbacks().systems;
    systems[kEarlyUpdate_DeliverIosPlatformEvents] = DeliverApplicationEvents;
    systems[kPostLateUpdate_ProcessWebSendMessages] = DispatchNativeMessages;
}

void DisplayListChanged()
{
    PlayerEntrySendDisplayListToScripts();
    ScriptingClassPtr klass = ScriptingFindClass(kCoreModule, "BrumeEngine", "Display");
    if (klass == nullptr)
        return;
    if (ScriptingMethodPtr method = ScriptingFindMethod(klass, "FireDisplaysUpdated", -1, kFindStaticOnly, nullptr))
    {
        ScriptingInvocation invocation;
        invocation.InitWithMethod(method);
        invocation.Invoke();
    }
}
} // namespace

void SetPlayerEntryExitHandler(void (*handler)(int status))
{
    g_Exit = handler;
}

void PlayerEntryInitWithoutGraphics(const char* bundlePath)
{
    g_MainThread = pthread_self();
    const core::string bundle(bundlePath != nullptr ? bundlePath : "");
    const core::string dataFolder = PathAppendComponent(bundle.c_str(), "Data");
    const core::string scriptingFolder = PathAppendComponent(dataFolder.c_str(), "Managed");

    const char* const argv[] = {""};
    if (!ScriptingRuntimeStart(scriptingFolder.c_str(), scriptingFolder.c_str(), 0, argv))
        Fail("Failed to initialize the scripting runtime");
    RegisterNotificationInternalCalls();
    RegisterJsonUtilityBindings();

    g_Entry.assetCatalogHandler = new AssetCatalogFileSystemHandler("res:");
    if (VirtualFileSystem* fileSystem = GetVirtualFileSystem())
        fileSystem->Mount(g_Entry.assetCatalogHandler);

    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
        Fail("engine intialization failed");

    // The platform layer's loop systems: application events early in the
    // frame, native messages to scripts late.
    SetDisplayListChangedHandler(DisplayListChanged);
    InstallPlatformLoopSystems();

    ScreenManager& screen = GetScreenManager();
    screen.InitOrientationsFromPlayerSettings(GetPlayerSettings());
    screen.ApplyDefaultOrientation(GetPlayerSettings().defaultScreenOrientation);
}

void PlayerEntryInitGraphics()
{
    if (InitializeGfxDevice() == nullptr)
        Fail("gfx device intialization failed");
    ScreenManagerBlitTexture();
    if (!PlayerInitEngineGraphics())
        Fail("gfx intialization failed");
    const PlayerSettings* settings = TryGetPlayerSettings();
    if (settings == nullptr || !settings->disableOldInputManagerSupport)
        StartMotionSensors();
    InputInitialize();
    if (SplashScreenIsEnabled())
        SplashScreenBegin();
}

void PlayerEntryLoadFirstScene()
{
    PlayerEntrySendDisplayListToScripts();
    if (!SplashScreenIsEnabled())
        PlayerLoadFirstScene(false);
    else
    {
        g_Entry.loadingBehindSplash = true;
        g_Entry.firstSceneLoad = PlayerLoadFirstScene(true);
        if (g_Entry.firstSceneLoad != nullptr)
            g_Entry.firstSceneLoad->SetAllowSceneActivation(false);
    }
}

void PlayerEntryFrame()
{
    PlayerFrameStep(false);
}

void PlayerFrameStep(bool batchMode)
{
    if (g_Entry.shutDown)
        return;
    SetBatchMode(batchMode);
    // An ordinary display-link frame: the loop renders and presents.
    SetPlayerFrameIsRegularStep(!batchMode);

    if (SplashScreenIsEnabled() && g_Entry.firstSceneLoad != nullptr && SplashScreenIsFadingOut())
    {
        if (g_Entry.firstSceneLoad->IsDone())
        {
            g_Entry.firstSceneLoad->Release();
            g_Entry.firstSceneLoad = nullptr;
            SplashScreenPauseTiming(false);
        }
        else if (!g_Entry.firstSceneLoad->GetAllowSceneActivation())
        {
            g_Entry.firstSceneLoad->SetAllowSceneActivation(true);
            SplashScreenBeginFadeOut();
            SplashScreenPauseTiming(true);
        }
        GetPreloadManager().UpdatePreloading();
    }

    if (!g_Entry.loadingBehindSplash)
        PlayerLoopRun();
    else if (SplashScreenIsFinished())
    {
        g_Entry.loadingBehindSplash = false;
        PlayerLoopRun();
    }
    else
    {
        SplashScreenDraw();
        PlayerRenderFrame(true);
    }

    InputManager& input = GetInputManager();
    if (input.ShouldQuit())
    {
        PlayerEntryShutdown();
        if (GetAppControllerHooks().quit != nullptr)
            GetAppControllerHooks().quit();
    }
    else if (input.ShouldExit())
    {
        PlayerEntryShutdown();
        if (GetAppControllerHooks().destroyDisplayLink != nullptr)
            GetAppControllerHooks().destroyDisplayLink();
    }
}

void PlayerEntryAfterFrame()
{
    if (g_Entry.shutDown || GetPlayerPause() != kPlayerRunning || (SplashScreenIsEnabled() && !SplashScreenIsFinished()))
        return;
    if (!g_Entry.inputStarted)
    {
        ResetTouches();
        g_Entry.inputStarted = true;
    }
    ReportGyroAndDeviceMotion();
    ReportAccelerometer();
    EndTouchFrame();
}

bool PlayerEntryIsPaused()
{
    return GetPlayerPause() == kPlayerPausedScreenStopped;
}

void PlayerEntryWillPause()
{
    WarnIfNotMainThread();
    if (PlayerEntryIsPaused() || IsBecomeActivePending())
        return;
    g_Entry.pauseMessageQueued = true;
    FlagResignActive();
}

void PlayerEntryWillResume()
{
    WarnIfNotMainThread();
    if (!PlayerEntryIsPaused() || IsResignActivePending())
        return;
    g_Entry.pauseMessageQueued = true;
    FlagBecomeActive();
}

void BrumePause(bool pause)
{
    WarnIfNotMainThread();
    if (g_Entry.shutDown)
        return;
    if (!g_Entry.pauseMessageQueued)
        SendMessageToActiveGameObjects(kApplicationPause, pause);
    g_Entry.pauseMessageQueued = false;
    SetPlayerPause(pause ? kPlayerPausedScreenStopped : kPlayerRunning, true);
    PrefsSync();
}

void PlayerEntrySetFocus(bool focused)
{
    if (!g_Entry.shutDown)
        SetPlayerFocus(focused);
}

void PlayerEntryLowMemory()
{
    if (!g_Entry.shutDown)
        PlayerLowMemory();
}

bool PlayerEntryIsShutDown()
{
    return g_Entry.shutDown;
}

void PlayerEntryShutdown()
{
    // Once: a quit request shuts down from the frame step, and the
    // termination callback that may follow must not clean up again.
    if (g_Entry.shutDown)
        return;
    g_Entry.shutDown = true;
    if (g_Entry.firstSceneLoad != nullptr)
    {
        g_Entry.firstSceneLoad->Release();
        g_Entry.firstSceneLoad = nullptr;
    }
    if (g_Entry.assetCatalogHandler != nullptr)
    {
        if (VirtualFileSystem* fileSystem = GetVirtualFileSystem())
            fileSystem->Unmount(g_Entry.assetCatalogHandler);
        delete g_Entry.assetCatalogHandler;
        g_Entry.assetCatalogHandler = nullptr;
    }
    InputShutdown();
    PlayerCleanup(true);
    DestroyEngineBuffersAllDisplays();
    DestroyGfxDevice();
    ShutdownGLESDisplay();
    PlayerRuntimeCleanupCore();
}

void PlayerEntryProcessDeferredRequests()
{
    if (!g_Entry.shutDown)
        DeliverUIRequests();
}

int RenderingAPIList(int32_t out[3])
{
    int count = 0;
    if (BuildSettings* settings = GetBuildSettings())
    {
        const size_t considered = settings->m_GraphicsAPIs.size() < 3 ? settings->m_GraphicsAPIs.size() : 3;
        for (size_t i = 0; i < considered; ++i)
        {
            switch (settings->m_GraphicsAPIs[i])
            {
            case 16: out[count++] = 4; break;
            case 11: out[count++] = 3; break;
            case 8: out[count++] = 2; break;
            default: break;
            }
        }
    }
    if (count == 0)
        out[count++] = 2;
    return count;
}

int TargetFrameRate()
{
    const int scripts = GetTargetFrameRate();
    return scripts >= 1 ? scripts : 30;
}

int BackgroundBehaviour()
{
    PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
}

void RenderingResolution(int* width, int* height)
{
    ScreenManager& screen = GetScreenManager();
    const bool requested = screen.GetRequestedWidth() > 0 && screen.GetRequestedHeight() > 0;
    *width = requested ? screen.GetRequestedWidth() : screen.GetWidth();
    *height = requested ? screen.GetRequestedHeight() : screen.GetHeight();
}

namespace
{
// The platform's manager once the engine started; a plain one before (tests).
ScreenManagerIPhone* PlatformScreen()
{
    return dynamic_cast<ScreenManagerIPhone*>(&GetScreenManager());
}
} // namespace

int ReportScreenSizeAndOrientation(int width, int height, int orientation)
{
    // The platform's manager refuses SetScreenOrientation: the view's state
    // goes through its own entry, which turns a contradicting orientation alike.
    if (ScreenManagerIPhone* platform = PlatformScreen())
        return platform->UpdateScreenState(uint32_t(std::max(width, 0)), uint32_t(std::max(height, 0)), orientation);
    if ((orientation == 1 || orientation == 2) && width > height)
        orientation += 2; // 1 -> 3, 2 -> 4
    else if ((orientation == 3 || orientation == 4) && height > width)
        orientation = orientation == 3 ? 2 : 1;
    ScreenManager& screen = GetScreenManager();
    screen.SetSize(width, height);
    screen.SetScreenOrientation(orientation);
    return orientation;
}

void SetSafeArea(float x, float y, float width, float height)
{
    GetScreenManager().SetSafeArea(x, y, width, height);
}

int RequestedOrientation()
{
    if (const ScreenManagerIPhone* screen = PlatformScreen())
        return screen->GetOrientationForShell();
    const ScreenManager& screen = GetScreenManager();
    const int requested = screen.GetRequestedOrientation();
    return requested != kScreenOrientationUnknown ? requested : screen.GetScreenOrientation();
}

bool OrientationRequestPending()
{
    const ScreenManagerIPhone* screen = PlatformScreen();
    return screen != nullptr && screen->IsOrientationRequestPending();
}

void ClearOrientationRequest()
{
    if (ScreenManagerIPhone* screen = PlatformScreen())
        screen->ClearOrientationRequest();
}

bool ShouldAutorotate()
{
    if (const ScreenManagerIPhone* screen = PlatformScreen())
        return screen->IsAutoRotation();
    return RequestedOrientation() == kAutoRotation;
}

bool IsOrientationEnabled(int orientation)
{
    return GetScreenManager().IsOrientationEnabled(orientation);
}

float TargetDPIScaleFor(int resolutionScalingMode, int targetPixelDensity, float dpiFactor, float screenDPI,
                        float nativeScale)
{
    if (resolutionScalingMode != 1 || targetPixelDensity <= 0)
        return -1;
    const float target = float(targetPixelDensity) * dpiFactor;
    if (screenDPI <= target)
        return -1;
    return target / screenDPI * nativeScale;
}

float TargetDPIScale(float screenDPI, float nativeScale)
{
    const PlayerSettings* settings = TryGetPlayerSettings();
    if (settings == nullptr)
        return -1;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const float factor = quality != nullptr ? quality->GetCurrent().resolutionScalingFixedDPIFactor : 1.0f;
    return TargetDPIScaleFor(settings->resolutionScalingMode, settings->targetPixelDensity, factor, screenDPI,
                             nativeScale);
}

void AfterMainSurfaceRecreated(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDevice* device = GetGfxDevicePointer();
    GfxDeviceGLES* gles = GfxDeviceGLES::CurrentIfAny();
    if (color == nullptr || (device == nullptr && gles == nullptr))
        return;
    if (device != nullptr)
        device->AcquireThreadOwnership();
    if (gles != nullptr)
    {
        // The surface's context may have changed: the device's GL caches follow.
        MakeMainDisplayContextCurrent();
        gles->ResyncWithPlatformContext();
        gles->SetBackBufferColorDepthSurface(color, depth);
        gles->SetRenderTargets(gles->Framebuffers().DefaultSetup());
    }
    else
    {
        GfxDevice& real = GetUnderlyingGfxDevice();
        real.SetBackBufferColorDepthSurface(color, depth);
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
        real.SetRenderTargets(setup);
    }
    // No render-texture system yet to tell of the new size.
    if (ScreenManagerIPhone* platform = PlatformScreen())
        platform->SetScreenSize(color->width, color->height);
    else
        GetScreenManager().SetSize(color->width, color->height);
    if (device != nullptr)
        device->ReleaseThreadOwnership();
}

void PlayerEntryTouchesBegan(const UITouchSet& touches, const UITouchSet& allTouches)
{
    ProcessTouchEvents(touches, allTouches);
}

void PlayerEntryTouchesMoved(const UITouchSet& touches, const UITouchSet& allTouches)
{
    ProcessTouchEvents(touches, allTouches);
}

void PlayerEntryTouchesEnded(const UITouchSet& touches, const UITouchSet& allTouches)
{
    ProcessTouchEvents(touches, allTouches);
}

void PlayerEntryTouchesCancelled(const UITouchSet& touches, const UITouchSet& allTouches)
{
    ProcessTouchEvents(touches, allTouches);
}

void SetViewTouchProcessing(UIView* view, int mode)
{
    SetViewTouchPolicy(view, mode);
}

void ReportJoystickAxis(int joystick, int axis, float value)
{
    GetInputManager().SetJoystickAxis(joystick, axis, value);
}

void ReportJoystickButton(int keyCode, bool pressed)
{
    GetInputManager().SetKeyState(keyCode, pressed);
}

int KeyCodeFromName(const char* name)
{
    return StringToKey(name != nullptr ? name : "");
}

// Motion samples have no reader in the engine: accepted and dropped.
void SetGyroRotationRate(int, float, float, float) {}
void SetGyroRotationRateUnbiased(int, float, float, float) {}
void SetGravity(int, float, float, float) {}
void SetUserAcceleration(int, float, float, float) {}
void SetAttitude(int, float, float, float, float) {}
void ReportAcceleration(float, float, float, double) {}

bool IsGyroAvailable()
{
    return GyroAvailable();
}

bool AnimatedAutorotation()
{
    const PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr ? settings->useOSAutorotation : true;
}

int AccelerometerFrequency()
{
    const PlayerSettings* settings = TryGetPlayerSettings();
    return settings != nullptr ? settings->accelerometerFrequency : 60;
}

bool IsDisplayIndexActive(int index)
{
    return index == 0;
}

void UpdateDisplayListCache(void* const* displays, int count)
{
    DisplayCache& cache = g_Displays;
    auto listed = [&](void* display) {
        for (int i = 0; i < count; ++i)
            if (displays[i] == display)
                return true;
        return false;
    };
    for (uint32_t slot = 0; slot < cache.count; ++slot)
        if (cache.displays[slot] != nullptr && !listed(cache.displays[slot]))
            cache.displays[slot] = nullptr;
    for (int i = 0; i < count; ++i)
    {
        void* display = displays[i];
        bool cached = false;
        for (uint32_t slot = 0; slot < cache.count && !cached; ++slot)
            cached = cache.displays[slot] == display;
        if (cached || display == nullptr)
            continue;
        uint32_t slot = 0;
        while (slot < cache.count && cache.displays[slot] != nullptr)
            ++slot;
        if (slot == cache.count)
        {
            if (cache.count >= uint32_t(kMaxCachedDisplays))
                continue; // a ninth display is not reported
            ++cache.count;
        }
        cache.displays[slot] = display;
    }
    for (uint32_t slot = 0; slot < cache.count; ++slot)
        cache.valid[slot] = false;
    FlagDisplayListChanged();
}

void ClearDisplayResolutionCache(void* display)
{
    for (uint32_t slot = 0; slot < g_Displays.count; ++slot)
        if (g_Displays.displays[slot] == display)
            g_Displays.valid[slot] = false;
}

void* DisplaySlot(int index)
{
    if (index < 0 || uint32_t(index) >= g_Displays.count || g_Displays.displays[index] == nullptr)
        return nullptr;
    if (!g_Displays.valid[index])
    {
        // One main display of the screen's size: no display manager yet.
        g_Displays.valid[index] = true;
        g_Displays.width[index] = GetScreenManager().GetWidth();
        g_Displays.height[index] = GetScreenManager().GetHeight();
    }
    return g_Displays.displays[index];
}

int CachedDisplayCount()
{
    return int(g_Displays.count);
}

void PlayerEntrySendDisplayListToScripts()
{
    ScriptingClassPtr klass = ScriptingFindClass(kCoreModule, "BrumeEngine", "Display");
    if (klass == nullptr)
        return;
    ScriptingMethodPtr method = ScriptingFindMethod(klass, "RecreateDisplayList", -1, kFindStaticOnly, nullptr);
    if (method == nullptr)
        return;
    ScriptingArrayPtr array = ScriptingNewArray(sys::ValueClass<void*>::Get(), 8, g_Displays.count);
    for (uint32_t slot = 0; slot < g_Displays.count; ++slot)
        *static_cast<void**>(ScriptingArrayElementAddress(array, slot, 8)) = g_Displays.displays[slot];
    ScriptingInvocation invocation;
    invocation.InitWithMethod(method);
    invocation.AddArray(array);
    invocation.Invoke();
}

void ResetPlayerEntryState()
{
    g_Entry = EntryState();
    g_Displays = DisplayCache();
    g_MainThread = pthread_self();
}
