#pragma once
// The player's own systems of the default player loop: time, the scripts'
// update lists and delayed calls, preloading, input, rendering, presentation
// and the end-of-frame work. Each decides from the loop's flags (world
// playing, regular display-link frame, batch mode) whether its work applies.

// Writes the player's entries of GetPlayerLoopCallbacks() and its
// before-render hook; run once by the engine start, never undone.
void RegisterPlayerLoopSystems();

// Forwarders for callers outside the loop (screen capture, camera
// rendering); each does nothing while its hook is not set.
void PlayerUpdateCanvasHooks();
void PlayerEmitCanvasGeometryHooks();
void PlayerRenderOverlayHook(int displayIndex);
void PlayerRenderImmediateGUIHook(int displayIndex);
