#include "Runtime/Misc/PlayerSystems.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BackgroundWorker.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerScripting.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// The text-field flag as "PreUpdate/CheckTexFieldInput" found it this frame.
bool g_TextFieldInputAtFrameStart = false;

InputManager* FindInputManager()
{
    return GameManagerTable::Has(kInputManagerSlot) ? &GetInputManager() : nullptr;
}

GfxDevice* FindDevice()
{
    return IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
}

void RunDelayedCalls(uint32_t kind)
{
    if (GameManagerTable::Has(kDelayedCallManagerSlot))
        GetDelayedCallManager().Update(kind);
}

void CallHook(PlayerLoopFunction hook)
{
    if (hook != nullptr)
        hook();
}

bool RegularFrame()
{
    return PlayerFrameIsRegularStep();
}

bool DrawingFrame()
{
    return PlayerFrameIsRegularStep() && !IsBatchMode();
}

void PlayerUpdateTime()
{
    if (RenderManager* cameras = GetRenderManagerPtr())
        if (cameras->NeedsCameraFrameReset())
            cameras->ResetCamerasForFrame();
    if (TimeManager* time = GetTimeManagerPtr())
        time->Update();
}

void AsyncUploadTimeSlicedUpdate()
{
    GfxDevice* device = FindDevice();
    QualitySettings* quality = GetQualitySettingsPtr();
    if (device != nullptr && quality != nullptr && quality->GetQualityLevelCount() != 0)
        device->AsyncUploadTimeSlice(quality->GetCurrent().asyncUploadTimeSlice,
                                     quality->GetCurrent().asyncUploadBufferSize);
}

void Nothing()
{
}

void ExecuteMainThreadJobs()
{
    if (BackgroundWorker* worker = GetBackgroundWorker())
        worker->RunMainThreadCallbacks();
}

void ProcessMouseInWindow()
{
    if (IsBatchMode())
        return;
    ScreenManager& screen = GetScreenManager();
    if (InputManager* input = FindInputManager())
        screen.UpdateCursorInsideWindow(input->GetMousePosition().x, input->GetMousePosition().y);
    screen.ProcessMouseInWindow();
}

void PresentBeforeUpdate()
{
    GfxDevice* device = FindDevice();
    if (!IsBatchMode() && device != nullptr && !device->PresentsImmediatelyAfterDraw() && IsPlayerFrameRendered())
        PlayerPresentFrame();
}

void ResetFrameStatsAfterPresent()
{
    GfxDevice* device = FindDevice();
    if (device != nullptr && !device->PresentsImmediatelyAfterDraw())
        device->ResetFrameStats();
}

void UpdateTextureStreamingManager()
{
    GetTextureStreamingManager().Update();
}

void UpdatePreloading()
{
    GetPreloadManager().UpdatePreloading();
}

void RendererNotifyInvisible()
{
    GetRendererScene().InvokeBecameInvisible();
}

void PlayerCleanupCachedData()
{
    CallHook(GetPlayerLoopCallbacks().cachedDataCleanupHook);
}

void UpdateInputManager()
{
    if (!PlayerLoopEntryState())
        return;
    if (InputManager* input = FindInputManager())
        input->UpdateAxes();
}

void ScriptRunDelayedStartupFrame()
{
    RunDelayedCalls(DelayedCallManager::kRunStartupFrame);
}

// The shell queues no platform events or script messages yet.
void DeliverIosPlatformEvents()
{
}

void ScriptRunBehaviourFixedUpdate()
{
    if (PlayerLoopEntryState())
        GetFixedBehaviourManager().Update();
}

void ScriptRunDelayedFixedFrameRate()
{
    if (PlayerLoopEntryState())
        RunDelayedCalls(DelayedCallManager::kRunFixedFrameRate);
}

void CheckTexFieldInput()
{
    InputManager* input = FindInputManager();
    g_TextFieldInputAtFrameStart = input != nullptr && input->GetTextFieldInput();
}

void SendMouseEvents()
{
    if (!PlayerLoopEntryState() || !GameManagerTable::Has(kBuildSettingsSlot))
        return;
    if (!static_cast<BuildSettings*>(GameManagerTable::GetByIndex(kBuildSettingsSlot))->usesOnMouseEvents)
        return;
    const int mouseEventsMode = 1;
    InvokeEngineStaticMethod("SendMouseEvents", "DoSendMouseEvents", &mouseEventsMode);
}

void ScriptRunBehaviourUpdate()
{
    GetBehaviourManager().Update();
}

