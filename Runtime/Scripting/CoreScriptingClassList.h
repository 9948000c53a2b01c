#pragma once
// The core module's class table in lookup order (case-insensitive order of
// the namespace-qualified class names, a class before its methods):
// BRUME_CORE_CLASS(field, logged, namespace, class) and
// BRUME_CORE_METHOD(field, logged, namespace, class, method). Nested player-loop
// systems are named "Phase/System". Included by CoreScriptingClasses.h/.cpp.
#define BRUME_CORE_SCRIPTING_CLASS_LIST \
    BRUME_CORE_CLASS(Allocator, false, "Brume.Collections", "Allocator") \
    BRUME_CORE_CLASS(DeallocateOnJobCompletionAttribute, true, "Brume.Collections", "DeallocateOnJobCompletionAttribute") \
    BRUME_CORE_CLASS(NativeContainerAttribute, true, "Brume.Collections.LowLevel.Unsafe", "NativeContainerAttribute") \
    BRUME_CORE_CLASS(NativeContainerIsAtomicWriteOnlyAttribute, true, "Brume.Collections.LowLevel.Unsafe", "NativeContainerIsAtomicWriteOnlyAttribute") \
    BRUME_CORE_CLASS(NativeContainerIsReadOnlyAttribute, true, "Brume.Collections.LowLevel.Unsafe", "NativeContainerIsReadOnlyAttribute") \
    BRUME_CORE_CLASS(NativeContainerNeedsThreadIndexAttribute, true, "Brume.Collections.LowLevel.Unsafe", "NativeContainerNeedsThreadIndexAttribute") \
    BRUME_CORE_CLASS(NativeContainerSupportsDeallocateOnJobCompletionAttribute, true, "Brume.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeallocateOnJobCompletionAttribute") \
    BRUME_CORE_CLASS(NativeContainerSupportsDeferredConvertListToArray, true, "Brume.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeferredConvertListToArray") \
    BRUME_CORE_CLASS(NativeContainerSupportsMinMaxWriteRestrictionAttribute, true, "Brume.Collections.LowLevel.Unsafe", "NativeContainerSupportsMinMaxWriteRestrictionAttribute") \
    BRUME_CORE_CLASS(NativeDisableContainerSafetyRestrictionAttribute, true, "Brume.Collections.LowLevel.Unsafe", "NativeDisableContainerSafetyRestrictionAttribute") \
    BRUME_CORE_CLASS(NativeDisableUnsafePtrRestrictionAttribute, true, "Brume.Collections.LowLevel.Unsafe", "NativeDisableUnsafePtrRestrictionAttribute") \
    BRUME_CORE_CLASS(NativeSetClassTypeToNullOnScheduleAttribute, true, "Brume.Collections.LowLevel.Unsafe", "NativeSetClassTypeToNullOnScheduleAttribute") \
    BRUME_CORE_CLASS(NativeSetThreadIndexAttribute, true, "Brume.Collections.LowLevel.Unsafe", "NativeSetThreadIndexAttribute") \
    BRUME_CORE_CLASS(NativeDisableParallelForRestrictionAttribute, true, "Brume.Collections", "NativeDisableParallelForRestrictionAttribute") \
    BRUME_CORE_CLASS(NativeFixedLengthAttribute, true, "Brume.Collections", "NativeFixedLengthAttribute") \
    BRUME_CORE_CLASS(NativeMatchesParallelForLengthAttribute, true, "Brume.Collections", "NativeMatchesParallelForLengthAttribute") \
    BRUME_CORE_CLASS(ReadOnlyAttribute, true, "Brume.Collections", "ReadOnlyAttribute") \
    BRUME_CORE_CLASS(WriteOnlyAttribute, true, "Brume.Collections", "WriteOnlyAttribute") \
    BRUME_CORE_CLASS(AnimationCurve, true, "BrumeEngine", "AnimationCurve") \
    BRUME_CORE_METHOD(Application_Internal_ApplicationWantsToQuit, true, "BrumeEngine", "Application", "Internal_ApplicationWantsToQuit") \
    BRUME_CORE_METHOD(Application_CallLogCallback, true, "BrumeEngine", "Application", "CallLogCallback") \
    BRUME_CORE_METHOD(Application_CallLowMemory, true, "BrumeEngine", "Application", "CallLowMemory") \
    BRUME_CORE_METHOD(Application_Internal_ApplicationQuit, true, "BrumeEngine", "Application", "Internal_ApplicationQuit") \
    BRUME_CORE_METHOD(Application_InvokeOnBeforeRender, true, "BrumeEngine", "Application", "InvokeOnBeforeRender") \
    BRUME_CORE_CLASS(AssemblyIsEditorAssembly, true, "BrumeEngine", "AssemblyIsEditorAssembly") \
    BRUME_CORE_CLASS(AsyncOperation, true, "BrumeEngine", "AsyncOperation") \
    BRUME_CORE_METHOD(AsyncOperation_InvokeCompletionEvent, true, "BrumeEngine", "AsyncOperation", "InvokeCompletionEvent") \
    BRUME_CORE_METHOD(AttributeHelperEngine_CheckIsEditorScript, true, "BrumeEngine", "AttributeHelperEngine", "CheckIsEditorScript") \
    BRUME_CORE_METHOD(AttributeHelperEngine_GetDefaultExecutionOrderFor, true, "BrumeEngine", "AttributeHelperEngine", "GetDefaultExecutionOrderFor") \
    BRUME_CORE_METHOD(AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, true, "BrumeEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion") \
    BRUME_CORE_METHOD(AttributeHelperEngine_GetRequiredComponents, true, "BrumeEngine", "AttributeHelperEngine", "GetRequiredComponents") \
    BRUME_CORE_CLASS(Behaviour, false, "BrumeEngine", "Behaviour") \
    BRUME_CORE_CLASS(BoneWeight, false, "BrumeEngine", "BoneWeight") \
    BRUME_CORE_METHOD(BootConfigData_WrapBootConfigData, true, "BrumeEngine", "BootConfigData", "WrapBootConfigData") \
    BRUME_CORE_CLASS(Bounds, false, "BrumeEngine", "Bounds") \
    BRUME_CORE_CLASS(BoundsInt, false, "BrumeEngine", "BoundsInt") \
    BRUME_CORE_CLASS(CachedAssetBundle, false, "BrumeEngine", "CachedAssetBundle") \
    BRUME_CORE_CLASS(CacheIndex, false, "BrumeEngine", "CacheIndex") \
    BRUME_CORE_CLASS(Camera, false, "BrumeEngine", "Camera") \
    BRUME_CORE_METHOD(Camera_FireOnPostRender, true, "BrumeEngine", "Camera", "FireOnPostRender") \
    BRUME_CORE_METHOD(Camera_FireOnPreCull, true, "BrumeEngine", "Camera", "FireOnPreCull") \
    BRUME_CORE_METHOD(Camera_FireOnPreRender, true, "BrumeEngine", "Camera", "FireOnPreRender") \
    BRUME_CORE_METHOD(ClassLibraryInitializer_Init, true, "BrumeEngine", "ClassLibraryInitializer", "Init") \
    BRUME_CORE_CLASS(Color, false, "BrumeEngine", "Color") \
    BRUME_CORE_CLASS(Color32, false, "BrumeEngine", "Color32") \
    BRUME_CORE_CLASS(ColorGamut, false, "BrumeEngine", "ColorGamut") \
    BRUME_CORE_CLASS(Component, true, "BrumeEngine", "Component") \
    BRUME_CORE_CLASS(ComputeBuffer, false, "BrumeEngine", "ComputeBuffer") \
    BRUME_CORE_CLASS(ContextMenu, true, "BrumeEngine", "ContextMenu") \
    BRUME_CORE_CLASS(Coroutine, true, "BrumeEngine", "Coroutine") \
    BRUME_CORE_METHOD(CullingGroup_SendEvents, true, "BrumeEngine", "CullingGroup", "SendEvents") \
    BRUME_CORE_CLASS(CustomRenderTexture, false, "BrumeEngine", "CustomRenderTexture") \
    BRUME_CORE_CLASS(CustomRenderTextureUpdateZone, false, "BrumeEngine", "CustomRenderTextureUpdateZone") \
    BRUME_CORE_CLASS(DefaultExecutionOrder, false, "BrumeEngine", "DefaultExecutionOrder") \
    BRUME_CORE_CLASS(DiagnosticSwitch, false, "BrumeEngine", "DiagnosticSwitch") \
    BRUME_CORE_METHOD(DiagnosticSwitch_AppendDiagnosticSwitchToList, false, "BrumeEngine", "DiagnosticSwitch", "AppendDiagnosticSwitchToList") \
    BRUME_CORE_CLASS(Display, false, "BrumeEngine", "Display") \
    BRUME_CORE_METHOD(Display_FireDisplaysUpdated, true, "BrumeEngine", "Display", "FireDisplaysUpdated") \
    BRUME_CORE_METHOD(Display_RecreateDisplayList, true, "BrumeEngine", "Display", "RecreateDisplayList") \
    BRUME_CORE_METHOD(EnumInfo_CreateEnumInfoFromNativeEnum, false, "BrumeEngine", "EnumInfo", "CreateEnumInfoFromNativeEnum") \
    BRUME_CORE_CLASS(BrumeEventBase, false, "BrumeEngine.Events", "BrumeEventBase") \
    BRUME_CORE_CLASS(ExcludeFromObjectFactoryAttribute, false, "BrumeEngine", "ExcludeFromObjectFactoryAttribute") \
    BRUME_CORE_CLASS(ExcludeFromPresetAttribute, false, "BrumeEngine", "ExcludeFromPresetAttribute") \
    BRUME_CORE_CLASS(LightDataGI, false, "BrumeEngine.Experimental.GlobalIllumination", "LightDataGI") \
    BRUME_CORE_METHOD(Lightmapping_RequestLights, false, "BrumeEngine.Experimental.GlobalIllumination", "Lightmapping", "RequestLights") \
    BRUME_CORE_CLASS(PlayerLoopSystemInternal, true, "BrumeEngine.Experimental.LowLevel", "PlayerLoopSystemInternal") \
    BRUME_CORE_CLASS(CameraPlayable, true, "BrumeEngine.Experimental.Playables", "CameraPlayable") \
    BRUME_CORE_CLASS(MaterialEffectPlayable, true, "BrumeEngine.Experimental.Playables", "MaterialEffectPlayable") \
    BRUME_CORE_CLASS(TextureMixerPlayable, true, "BrumeEngine.Experimental.Playables", "TextureMixerPlayable") \
    BRUME_CORE_CLASS(TexturePlayableOutput, true, "BrumeEngine.Experimental.Playables", "TexturePlayableOutput") \
    BRUME_CORE_CLASS(EarlyUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate") \
    BRUME_CORE_CLASS(EarlyUpdate_ClearIntermediateRenderers, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/ClearIntermediateRenderers") \
    BRUME_CORE_CLASS(EarlyUpdate_ClearLines, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/ClearLines") \
    BRUME_CORE_CLASS(EarlyUpdate_CloudWebServicesUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/CloudWebServicesUpdate") \
    BRUME_CORE_CLASS(EarlyUpdate_DeliverIosPlatformEvents, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/DeliverIosPlatformEvents") \
    BRUME_CORE_CLASS(EarlyUpdate_DirectorSampleTime, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/DirectorSampleTime") \
    BRUME_CORE_CLASS(EarlyUpdate_DispatchEventQueueEvents, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/DispatchEventQueueEvents") \
    BRUME_CORE_CLASS(EarlyUpdate_ExecuteMainThreadJobs, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/ExecuteMainThreadJobs") \
    BRUME_CORE_CLASS(EarlyUpdate_GpuTimestamp, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/GpuTimestamp") \
    BRUME_CORE_CLASS(EarlyUpdate_PerformanceAnalyticsUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/PerformanceAnalyticsUpdate") \
    BRUME_CORE_CLASS(EarlyUpdate_PhysicsResetInterpolatedTransformPosition, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/PhysicsResetInterpolatedTransformPosition") \
    BRUME_CORE_CLASS(EarlyUpdate_PlayerCleanupCachedData, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/PlayerCleanupCachedData") \
    BRUME_CORE_CLASS(EarlyUpdate_PollHtcsPlayerConnection, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/PollHtcsPlayerConnection") \
    BRUME_CORE_CLASS(EarlyUpdate_PollPlayerConnection, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/PollPlayerConnection") \
    BRUME_CORE_CLASS(EarlyUpdate_PresentBeforeUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/PresentBeforeUpdate") \
    BRUME_CORE_CLASS(EarlyUpdate_ProcessMouseInWindow, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/ProcessMouseInWindow") \
    BRUME_CORE_CLASS(EarlyUpdate_ProcessRemoteInput, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/ProcessRemoteInput") \
    BRUME_CORE_CLASS(EarlyUpdate_ProfilerStartFrame, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/ProfilerStartFrame") \
    BRUME_CORE_CLASS(EarlyUpdate_RendererNotifyInvisible, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/RendererNotifyInvisible") \
    BRUME_CORE_CLASS(EarlyUpdate_ResetFrameStatsAfterPresent, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/ResetFrameStatsAfterPresent") \
    BRUME_CORE_CLASS(EarlyUpdate_ScriptRunDelayedStartupFrame, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/ScriptRunDelayedStartupFrame") \
    BRUME_CORE_CLASS(EarlyUpdate_SpriteAtlasManagerUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/SpriteAtlasManagerUpdate") \
    BRUME_CORE_CLASS(EarlyUpdate_TangoUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/TangoUpdate") \
    BRUME_CORE_CLASS(EarlyUpdate_BrumeConnectClientUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/BrumeConnectClientUpdate") \
    BRUME_CORE_CLASS(EarlyUpdate_BrumeWebRequestUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/BrumeWebRequestUpdate") \
    BRUME_CORE_CLASS(EarlyUpdate_UpdateAllBrumeWebStreams, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateAllBrumeWebStreams") \
    BRUME_CORE_CLASS(EarlyUpdate_UpdateAsyncReadbackManager, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateAsyncReadbackManager") \
    BRUME_CORE_CLASS(EarlyUpdate_UpdateCanvasRectTransform, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateCanvasRectTransform") \
    BRUME_CORE_CLASS(EarlyUpdate_UpdateInputManager, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateInputManager") \
    BRUME_CORE_CLASS(EarlyUpdate_UpdateKinect, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateKinect") \
    BRUME_CORE_CLASS(EarlyUpdate_UpdateMainGameViewRect, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateMainGameViewRect") \
    BRUME_CORE_CLASS(EarlyUpdate_UpdatePreloading, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdatePreloading") \
    BRUME_CORE_CLASS(EarlyUpdate_UpdateStreamingManager, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateStreamingManager") \
    BRUME_CORE_CLASS(EarlyUpdate_UpdateTextureStreamingManager, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateTextureStreamingManager") \
    BRUME_CORE_CLASS(EarlyUpdate_XRUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "EarlyUpdate/XRUpdate") \
    BRUME_CORE_CLASS(FixedUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate") \
    BRUME_CORE_CLASS(FixedUpdate_AudioFixedUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate/AudioFixedUpdate") \
    BRUME_CORE_CLASS(FixedUpdate_ClearLines, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate/ClearLines") \
    BRUME_CORE_CLASS(FixedUpdate_DirectorFixedSampleTime, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedSampleTime") \
    BRUME_CORE_CLASS(FixedUpdate_DirectorFixedUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedUpdate") \
    BRUME_CORE_CLASS(FixedUpdate_DirectorFixedUpdatePostPhysics, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedUpdatePostPhysics") \
    BRUME_CORE_CLASS(FixedUpdate_LegacyFixedAnimationUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate/LegacyFixedAnimationUpdate") \
    BRUME_CORE_CLASS(FixedUpdate_NewInputFixedUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate/NewInputFixedUpdate") \
    BRUME_CORE_CLASS(FixedUpdate_Physics2DFixedUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate/Physics2DFixedUpdate") \
    BRUME_CORE_CLASS(FixedUpdate_PhysicsFixedUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate/PhysicsFixedUpdate") \
    BRUME_CORE_CLASS(FixedUpdate_ScriptRunBehaviourFixedUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate/ScriptRunBehaviourFixedUpdate") \
    BRUME_CORE_CLASS(FixedUpdate_ScriptRunDelayedFixedFrameRate, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate/ScriptRunDelayedFixedFrameRate") \
    BRUME_CORE_CLASS(FixedUpdate_XRFixedUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "FixedUpdate/XRFixedUpdate") \
    BRUME_CORE_CLASS(Initialization, true, "BrumeEngine.Experimental.PlayerLoop", "Initialization") \
    BRUME_CORE_CLASS(Initialization_AsyncUploadTimeSlicedUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "Initialization/AsyncUploadTimeSlicedUpdate") \
    BRUME_CORE_CLASS(Initialization_PlayerUpdateTime, true, "BrumeEngine.Experimental.PlayerLoop", "Initialization/PlayerUpdateTime") \
    BRUME_CORE_CLASS(Initialization_SynchronizeInputs, true, "BrumeEngine.Experimental.PlayerLoop", "Initialization/SynchronizeInputs") \
    BRUME_CORE_CLASS(Initialization_SynchronizeState, true, "BrumeEngine.Experimental.PlayerLoop", "Initialization/SynchronizeState") \
    BRUME_CORE_CLASS(Initialization_XREarlyUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "Initialization/XREarlyUpdate") \
    BRUME_CORE_CLASS(PostLateUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate") \
    BRUME_CORE_CLASS(PostLateUpdate_BatchModeUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/BatchModeUpdate") \
    BRUME_CORE_CLASS(PostLateUpdate_ClearImmediateRenderers, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/ClearImmediateRenderers") \
    BRUME_CORE_CLASS(PostLateUpdate_DirectorLateUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/DirectorLateUpdate") \
    BRUME_CORE_CLASS(PostLateUpdate_DirectorRenderImage, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/DirectorRenderImage") \
    BRUME_CORE_CLASS(PostLateUpdate_EnlightenRuntimeUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/EnlightenRuntimeUpdate") \
    BRUME_CORE_CLASS(PostLateUpdate_ExecuteGameCenterCallbacks, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/ExecuteGameCenterCallbacks") \
    BRUME_CORE_CLASS(PostLateUpdate_FinishFrameRendering, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/FinishFrameRendering") \
    BRUME_CORE_CLASS(PostLateUpdate_GUIClearEvents, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/GUIClearEvents") \
    BRUME_CORE_CLASS(PostLateUpdate_InputEndFrame, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/InputEndFrame") \
    BRUME_CORE_CLASS(PostLateUpdate_MemoryFrameMaintenance, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/MemoryFrameMaintenance") \
    BRUME_CORE_CLASS(PostLateUpdate_ParticlesLegacyUpdateAllParticleSystems, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/ParticlesLegacyUpdateAllParticleSystems") \
    BRUME_CORE_CLASS(PostLateUpdate_ParticleSystemEndUpdateAll, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/ParticleSystemEndUpdateAll") \
    BRUME_CORE_CLASS(PostLateUpdate_PhysicsSkinnedClothBeginUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/PhysicsSkinnedClothBeginUpdate") \
    BRUME_CORE_CLASS(PostLateUpdate_PhysicsSkinnedClothFinishUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/PhysicsSkinnedClothFinishUpdate") \
    BRUME_CORE_CLASS(PostLateUpdate_PlayerEmitCanvasGeometry, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerEmitCanvasGeometry") \
    BRUME_CORE_CLASS(PostLateUpdate_PlayerSendFrameComplete, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFrameComplete") \
    BRUME_CORE_CLASS(PostLateUpdate_PlayerSendFramePostPresent, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFramePostPresent") \
    BRUME_CORE_CLASS(PostLateUpdate_PlayerSendFrameStarted, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFrameStarted") \
    BRUME_CORE_CLASS(PostLateUpdate_PlayerUpdateCanvases, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerUpdateCanvases") \
    BRUME_CORE_CLASS(PostLateUpdate_PresentAfterDraw, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/PresentAfterDraw") \
    BRUME_CORE_CLASS(PostLateUpdate_ProcessWebSendMessages, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/ProcessWebSendMessages") \
    BRUME_CORE_CLASS(PostLateUpdate_ProfilerEndFrame, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/ProfilerEndFrame") \
    BRUME_CORE_CLASS(PostLateUpdate_ProfilerSynchronizeStats, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/ProfilerSynchronizeStats") \
    BRUME_CORE_CLASS(PostLateUpdate_ResetInputAxis, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/ResetInputAxis") \
    BRUME_CORE_CLASS(PostLateUpdate_ScriptRunDelayedDynamicFrameRate, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/ScriptRunDelayedDynamicFrameRate") \
    BRUME_CORE_CLASS(PostLateUpdate_ShaderHandleErrors, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/ShaderHandleErrors") \
    BRUME_CORE_CLASS(PostLateUpdate_SortingGroupsUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/SortingGroupsUpdate") \
    BRUME_CORE_CLASS(PostLateUpdate_ThreadedLoadingDebug, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/ThreadedLoadingDebug") \
    BRUME_CORE_CLASS(PostLateUpdate_TriggerEndOfFrameCallbacks, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/TriggerEndOfFrameCallbacks") \
    BRUME_CORE_CLASS(PostLateUpdate_UpdateAllRenderers, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAllRenderers") \
    BRUME_CORE_CLASS(PostLateUpdate_UpdateAllSkinnedMeshes, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAllSkinnedMeshes") \
    BRUME_CORE_CLASS(PostLateUpdate_UpdateAudio, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAudio") \
    BRUME_CORE_CLASS(PostLateUpdate_UpdateCanvasRectTransform, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCanvasRectTransform") \
    BRUME_CORE_CLASS(PostLateUpdate_UpdateCaptureScreenshot, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCaptureScreenshot") \
    BRUME_CORE_CLASS(PostLateUpdate_UpdateCustomRenderTextures, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCustomRenderTextures") \
    BRUME_CORE_CLASS(PostLateUpdate_UpdateRectTransform, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateRectTransform") \
    BRUME_CORE_CLASS(PostLateUpdate_UpdateResolution, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateResolution") \
    BRUME_CORE_CLASS(PostLateUpdate_UpdateSubstance, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateSubstance") \
    BRUME_CORE_CLASS(PostLateUpdate_UpdateVideo, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateVideo") \
    BRUME_CORE_CLASS(PostLateUpdate_UpdateVideoTextures, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateVideoTextures") \
    BRUME_CORE_CLASS(PostLateUpdate_XRPostPresent, true, "BrumeEngine.Experimental.PlayerLoop", "PostLateUpdate/XRPostPresent") \
    BRUME_CORE_CLASS(PreLateUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate") \
    BRUME_CORE_CLASS(PreLateUpdate_AIUpdatePostScript, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate/AIUpdatePostScript") \
    BRUME_CORE_CLASS(PreLateUpdate_ConstraintManagerUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate/ConstraintManagerUpdate") \
    BRUME_CORE_CLASS(PreLateUpdate_DirectorDeferredEvaluate, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorDeferredEvaluate") \
    BRUME_CORE_CLASS(PreLateUpdate_DirectorUpdateAnimationBegin, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorUpdateAnimationBegin") \
    BRUME_CORE_CLASS(PreLateUpdate_DirectorUpdateAnimationEnd, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorUpdateAnimationEnd") \
    BRUME_CORE_CLASS(PreLateUpdate_EndGraphicsJobsLate, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate/EndGraphicsJobsLate") \
    BRUME_CORE_CLASS(PreLateUpdate_LegacyAnimationUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate/LegacyAnimationUpdate") \
    BRUME_CORE_CLASS(PreLateUpdate_ParticleSystemBeginUpdateAll, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate/ParticleSystemBeginUpdateAll") \
    BRUME_CORE_CLASS(PreLateUpdate_ScriptRunBehaviourLateUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate/ScriptRunBehaviourLateUpdate") \
    BRUME_CORE_CLASS(PreLateUpdate_OrlinUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate/NetworkTransportUpdate") \
    BRUME_CORE_CLASS(PreLateUpdate_UpdateMasterServerInterface, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate/UpdateMasterServerInterface") \
    BRUME_CORE_CLASS(PreLateUpdate_UpdateNetworkManager, true, "BrumeEngine.Experimental.PlayerLoop", "PreLateUpdate/UpdateNetworkManager") \
    BRUME_CORE_CLASS(PreUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PreUpdate") \
    BRUME_CORE_CLASS(PreUpdate_AIUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PreUpdate/AIUpdate") \
    BRUME_CORE_CLASS(PreUpdate_CheckTexFieldInput, true, "BrumeEngine.Experimental.PlayerLoop", "PreUpdate/CheckTexFieldInput") \
    BRUME_CORE_CLASS(PreUpdate_IMGUISendQueuedEvents, true, "BrumeEngine.Experimental.PlayerLoop", "PreUpdate/IMGUISendQueuedEvents") \
    BRUME_CORE_CLASS(PreUpdate_NewInputUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PreUpdate/NewInputUpdate") \
    BRUME_CORE_CLASS(PreUpdate_Physics2DUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PreUpdate/Physics2DUpdate") \
    BRUME_CORE_CLASS(PreUpdate_PhysicsUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PreUpdate/PhysicsUpdate") \
    BRUME_CORE_CLASS(PreUpdate_SendMouseEvents, true, "BrumeEngine.Experimental.PlayerLoop", "PreUpdate/SendMouseEvents") \
    BRUME_CORE_CLASS(PreUpdate_UpdateVideo, true, "BrumeEngine.Experimental.PlayerLoop", "PreUpdate/UpdateVideo") \
    BRUME_CORE_CLASS(PreUpdate_WindUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "PreUpdate/WindUpdate") \
    BRUME_CORE_CLASS(Update, true, "BrumeEngine.Experimental.PlayerLoop", "Update") \
    BRUME_CORE_CLASS(Update_DirectorUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "Update/DirectorUpdate") \
    BRUME_CORE_CLASS(Update_ScriptRunBehaviourUpdate, true, "BrumeEngine.Experimental.PlayerLoop", "Update/ScriptRunBehaviourUpdate") \
    BRUME_CORE_CLASS(Update_ScriptRunDelayedDynamicFrameRate, true, "BrumeEngine.Experimental.PlayerLoop", "Update/ScriptRunDelayedDynamicFrameRate") \
    BRUME_CORE_CLASS(Update_ScriptRunDelayedTasks, true, "BrumeEngine.Experimental.PlayerLoop", "Update/ScriptRunDelayedTasks") \
    BRUME_CORE_CLASS(CameraProperties, false, "BrumeEngine.Experimental.Rendering", "CameraProperties") \
    BRUME_CORE_CLASS(CoreCameraValues, false, "BrumeEngine.Experimental.Rendering", "CoreCameraValues") \
    BRUME_CORE_CLASS(CullResults, false, "BrumeEngine.Experimental.Rendering", "CullResults") \
    BRUME_CORE_CLASS(DrawShadowsSettings, false, "BrumeEngine.Experimental.Rendering", "DrawShadowsSettings") \
    BRUME_CORE_METHOD(RenderPipelineManager_CleanupRenderPipeline, true, "BrumeEngine.Experimental.Rendering", "RenderPipelineManager", "CleanupRenderPipeline") \
    BRUME_CORE_METHOD(RenderPipelineManager_DoRenderLoop_Internal, true, "BrumeEngine.Experimental.Rendering", "RenderPipelineManager", "DoRenderLoop_Internal") \
    BRUME_CORE_CLASS(ScriptableCullingParameters, false, "BrumeEngine.Experimental.Rendering", "ScriptableCullingParameters") \
    BRUME_CORE_CLASS(ShadowSplitData, false, "BrumeEngine.Experimental.Rendering", "ShadowSplitData") \
    BRUME_CORE_METHOD(SupportedRenderingFeatures_FallbackMixedLightingModeByRef, true, "BrumeEngine.Experimental.Rendering", "SupportedRenderingFeatures", "FallbackMixedLightingModeByRef") \
    BRUME_CORE_METHOD(SupportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef, true, "BrumeEngine.Experimental.Rendering", "SupportedRenderingFeatures", "IsLightmapBakeTypeSupportedByRef") \
    BRUME_CORE_METHOD(SupportedRenderingFeatures_IsLightmapsModeSupportedByRef, true, "BrumeEngine.Experimental.Rendering", "SupportedRenderingFeatures", "IsLightmapsModeSupportedByRef") \
    BRUME_CORE_METHOD(SupportedRenderingFeatures_IsMixedLightingModeSupportedByRef, true, "BrumeEngine.Experimental.Rendering", "SupportedRenderingFeatures", "IsMixedLightingModeSupportedByRef") \
    BRUME_CORE_CLASS(VisibleLight, false, "BrumeEngine.Experimental.Rendering", "VisibleLight") \
    BRUME_CORE_CLASS(VisibleReflectionProbe, false, "BrumeEngine.Experimental.Rendering", "VisibleReflectionProbe") \
    BRUME_CORE_CLASS(SpriteBone, true, "BrumeEngine.Experimental.Z2I", "SpriteBone") \
    BRUME_CORE_CLASS(ExposedReference_1, false, "BrumeEngine", "ExposedReference`1") \
    BRUME_CORE_CLASS(FailedToLoadScriptObject, true, "BrumeEngine", "FailedToLoadScriptObject") \
    BRUME_CORE_CLASS(GameObject, false, "BrumeEngine", "GameObject") \
    BRUME_CORE_CLASS(Gradient, true, "BrumeEngine", "Gradient") \
    BRUME_CORE_CLASS(GradientAlphaKey, false, "BrumeEngine", "GradientAlphaKey") \
    BRUME_CORE_CLASS(GradientColorKey, false, "BrumeEngine", "GradientColorKey") \
    BRUME_CORE_CLASS(Hash128, false, "BrumeEngine", "Hash128") \
    BRUME_CORE_CLASS(HelpURLAttribute, false, "BrumeEngine", "HelpURLAttribute") \
    BRUME_CORE_CLASS(HideInInspector, false, "BrumeEngine", "HideInInspector") \
    BRUME_CORE_CLASS(ImageEffectAfterScale, false, "BrumeEngine", "ImageEffectAfterScale") \
    BRUME_CORE_CLASS(ImageEffectOpaque, false, "BrumeEngine", "ImageEffectOpaque") \
    BRUME_CORE_CLASS(ImageEffectTransformsToLDR, false, "BrumeEngine", "ImageEffectTransformsToLDR") \
    BRUME_CORE_CLASS(LocalNotification, true, "BrumeEngine.iOS", "LocalNotification") \
    BRUME_CORE_CLASS(OnDemandResourcesRequest, false, "BrumeEngine.iOS", "OnDemandResourcesRequest") \
    BRUME_CORE_CLASS(RemoteNotification, true, "BrumeEngine.iOS", "RemoteNotification") \
    BRUME_CORE_CLASS(ISerializationCallbackReceiver, true, "BrumeEngine", "ISerializationCallbackReceiver") \
    BRUME_CORE_METHOD(ISerializationCallbackReceiver_OnAfterDeserialize, true, "BrumeEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize") \
    BRUME_CORE_METHOD(ISerializationCallbackReceiver_OnBeforeSerialize, true, "BrumeEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize") \
    BRUME_CORE_CLASS(Keyframe, true, "BrumeEngine", "Keyframe") \
    BRUME_CORE_CLASS(LayerMask, false, "BrumeEngine", "LayerMask") \
    BRUME_CORE_CLASS(LightmapData, false, "BrumeEngine", "LightmapData") \
    BRUME_CORE_CLASS(LOD, false, "BrumeEngine", "LOD") \
    BRUME_CORE_METHOD(LowerResBlitTexture_LowerResBlitTextureDontStripMe, true, "BrumeEngine", "LowerResBlitTexture", "LowerResBlitTextureDontStripMe") \
    BRUME_CORE_METHOD(ManagedStreamHelpers_ManagedStreamLength, true, "BrumeEngine", "ManagedStreamHelpers", "ManagedStreamLength") \
    BRUME_CORE_METHOD(ManagedStreamHelpers_ManagedStreamRead, true, "BrumeEngine", "ManagedStreamHelpers", "ManagedStreamRead") \
    BRUME_CORE_METHOD(ManagedStreamHelpers_ManagedStreamSeek, true, "BrumeEngine", "ManagedStreamHelpers", "ManagedStreamSeek") \
    BRUME_CORE_CLASS(Matrix4x4, false, "BrumeEngine", "Matrix4x4") \
    BRUME_CORE_CLASS(Mesh, true, "BrumeEngine", "Mesh") \
    BRUME_CORE_METHOD(MeshFilter_DontStripMeshFilter, true, "BrumeEngine", "MeshFilter", "DontStripMeshFilter") \
    BRUME_CORE_METHOD(MeshRenderer_DontStripMeshRenderer, true, "BrumeEngine", "MeshRenderer", "DontStripMeshRenderer") \
    BRUME_CORE_CLASS(MonoBehaviour, true, "BrumeEngine", "MonoBehaviour") \
    BRUME_CORE_METHOD(PlayerConnection_ConnectedCallbackInternal, true, "BrumeEngine.Networking.PlayerConnection", "PlayerConnection", "ConnectedCallbackInternal") \
    BRUME_CORE_METHOD(PlayerConnection_DisconnectedCallback, true, "BrumeEngine.Networking.PlayerConnection", "PlayerConnection", "DisconnectedCallback") \
    BRUME_CORE_METHOD(PlayerConnection_MessageCallbackInternal, true, "BrumeEngine.Networking.PlayerConnection", "PlayerConnection", "MessageCallbackInternal") \
    BRUME_CORE_CLASS(Object, true, "BrumeEngine", "Object") \
    BRUME_CORE_CLASS(Plane, false, "BrumeEngine", "Plane") \
    BRUME_CORE_CLASS(Playable, true, "BrumeEngine.Playables", "Playable") \
    BRUME_CORE_CLASS(PlayableAsset, true, "BrumeEngine.Playables", "PlayableAsset") \
    BRUME_CORE_METHOD(PlayableAsset_Internal_CreatePlayable, true, "BrumeEngine.Playables", "PlayableAsset", "Internal_CreatePlayable") \
    BRUME_CORE_METHOD(PlayableAsset_Internal_GetPlayableAssetDuration, true, "BrumeEngine.Playables", "PlayableAsset", "Internal_GetPlayableAssetDuration") \
    BRUME_CORE_CLASS(PlayableBehaviour, true, "BrumeEngine.Playables", "PlayableBehaviour") \
    BRUME_CORE_CLASS(PlayableGraph, false, "BrumeEngine.Playables", "PlayableGraph") \
    BRUME_CORE_CLASS(PlayableHandle, false, "BrumeEngine.Playables", "PlayableHandle") \
    BRUME_CORE_CLASS(PlayableOutput, true, "BrumeEngine.Playables", "PlayableOutput") \
    BRUME_CORE_CLASS(PlayableOutputHandle, false, "BrumeEngine.Playables", "PlayableOutputHandle") \
    BRUME_CORE_CLASS(ScriptPlayableOutput, true, "BrumeEngine.Playables", "ScriptPlayableOutput") \
    BRUME_CORE_CLASS(PreferBinarySerialization, true, "BrumeEngine", "PreferBinarySerialization") \
    BRUME_CORE_METHOD(PreloadData_PreloadDataDontStripMe, true, "BrumeEngine", "PreloadData", "PreloadDataDontStripMe") \
    BRUME_CORE_CLASS(CustomSampler, false, "BrumeEngine.Profiling", "CustomSampler") \
    BRUME_CORE_CLASS(Profiler, false, "BrumeEngine.Profiling", "Profiler") \
    BRUME_CORE_CLASS(Recorder, false, "BrumeEngine.Profiling", "Recorder") \
    BRUME_CORE_CLASS(Sampler, false, "BrumeEngine.Profiling", "Sampler") \
    BRUME_CORE_CLASS(PropertyName, false, "BrumeEngine", "PropertyName") \
    BRUME_CORE_CLASS(Quaternion, false, "BrumeEngine", "Quaternion") \
    BRUME_CORE_CLASS(Rect, false, "BrumeEngine", "Rect") \
    BRUME_CORE_CLASS(RectInt, false, "BrumeEngine", "RectInt") \
    BRUME_CORE_CLASS(RectOffset, false, "BrumeEngine", "RectOffset") \
    BRUME_CORE_METHOD(RectTransform_SendReapplyDrivenProperties, true, "BrumeEngine", "RectTransform", "SendReapplyDrivenProperties") \
    BRUME_CORE_METHOD(ReflectionProbe_CallReflectionProbeEvent, true, "BrumeEngine", "ReflectionProbe", "CallReflectionProbeEvent") \
    BRUME_CORE_METHOD(ReflectionProbe_CallSetDefaultReflection, true, "BrumeEngine", "ReflectionProbe", "CallSetDefaultReflection") \
    BRUME_CORE_CLASS(Renderer, false, "BrumeEngine", "Renderer") \
    BRUME_CORE_CLASS(AsyncGPUReadbackRequest, false, "BrumeEngine.Rendering", "AsyncGPUReadbackRequest") \
    BRUME_CORE_CLASS(CommandBuffer, false, "BrumeEngine.Rendering", "CommandBuffer") \
    BRUME_CORE_CLASS(GPUFence, false, "BrumeEngine.Rendering", "GPUFence") \
    BRUME_CORE_CLASS(GraphicsDeviceType, false, "BrumeEngine.Rendering", "GraphicsDeviceType") \
    BRUME_CORE_CLASS(PlatformKeywordSet, false, "BrumeEngine.Rendering", "PlatformKeywordSet") \
    BRUME_CORE_CLASS(ReflectionProbeBlendInfo, false, "BrumeEngine.Rendering", "ReflectionProbeBlendInfo") \
    BRUME_CORE_CLASS(ShaderKeyword, false, "BrumeEngine.Rendering", "ShaderKeyword") \
    BRUME_CORE_CLASS(ShaderKeywordSet, false, "BrumeEngine.Rendering", "ShaderKeywordSet") \
    BRUME_CORE_CLASS(SphericalHarmonicsL2, false, "BrumeEngine.Rendering", "SphericalHarmonicsL2") \
    BRUME_CORE_CLASS(RenderTexture, false, "BrumeEngine", "RenderTexture") \
    BRUME_CORE_CLASS(Resolution, false, "BrumeEngine", "Resolution") \
    BRUME_CORE_CLASS(ResourceRequest, true, "BrumeEngine", "ResourceRequest") \
    BRUME_CORE_CLASS(SceneManager, true, "BrumeEngine.SceneManagement", "SceneManager") \
    BRUME_CORE_METHOD(SceneManager_Internal_ActiveSceneChanged, true, "BrumeEngine.SceneManagement", "SceneManager", "Internal_ActiveSceneChanged") \
    BRUME_CORE_METHOD(SceneManager_Internal_SceneLoaded, true, "BrumeEngine.SceneManagement", "SceneManager", "Internal_SceneLoaded") \
    BRUME_CORE_METHOD(SceneManager_Internal_SceneUnloaded, true, "BrumeEngine.SceneManagement", "SceneManager", "Internal_SceneUnloaded") \
    BRUME_CORE_CLASS(ScriptableObject, true, "BrumeEngine", "ScriptableObject") \
    BRUME_CORE_METHOD(SendMouseEvents_DoSendMouseEvents, true, "BrumeEngine", "SendMouseEvents", "DoSendMouseEvents") \
    BRUME_CORE_METHOD(SendMouseEvents_SetMouseMoved, true, "BrumeEngine", "SendMouseEvents", "SetMouseMoved") \
    BRUME_CORE_CLASS(FormerlySerializedAsAttribute, true, "BrumeEngine.Serialization", "FormerlySerializedAsAttribute") \
    BRUME_CORE_CLASS(SerializeField, true, "BrumeEngine", "SerializeField") \
    BRUME_CORE_CLASS(SerializePrivateVariables, true, "BrumeEngine", "SerializePrivateVariables") \
    BRUME_CORE_CLASS(SetupCoroutine, true, "BrumeEngine", "SetupCoroutine") \
    BRUME_CORE_METHOD(SetupCoroutine_InvokeMember, true, "BrumeEngine", "SetupCoroutine", "InvokeMember") \
    BRUME_CORE_METHOD(SetupCoroutine_InvokeMoveNext, true, "BrumeEngine", "SetupCoroutine", "InvokeMoveNext") \
    BRUME_CORE_METHOD(StackTraceUtility_ExtractStackTrace, true, "BrumeEngine", "StackTraceUtility", "ExtractStackTrace") \
    BRUME_CORE_METHOD(StackTraceUtility_PostprocessStacktrace, true, "BrumeEngine", "StackTraceUtility", "PostprocessStacktrace") \
    BRUME_CORE_METHOD(StackTraceUtility_ExtractStringFromExceptionInternal, true, "BrumeEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal") \
    BRUME_CORE_METHOD(StackTraceUtility_SetProjectFolder, true, "BrumeEngine", "StackTraceUtility", "SetProjectFolder") \
    BRUME_CORE_CLASS(Texture, false, "BrumeEngine", "Texture") \
    BRUME_CORE_CLASS(Texture2D, false, "BrumeEngine", "Texture2D") \
    BRUME_CORE_CLASS(TrackedReference, false, "BrumeEngine", "TrackedReference") \
    BRUME_CORE_CLASS(Transform, true, "BrumeEngine", "Transform") \
    BRUME_CORE_METHOD(SpriteAtlasManager_RequestAtlas, true, "BrumeEngine.Z2I", "SpriteAtlasManager", "RequestAtlas") \
    BRUME_CORE_METHOD(SpriteAtlasManager_PostRegisteredAtlas, true, "BrumeEngine.Z2I", "SpriteAtlasManager", "PostRegisteredAtlas") \
    BRUME_CORE_METHOD(UnhandledExceptionHandler_RegisterUECatcher, true, "BrumeEngine", "UnhandledExceptionHandler", "RegisterUECatcher") \
    BRUME_CORE_CLASS(BrumeException, true, "BrumeEngine", "BrumeException") \
    BRUME_CORE_METHOD(BrumeSynchronizationContext_ExecuteTasks, true, "BrumeEngine", "BrumeSynchronizationContext", "ExecuteTasks") \
    BRUME_CORE_METHOD(BrumeSynchronizationContext_InitializeSynchronizationContext, true, "BrumeEngine", "BrumeSynchronizationContext", "InitializeSynchronizationContext") \
    BRUME_CORE_CLASS(Vector2, false, "BrumeEngine", "Vector2") \
    BRUME_CORE_CLASS(Vector2Int, false, "BrumeEngine", "Vector2Int") \
    BRUME_CORE_CLASS(Vector3, false, "BrumeEngine", "Vector3") \
    BRUME_CORE_CLASS(Vector3Int, false, "BrumeEngine", "Vector3Int") \
    BRUME_CORE_CLASS(Vector4, false, "BrumeEngine", "Vector4") \
    BRUME_CORE_CLASS(WaitForEndOfFrame, true, "BrumeEngine", "WaitForEndOfFrame") \
    BRUME_CORE_CLASS(WaitForFixedUpdate, true, "BrumeEngine", "WaitForFixedUpdate") \
    BRUME_CORE_CLASS(WaitForSeconds, true, "BrumeEngine", "WaitForSeconds") \
    BRUME_CORE_CLASS(YieldInstruction, false, "BrumeEngine", "YieldInstruction")
