#include "Runtime/Misc/PlayerPause.h"

#include <cstring>

#include "Classes/AppControllerHooks.h"
#include "PlatformDependent/iPhonePlayer/TouchTracking.h"
#include "Runtime/Animation/DirectorManager.h"
#include "Runtime/BaseClasses/CoreMessages.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsStandIns.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerScripting.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// The shell has one display.
constexpr int kDisplayCount = 1;

int32_t g_PauseState = kPlayerRunning;
bool g_Focus = false;
bool g_FrameRendered = true;
bool g_PresentRequested = true;
int32_t g_TargetFrameRate = -1;
PlayerSurfaceParameters g_SurfaceParameters;

bool BuildSettingsLoaded()
{
    return GameManagerTable::Has(kBuildSettingsSlot);
}

void SetSRGBWriteForColorSpace(GfxDevice& device)
{
    device.SetSRGBWrite(PlayerSettingsActiveColorSpace() == kLinearColorSpace);
}
} // namespace

void SetPlayerPause(int32_t state, bool notify)
{
    IVRDevice* vr = ModuleInterfaces::GetVRDevice();
    if (vr != nullptr && !vr->CanChangePause(g_PauseState, state))
        return;
    if (state == g_PauseState || (state == kPlayerPaused && g_PauseState == kPlayerPausedScreenStopped))
        return;
    if (!BuildSettingsLoaded())
        return;

    const bool paused = state != kPlayerRunning;
    if (IAudio* audio = ModuleInterfaces::GetAudio())
        audio->SetPaused(paused);
    DirectorSetApplicationPaused(paused);
    // The paused interval must not count as frame time.
    if (TimeManager* time = GetTimeManagerPtr())
        time->UseDefaultStepNextFrame();

    ScreenManager& screen = GetScreenManager();
    if (state == kPlayerPausedScreenStopped)
    {
        screen.SetRequestedCursorVisibility(false);
        screen.SetCursorLockSuppressed(ScreenManager::kCursorLockSuppressedPaused, true);
    }
    else if (state == kPlayerRunning)
        screen.SetCursorLockSuppressed(ScreenManager::kCursorLockSuppressedPaused, false);

    g_PauseState = state;
    if (state == kPlayerPaused)
        return;
    const bool stopped = state == kPlayerPausedScreenStopped;
    if (notify)
        GetGlobalCallbacks().playerSuspendChanged.Invoke(stopped);
    if (vr != nullptr)
        vr->OnPauseChanged(stopped);
}

int32_t GetPlayerPause()
{
    return g_PauseState;
}

void SetPlayerFocus(bool focused)
{
    GetScreenManager().SetCursorLockSuppressed(ScreenManager::kCursorLockSuppressedUnfocused, !focused);
    if (!BuildSettingsLoaded() || focused == g_Focus)
        return;
    g_Focus = focused;
    if (!focused)
        ResetTouches();
    SendMessageToActiveGameObjects(kApplicationFocus, focused);
}

bool GetPlayerFocus()
{
    return g_Focus;
}

void PlayerLowMemory()
{
    GetGlobalCallbacks().lowMemory.Invoke();
    InvokeApplicationMethod("CallLowMemory");
}

bool PlayerQuit(bool force)
{
    if (TryGetPlayerSettings() == nullptr)
        return true;
    InputManager& input = GetInputManager();
    input.QuitApplication();
    MessageData none;
    SendMessageToActiveGameObjects(kApplicationQuit, none);

    // A script that is not there consents.
    bool wantsToQuit = true;
    InvokeApplicationMethod("Internal_ApplicationWantsToQuit", &wantsToQuit);
    if (!wantsToQuit && !force)
        input.CancelQuit();
    if (!force && !input.ShouldQuit() && !input.ShouldExit())
        return false;

    InvokeApplicationMethod("Internal_ApplicationQuit");
    if (IAudio* audio = ModuleInterfaces::GetAudio())
        audio->StopVideoTextures();
    ScreenManager& screen = GetScreenManager();
    screen.SetRequestedCursorVisibility(false);
    screen.SetCursorLockMode(0);
    screen.SetCursorLockSuppressed(ScreenManager::kCursorLockSuppressedPaused, true);
    StopPreloadManager();
    GetSceneManager().UnloadPendingScenes();
    return true;
}

void PlayerRenderFrame(bool present)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    while (!device.IsValidState())
        if (!device.HandleInvalidState())
        {
            LOG_INFO("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    SetSRGBWriteForColorSpace(device);
    RenderManager* cameras = GetRenderManagerPtr();
    if (cameras != nullptr)
        cameras->RenderOffscreenCameras();
    RenderTexture::MakeActiveTarget(nullptr, 0, 0, 0, 0);
    if (!device.IsInsideFrame())
        device.BeginFrame();
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    for (int display = 0; display < kDisplayCount; ++display)
    {
        device.SetActiveDisplay(display);
        if (cameras != nullptr)
            cameras->RenderDisplayCameras(display);
        if (hooks.overlayRenderHook != nullptr)
            hooks.overlayRenderHook(display);
        RenderDisplayGUI(display);
    }
    RenderTexture::MakeActiveTarget(nullptr, 0, 0, 0, 0);
    g_FrameRendered = true;
    if (present)
    {
        device.EndFrame();
        PlayerPresentFrame();
    }
}

void RenderDisplayGUI(int displayIndex)
{
    PlayerLoopDisplayHook hook = GetPlayerLoopCallbacks().immediateGUIRenderHook;
    if (!IsGfxDevicePresent())
    {
        if (hook != nullptr)
            hook(displayIndex);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const bool sRGB = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    if (hook != nullptr)
        hook(displayIndex);
    device.SetSRGBWrite(sRGB);
}

void PlayerPresentFrame()
{
    if (IVRDevice* vr = ModuleInterfaces::GetVRDevice())
        if (vr->PresentsFrame())
            return;
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    device.FlushCommands();
    device.PresentFrame();
    g_FrameRendered = false;
}

void PresentAfterDrawIfDue(bool presentsAfterDraw)
{
    if (presentsAfterDraw || g_PresentRequested)
        PlayerPresentFrame();
    g_PresentRequested = false;
}

bool IsPlayerFrameRendered()
{
    return g_FrameRendered;
}

void SetTargetFrameRate(int32_t framesPerSecond)
{
    g_TargetFrameRate = framesPerSecond;
    if (GetAppControllerHooks().targetFrameRateChanged != nullptr)
        GetAppControllerHooks().targetFrameRateChanged();
}

int32_t GetTargetFrameRate()
{
    return g_TargetFrameRate;
}

PlayerSurfaceParameters& GetPlayerSurfaceParameters()
{
    return g_SurfaceParameters;
}

void ResetPlayerPauseState()
{
    g_PauseState = kPlayerRunning;
    g_Focus = false;
    g_FrameRendered = true;
    g_PresentRequested = true;
    g_TargetFrameRate = -1;
    std::memset(&g_SurfaceParameters, 0, sizeof(g_SurfaceParameters));
}