void ScriptRunDelayedDynamicFrameRate()
{
    RunDelayedCalls(DelayedCallManager::kRunDynamicFrameRate);
}

void ScriptRunDelayedTasks()
{
    InvokeEngineStaticMethod("BrumeSynchronizationContext", "ExecuteTasks");
}

void ScriptRunBehaviourLateUpdate()
{
    GetLateBehaviourManager().Update();
}

void PlayerSendFrameStarted()
{
    const PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    CallHook(hooks.xrFrameStartedHook);
    CallHook(hooks.newInputFrameStartedHook);
    CallHook(hooks.beforeRenderHook);
}

void PlayerUpdateCanvases()
{
    PlayerUpdateCanvasHooks();
}

// No custom render texture exists yet.
void UpdateCustomRenderTextures()
{
}

void UpdateAllRenderers()
{
    // Temporary render textures unused for 15 frames go.
    GarbageCollectTemporaryRenderTextures(15);
    RendererUpdateManager& manager = GetRendererUpdateManager();
    manager.AdvanceFrame();
    manager.PrepareFrame(GetRendererScene());
    manager.UpdateAll(GetRendererScene());
}

void PlayerEmitCanvasGeometry()
{
    PlayerEmitCanvasGeometryHooks();
}

void FinishFrameRendering()
{
    if (DrawingFrame())
        PlayerRenderFrame(false);
}

// The cameras' one-frame renderer lists are cleared here once cameras exist.
void BatchModeUpdate()
{
}

void PlayerSendFrameComplete()
{
    if (!RegularFrame())
        return;
    RunDelayedCalls(DelayedCallManager::kEndOfFrame);
    CallHook(GetPlayerLoopCallbacks().xrFrameCompleteHook);
}

void PresentAfterDraw()
{
    GfxDevice* device = FindDevice();
    if (!DrawingFrame() || device == nullptr)
        return;
    const bool presentsAfterDraw = device->PresentsImmediatelyAfterDraw();
    if (device->IsInsideFrame())
        device->EndFrame();
    PresentAfterDrawIfDue(presentsAfterDraw);
}

void ClearImmediateRenderers()
{
}

void PlayerSendFramePostPresent()
{
    if (RegularFrame())
        CallHook(GetPlayerLoopCallbacks().xrPostPresentHook);
}

void UpdateResolution()
{
    GetScreenManager().UpdateResolution();
}

void InputEndFrame()
{
    if (InputManager* input = FindInputManager())
        input->ClearFrameState();
}

void TriggerEndOfFrameCallbacks()
{
    RunEndOfFrameCallbacks();
}

void GUIClearEvents()
{
    GetGUIEventManager().Clear();
}

// Shaders whose programs failed while drawing fall to the error shader.
void ShaderHandleErrors()
{
    Shader::HandleDeferredErrors();
}

void ResetInputAxis()
{
    InputManager* input = FindInputManager();
    if (input != nullptr && input->GetTextFieldInput() && !g_TextFieldInputAtFrameStart)
        input->ResetInputAxes();
}

void MemoryFrameMaintenance()
{
    MemoryManager::Get().FrameMaintenance(false);
}

void ProfilerEndFrame()
{
    GfxDevice* device = FindDevice();
    if (device != nullptr && device->PresentsImmediatelyAfterDraw())
        device->ResetFrameStats();
}

void InvokeOnBeforeRender()
{
    InvokeApplicationMethod("InvokeOnBeforeRender");
}
} // namespace

