#pragma once
// The engine's start in two stages, InitializeEngine (everything that needs
// no graphics device) and InitializeEngineGraphics (what needs one), and its
// shutdown. Each stage creates what later steps use; shutdown destroys
// objects before the services they need.
#include "Runtime/Misc/SceneObjectUnloading.h"

// Always true. Tools and tests that start the engine without the player get
// the persistent manager here (the player makes it first).
bool InitializeEngine();
// Always true; a second call before CleanupEngineGraphics does nothing.
bool InitializeEngineGraphics();
void CleanupEngine();
bool CleanupEngineGraphics();
// Every object goes: scene roots, then everything but the managers, then the
// managers from slot 26 down, then what is left.
void DestroyAllObjectsAtShutdown();
// The services that outlive CleanupEngine until the player's own cleanup:
// persistent manager, asynchronous read manager, job system and background
// worker.
void CleanupEngineServices();
