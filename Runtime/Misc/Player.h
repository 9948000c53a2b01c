#pragma once
// The player's entry points, in the order the application shell calls them:
// PlayerRuntimeInitCore at process start, PlayerInitEngineNoGraphics once the
// application has launched, PlayerInitEngineGraphics once a graphics device
// exists, PlayerLoadFirstScene, then at termination PlayerCleanup and, after
// the device is gone, PlayerRuntimeCleanupCore. Main thread only. A failing
// step prints its reason to the console and answers false; the shell ends the
// process then, so nothing is rolled back.
#include "Runtime/Containers/basic_string.h"

class LoadSceneOperation;

// Once per process (until PlayerRuntimeCleanupCore): records the main
// thread, sets up the memory manager and the file systems, then runs the
// registered runtime init callbacks.
void PlayerRuntimeInitCore();
// Only after PlayerRuntimeInitCore: the cleanup callbacks, then the file
// systems, the player loop and the memory manager go away.
void PlayerRuntimeCleanupCore();
bool IsPlayerRuntimeInitialized();

// `dataFolder`: the bundle's "Data" folder; `applicationFolder`: the bundle.
// The engine without graphics, the data folder as current directory, the
// player data archive when there is one, then the global managers of
// "globalgamemanagers" (a missing file, or a folder of that name, fails).
bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& applicationFolder);
// The persistent manager's names of the default resource files.
void RegisterDefaultResourcePaths(const core::string& applicationFolder);
// The engine's graphics stage, the GPU check, then the graphics managers and
// "globalgamemanagers.assets".
bool PlayerInitEngineGraphics();
// A new empty active scene, then "level0" unless an XR device's splash takes
// over. Asynchronous: the load operation (the caller owns the reference);
// synchronous: null, the scene is loaded on return.
LoadSceneOperation* PlayerLoadFirstScene(bool asynchronous);
// Build index 0 as the first scene; null (with an error) when the build has
// no scene.
LoadSceneOperation* LoadFirstSceneLevel0(bool asynchronous);
// False when a script refused the quit (pause state back to running);
// otherwise the engine is shut down, up to the job system.
bool PlayerCleanup(bool forceQuit);
// "<application path>/Data", kept once asked for.
core::string GetPlayerDataFolder();

// The blocking alerts the start-up options ask for, each shown at most once
// per process.
void WaitForNativeDebuggerIfRequested();
void WaitForManagedDebuggerIfRequested();
// Tests: both alerts may be shown again.
void ResetDebuggerAlertsForTests();