void RegisterPlayerLoopSystems()
{
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    PlayerLoopFunction* systems = callbacks.systems;
    systems[kInitialization_PlayerUpdateTime] = PlayerUpdateTime;
    systems[kInitialization_AsyncUploadTimeSlicedUpdate] = AsyncUploadTimeSlicedUpdate;
    systems[kEarlyUpdate_GpuTimestamp] = Nothing;
    systems[kEarlyUpdate_ExecuteMainThreadJobs] = ExecuteMainThreadJobs;
    systems[kEarlyUpdate_ProcessMouseInWindow] = ProcessMouseInWindow;
    systems[kEarlyUpdate_ClearLines] = Nothing;
    systems[kEarlyUpdate_PresentBeforeUpdate] = PresentBeforeUpdate;
    systems[kEarlyUpdate_ResetFrameStatsAfterPresent] = ResetFrameStatsAfterPresent;
    systems[kEarlyUpdate_UpdateTextureStreamingManager] = UpdateTextureStreamingManager;
    systems[kEarlyUpdate_UpdatePreloading] = UpdatePreloading;
    systems[kEarlyUpdate_RendererNotifyInvisible] = RendererNotifyInvisible;
    systems[kEarlyUpdate_PlayerCleanupCachedData] = PlayerCleanupCachedData;
    systems[kEarlyUpdate_UpdateInputManager] = UpdateInputManager;
    systems[kEarlyUpdate_ScriptRunDelayedStartupFrame] = ScriptRunDelayedStartupFrame;
    systems[kEarlyUpdate_DeliverIosPlatformEvents] = DeliverIosPlatformEvents;
    systems[kFixedUpdate_ClearLines] = Nothing;
    systems[kFixedUpdate_ScriptRunBehaviourFixedUpdate] = ScriptRunBehaviourFixedUpdate;
    systems[kFixedUpdate_ScriptRunDelayedFixedFrameRate] = ScriptRunDelayedFixedFrameRate;
    systems[kPreUpdate_CheckTexFieldInput] = CheckTexFieldInput;
    systems[kPreUpdate_SendMouseEvents] = SendMouseEvents;
    systems[kUpdate_ScriptRunBehaviourUpdate] = ScriptRunBehaviourUpdate;
    systems[kUpdate_ScriptRunDelayedDynamicFrameRate] = ScriptRunDelayedDynamicFrameRate;
    systems[kUpdate_ScriptRunDelayedTasks] = ScriptRunDelayedTasks;
    systems[kPreLateUpdate_ScriptRunBehaviourLateUpdate] = ScriptRunBehaviourLateUpdate;
    systems[kPostLateUpdate_PlayerSendFrameStarted] = PlayerSendFrameStarted;
    systems[kPostLateUpdate_ScriptRunDelayedDynamicFrameRate] = ScriptRunDelayedDynamicFrameRate;
    systems[kPostLateUpdate_PlayerUpdateCanvases] = PlayerUpdateCanvases;
    systems[kPostLateUpdate_UpdateCustomRenderTextures] = UpdateCustomRenderTextures;
    systems[kPostLateUpdate_UpdateAllRenderers] = UpdateAllRenderers;
    systems[kPostLateUpdate_ProcessWebSendMessages] = DeliverIosPlatformEvents;
    systems[kPostLateUpdate_PlayerEmitCanvasGeometry] = PlayerEmitCanvasGeometry;
    systems[kPostLateUpdate_FinishFrameRendering] = FinishFrameRendering;
    systems[kPostLateUpdate_BatchModeUpdate] = BatchModeUpdate;
    systems[kPostLateUpdate_PlayerSendFrameComplete] = PlayerSendFrameComplete;
    systems[kPostLateUpdate_PresentAfterDraw] = PresentAfterDraw;
    systems[kPostLateUpdate_ClearImmediateRenderers] = ClearImmediateRenderers;
    systems[kPostLateUpdate_PlayerSendFramePostPresent] = PlayerSendFramePostPresent;
    systems[kPostLateUpdate_UpdateResolution] = UpdateResolution;
    systems[kPostLateUpdate_InputEndFrame] = InputEndFrame;
    systems[kPostLateUpdate_TriggerEndOfFrameCallbacks] = TriggerEndOfFrameCallbacks;
    systems[kPostLateUpdate_GUIClearEvents] = GUIClearEvents;
    systems[kPostLateUpdate_ShaderHandleErrors] = ShaderHandleErrors;
    systems[kPostLateUpdate_ResetInputAxis] = ResetInputAxis;
    systems[kPostLateUpdate_MemoryFrameMaintenance] = MemoryFrameMaintenance;
    systems[kPostLateUpdate_ProfilerEndFrame] = ProfilerEndFrame;
    callbacks.beforeRenderHook = InvokeOnBeforeRender;
}

void PlayerUpdateCanvasHooks()
{
    const PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    CallHook(hooks.canvasUpdateHooks[0]);
    CallHook(hooks.canvasUpdateHooks[1]);
}

void PlayerEmitCanvasGeometryHooks()
{
    const PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    CallHook(hooks.canvasGeometryHooks[0]);
    CallHook(hooks.canvasGeometryHooks[1]);
}

void PlayerRenderOverlayHook(int displayIndex)
{
    if (PlayerLoopDisplayHook hook = GetPlayerLoopCallbacks().overlayRenderHook)
        hook(displayIndex);
}

void PlayerRenderImmediateGUIHook(int displayIndex)
{
    if (PlayerLoopDisplayHook hook = GetPlayerLoopCallbacks().immediateGUIRenderHook)
        hook(displayIndex);
}
