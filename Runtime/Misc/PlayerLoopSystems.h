#pragma once
// The phases and systems of the default player loop, in run order. A module
// that implements a system stores its function in
// GetPlayerLoopCallbacks().systems[kPhase_System] when it registers.

// X(phase, system) for each of the 112 default systems.
#define BRUME_PLAYER_LOOP_SYSTEMS(X) \
    X(Initialization, PlayerUpdateTime) \
    X(Initialization, AsyncUploadTimeSlicedUpdate) \
    X(Initialization, SynchronizeInputs) \
    X(Initialization, SynchronizeState) \
    X(Initialization, XREarlyUpdate) \
    X(EarlyUpdate, PollPlayerConnection) \
    X(EarlyUpdate, ProfilerStartFrame) \
    X(EarlyUpdate, GpuTimestamp) \
    X(EarlyUpdate, BrumeConnectClientUpdate) \
    X(EarlyUpdate, CloudWebServicesUpdate) \
    X(EarlyUpdate, BrumeWebRequestUpdate) \
    X(EarlyUpdate, ExecuteMainThreadJobs) \
    X(EarlyUpdate, ProcessMouseInWindow) \
    X(EarlyUpdate, ClearIntermediateRenderers) \
    X(EarlyUpdate, ClearLines) \
    X(EarlyUpdate, PresentBeforeUpdate) \
    X(EarlyUpdate, ResetFrameStatsAfterPresent) \
    X(EarlyUpdate, UpdateAllBrumeWebStreams) \
    X(EarlyUpdate, UpdateAsyncReadbackManager) \
    X(EarlyUpdate, UpdateStreamingManager) \
    X(EarlyUpdate, UpdateTextureStreamingManager) \
    X(EarlyUpdate, UpdatePreloading) \
    X(EarlyUpdate, RendererNotifyInvisible) \
    X(EarlyUpdate, PlayerCleanupCachedData) \
    X(EarlyUpdate, UpdateMainGameViewRect) \
    X(EarlyUpdate, UpdateCanvasRectTransform) \
    X(EarlyUpdate, XRUpdate) \
    X(EarlyUpdate, UpdateInputManager) \
    X(EarlyUpdate, ProcessRemoteInput) \
    X(EarlyUpdate, TangoUpdate) \
    X(EarlyUpdate, ScriptRunDelayedStartupFrame) \
    X(EarlyUpdate, UpdateKinect) \
    X(EarlyUpdate, DeliverIosPlatformEvents) \
    X(EarlyUpdate, DispatchEventQueueEvents) \
    X(EarlyUpdate, DirectorSampleTime) \
    X(EarlyUpdate, PhysicsResetInterpolatedTransformPosition) \
    X(EarlyUpdate, SpriteAtlasManagerUpdate) \
    X(EarlyUpdate, PerformanceAnalyticsUpdate) \
    X(FixedUpdate, ClearLines) \
    X(FixedUpdate, NewInputFixedUpdate) \
    X(FixedUpdate, DirectorFixedSampleTime) \
    X(FixedUpdate, AudioFixedUpdate) \
    X(FixedUpdate, ScriptRunBehaviourFixedUpdate) \
    X(FixedUpdate, DirectorFixedUpdate) \
    X(FixedUpdate, LegacyFixedAnimationUpdate) \
    X(FixedUpdate, XRFixedUpdate) \
    X(FixedUpdate, PhysicsFixedUpdate) \
    X(FixedUpdate, Physics2DFixedUpdate) \
    X(FixedUpdate, DirectorFixedUpdatePostPhysics) \
    X(FixedUpdate, ScriptRunDelayedFixedFrameRate) \
    X(PreUpdate, PhysicsUpdate) \
    X(PreUpdate, Physics2DUpdate) \
    X(PreUpdate, CheckTexFieldInput) \
    X(PreUpdate, IMGUISendQueuedEvents) \
    X(PreUpdate, NewInputUpdate) \
    X(PreUpdate, SendMouseEvents) \
    X(PreUpdate, AIUpdate) \
    X(PreUpdate, WindUpdate) \
    X(PreUpdate, UpdateVideo) \
    X(Update, ScriptRunBehaviourUpdate) \
    X(Update, ScriptRunDelayedDynamicFrameRate) \
    X(Update, ScriptRunDelayedTasks) \
    X(Update, DirectorUpdate) \
    X(PreLateUpdate, AIUpdatePostScript) \
    X(PreLateUpdate, DirectorUpdateAnimationBegin) \
    X(PreLateUpdate, LegacyAnimationUpdate) \
    X(PreLateUpdate, DirectorUpdateAnimationEnd) \
    X(PreLateUpdate, DirectorDeferredEvaluate) \
    X(PreLateUpdate, OrlinUpdate) \
    X(PreLateUpdate, EndGraphicsJobsLate) \
    X(PreLateUpdate, ParticleSystemBeginUpdateAll) \
    X(PreLateUpdate, ScriptRunBehaviourLateUpdate) \
    X(PreLateUpdate, ConstraintManagerUpdate) \
    X(PostLateUpdate, PlayerSendFrameStarted) \
    X(PostLateUpdate, DirectorLateUpdate) \
    X(PostLateUpdate, ScriptRunDelayedDynamicFrameRate) \
    X(PostLateUpdate, PhysicsSkinnedClothBeginUpdate) \
    X(PostLateUpdate, UpdateRectTransform) \
    X(PostLateUpdate, UpdateCanvasRectTransform) \
    X(PostLateUpdate, PlayerUpdateCanvases) \
    X(PostLateUpdate, UpdateAudio) \
    X(PostLateUpdate, ParticlesLegacyUpdateAllParticleSystems) \
    X(PostLateUpdate, ParticleSystemEndUpdateAll) \
    X(PostLateUpdate, UpdateCustomRenderTextures) \
    X(PostLateUpdate, UpdateAllRenderers) \
    X(PostLateUpdate, EnlightenRuntimeUpdate) \
    X(PostLateUpdate, UpdateAllSkinnedMeshes) \
    X(PostLateUpdate, ProcessWebSendMessages) \
    X(PostLateUpdate, SortingGroupsUpdate) \
    X(PostLateUpdate, UpdateVideoTextures) \
    X(PostLateUpdate, UpdateVideo) \
    X(PostLateUpdate, DirectorRenderImage) \
    X(PostLateUpdate, PlayerEmitCanvasGeometry) \
    X(PostLateUpdate, PhysicsSkinnedClothFinishUpdate) \
    X(PostLateUpdate, FinishFrameRendering) \
    X(PostLateUpdate, BatchModeUpdate) \
    X(PostLateUpdate, PlayerSendFrameComplete) \
    X(PostLateUpdate, UpdateCaptureScreenshot) \
    X(PostLateUpdate, PresentAfterDraw) \
    X(PostLateUpdate, ClearImmediateRenderers) \
    X(PostLateUpdate, PlayerSendFramePostPresent) \
    X(PostLateUpdate, UpdateResolution) \
    X(PostLateUpdate, InputEndFrame) \
    X(PostLateUpdate, TriggerEndOfFrameCallbacks) \
    X(PostLateUpdate, GUIClearEvents) \
    X(PostLateUpdate, ShaderHandleErrors) \
    X(PostLateUpdate, ResetInputAxis) \
    X(PostLateUpdate, ThreadedLoadingDebug) \
    X(PostLateUpdate, ProfilerSynchronizeStats) \
    X(PostLateUpdate, MemoryFrameMaintenance) \
    X(PostLateUpdate, ExecuteGameCenterCallbacks) \
    X(PostLateUpdate, ProfilerEndFrame)

enum PlayerLoopSystem : int
{
#define BRUME_PLAYER_LOOP_SYSTEM_ENUM(phase, system) k##phase##_##system,
    BRUME_PLAYER_LOOP_SYSTEMS(BRUME_PLAYER_LOOP_SYSTEM_ENUM)
#undef BRUME_PLAYER_LOOP_SYSTEM_ENUM
    kPlayerLoopSystemCount
};
static_assert(kPlayerLoopSystemCount == 112, "the default loop has 112 systems");

enum PlayerLoopPhase : int
{
    kPhaseInitialization,
    kPhaseEarlyUpdate,
    kPhaseFixedUpdate,
    kPhasePreUpdate,
    kPhaseUpdate,
    kPhasePreLateUpdate,
    kPhasePostLateUpdate,
    kPlayerLoopPhaseCount
};
