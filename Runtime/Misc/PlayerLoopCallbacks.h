#pragma once
// The process-wide record through which modules plug into the player loop:
// the scripting class of each default system, the native function of each
// (null until its module registers; the loop reads the entry at call time,
// so a change between frames takes effect from the next frame) and the frame
// hooks player systems call when set. Zero at start; main thread only.
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Scripting/ScriptingTypes.h"

typedef void (*PlayerLoopFunction)();
typedef void (*PlayerLoopDisplayHook)(int displayIndex);

struct PlayerLoopCallbacks
{
    ScriptingClassPtr systemTypes[kPlayerLoopSystemCount];
    PlayerLoopFunction systems[kPlayerLoopSystemCount];

    PlayerLoopFunction canvasUpdateHooks[2];
    PlayerLoopFunction canvasGeometryHooks[2];
    PlayerLoopDisplayHook overlayRenderHook;
    PlayerLoopDisplayHook immediateGUIRenderHook;
    PlayerLoopFunction xrFrameStartedHook;
    PlayerLoopFunction xrFrameCompleteHook;
    PlayerLoopFunction xrPostPresentHook;
    PlayerLoopFunction newInputFrameStartedHook;
    PlayerLoopFunction beforeRenderHook;
    PlayerLoopFunction cachedDataCleanupHook;
};

PlayerLoopCallbacks& GetPlayerLoopCallbacks();
