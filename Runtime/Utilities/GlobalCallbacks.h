#pragma once

// The process-wide record of engine event lists. A module registers into the
// list of an event it wants to hear about; the code that raises the event
// invokes the list. The record is constant-initialised, so static
// initialisers of any unit may register before main.

#include <cstdint>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/FixedCallbackList.h"

class Camera;
class GameObject;
class GenericSlowGarbageCollector;
class MonoScriptCache;
struct CameraRenderInfo;
struct CullingParameters;
struct CullResults;
struct RenderNode;

constexpr int kRendererTypeCount = 13;

struct GlobalCallbacks
{
    // Scenes and loading. Scenes are passed by handle; the load data of a
    // scene load is the operation's list of loaded objects.
    FixedCallbackList<> singleSceneLoadFinished;
    FixedCallbackList<> timeReset;
    FixedCallbackList<int> sceneUnloaded;
    FixedCallbackList<> sceneObjectsUnloaded;
    FixedCallbackList<> loadingThreadTick;
    FixedCallbackList<int, const void*, int> sceneIntegrated;
    FixedCallbackList<int, const void*, int> sceneLoaded;
    FixedCallbackList<GameObject&> rootAddedToScene;
    FixedCallbackList<int> splashScreenStateChanged;
    FixedCallbackList<GenericSlowGarbageCollector&> unloadingUnusedAssets;
    FixedCallbackList<MonoScriptCache&> scriptCacheEntryCreated;
    FixedCallbackList<> sceneLoadOperationFinished;

    // Start-up and shutdown steps.
    FixedCallbackList<> playerInitNoGraphics;
    FixedCallbackList<> beforeGraphicsDeviceCreate;
    FixedCallbackList<> engineGraphicsInitialized;
    FixedCallbackList<> playerInitGraphics;
    FixedCallbackList<> graphicsCapsInitialized;
    FixedCallbackList<> cleanupBegin;
    FixedCallbackList<> cleanupAfterSceneObjects;
    FixedCallbackList<> cleanupAfterManagers;
    FixedCallbackList<> scriptingManagerLoaded;
    FixedCallbackList<> audioConfigurationChanged;
    // (state, session id, accumulated session time in milliseconds)
    FixedCallbackList<int, uint64_t, uint64_t> playerSessionStateChanged;
    FixedCallbackList<bool> playerSuspendChanged;
    FixedCallbackList<> lowMemory;
    FixedCallbackList<> engineShutdown;
    // The first scene's load: the first list clears what the second prepares.
    FixedCallbackList<> prepareFirstSceneLoad;
    FixedCallbackList<> beforeFirstSceneLoad;

    // Cameras and culling.
    FixedCallbackList<Camera&> cameraPreRender;
    FixedCallbackList<Camera&> cameraBeginRender;
    FixedCallbackList<const CullingParameters&, CullResults&> cullingFinished;
    // One list per renderer type: (visible nodes, node count, camera description).
    FixedCallbackList<const RenderNode*, int, const CameraRenderInfo&> rendererTypeVisible[kRendererTypeCount];

    // (entry, log type, whether the logging thread is the main thread)
    FixedCallbackList<const LogEntry&, LogType, bool> logMessage;

    // (previous scene, new scene) and (source scene, destination scene)
    FixedCallbackList<int, int> activeSceneChanged;
    FixedCallbackList<int, int> scenesMerged;
    // (light culling parameters, culling result, extra-light list, counter
    // for this light type, light type); callbacks append lights.
    FixedCallbackList<const void*, CullResults&, void*, int&, int> customCulling;
    FixedCallbackList<> lightProbesChanged;
    FixedCallbackList<bool> loadingProgress;
    FixedCallbackList<int> graphicsDeviceEvent;
};

GlobalCallbacks& GetGlobalCallbacks();
