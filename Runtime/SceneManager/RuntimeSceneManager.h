#pragma once
// The scenes the player knows, the active scene, the stack of scenes being
// integrated and the "DontDestroyOnLoad" scene. Main thread only.
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/SceneManager/BrumeScene.h"
#include "Runtime/Utilities/FixedCallbackList.h"

class AfterLoadQueue;
class GameManager;
class GenericSlowGarbageCollector;
class LoadSceneOperation;
class Object;
class Transform;
class UnloadSceneOperation;
struct TypeRecord;

// What a scene load took, for performance reporting.
struct SceneLoadTiming
{
    int32_t buildIndex;
    float performMs;
    float mainThreadMs;
    float timeSlicedMs;
    float totalMs;
};

class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // In m_Scenes first, then the "DontDestroyOnLoad" scene; else null.
    virtual BrumeScene* GetSceneByHandle(int32_t handle);
    // Moves the source's roots to the end of the destination's list, then
    // unloads the source. A scene merged into itself is left as it is.
    virtual void MergeScenes(BrumeScene* source, BrumeScene* destination);

    // A build scene by name (build index -1) or by build index; null, with
    // the reason logged, when it is not in the build. Mode 1 when additive,
    // else 0. The caller owns the returned reference.
    LoadSceneOperation* LoadSceneByNameOrIndex(const char* name, int32_t buildIndex, bool additive,
                                               bool mustCompleteNextFrame);
    // A new scene, not loaded, with its queued load operation (the caller
    // owns that reference). A single-mode load queues an unused-asset unload
    // behind it.
    LoadSceneOperation* LoadSceneAsync(const core::string& scenePath, const core::string& sceneFile,
                                       const core::string& assetsFile, const uint8_t guid[16], int32_t buildIndex,
                                       int32_t loadMode, bool mustCompleteNextFrame, BrumeScene** sceneOut = nullptr);
    // The same, completed before it returns.
    BrumeScene* LoadScene(const core::string& scenePath, const core::string& sceneFile,
                          const core::string& assetsFile, const uint8_t guid[16], int32_t buildIndex, int32_t loadMode);
    // Null when the scene cannot be unloaded; the caller owns the reference.
    UnloadSceneOperation* UnloadSceneAsync(BrumeScene* scene);

    // Empty path, name and asset path, build index -1, loaded.
    BrumeScene* CreateEmptyScene();
    BrumeScene* CreateAndActivateEmptyScene();
    // Adds a new, not loaded scene to the list (one reference held by the
    // list); the load operation takes it from there.
    BrumeScene* AddNewScene(const core::string& path, const core::string& assetPath, const uint8_t guid[16],
                            int32_t buildIndex);
    // The pending list holds one reference until EndIntegration.
    void AddPendingLoad(BrumeScene* scene);

    bool CanUnloadScene(BrumeScene* scene);
    // The synchronous unload; false when refused.
    bool UnloadScene(BrumeScene* scene);
    void UnloadSceneSteps(BrumeScene* scene);
    // False when the scene is not in the list.
    bool RemoveScene(BrumeScene* scene);
    void UnloadAllScenes();
    void UnloadPendingScenes();

    BrumeScene* GetSceneByPath(const char* path) const;
    BrumeScene* GetSceneByName(const char* name) const;
    BrumeScene* GetSceneByBuildIndex(int32_t buildIndex) const;
    void GetLoadedScenes(dynamic_array<BrumeScene*>& out) const;
    size_t GetSceneCount() const { return m_Scenes.size(); }
    BrumeScene* GetSceneAt(size_t i) const { return m_Scenes[i]; }
    size_t GetPendingLoadCount() const { return m_PendingLoads.size(); }
    static size_t GetRootCount(const BrumeScene& scene) { return scene.GetRootCount(); }

    // The active scene, else the scene being integrated, else null.
    BrumeScene* GetSceneForNewRoots() const { return m_ActiveScene != nullptr ? m_ActiveScene : GetIntegratingScene(); }
    // The top of the stack of scenes being integrated, or null.
    BrumeScene* GetIntegratingScene() const { return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back(); }
    BrumeScene* GetActiveSceneRaw() const { return m_ActiveScene; }
    // Only a loaded scene that is not active yet; true when it changed.
    bool SetActiveScene(BrumeScene* scene);
    void BeginIntegration(BrumeScene* scene);
    // Loaded, off the pending list and the stack, active when none is; the
    // scripts are told.
    void EndIntegration(BrumeScene* scene, int32_t loadMode);

    // The classes of the four level managers, in slot order (23 to 26).
    static const TypeRecord* GetLevelManagerType(int index);
    // Takes each level manager from awake group 0 of the loaded objects (a
    // second one of a class is reported and not used) and makes a default
    // one for a class without. Null objects: four new defaults.
    void FindSceneLevelManagers(BrumeScene& scene, const AfterLoadQueue* loadedObjects);
    // Puts the scene's level managers in table slots 23 to 26; an id that
    // resolves to nothing leaves its slot as it was.
    static void InstallLevelManagers(const BrumeScene& scene);
    // The scene's manager for a slot from 23 to 26 (loaded when needed), or null.
    static GameManager* GetSceneLevelGameManager(const BrumeScene& scene, int32_t slot);

    void AddRoot(BrumeScene& scene, Transform& transform);
    static void RemoveRoot(Transform& transform);
    bool DontDestroyOnLoad(Object* object);
    BrumeScene& GetDontDestroyOnLoadScene() { return m_DontDestroyOnLoadScene; }
    // Instance ids of every object under the "DontDestroyOnLoad" roots.
    void CollectDontDestroyOnLoadObjects(core::hash_set<int32_t>& out) const;

private:
    // Unused-asset collection: the level managers of every scene stay.
    static void MarkLevelManagers(void* manager, GenericSlowGarbageCollector& collector);
    void DestroyLevelManagers(BrumeScene& scene);
    bool IsInScenes(const BrumeScene* scene) const;

    dynamic_array<BrumeScene*> m_Scenes;
    dynamic_array<BrumeScene*> m_PendingLoads;
    BrumeScene* m_ActiveScene = nullptr;
    dynamic_array<BrumeScene*> m_IntegratingScenes;
    BrumeScene m_DontDestroyOnLoadScene;
};

// Made by the runtime's start-up pass (or on first use), destroyed by its
// clean-up pass.
RuntimeSceneManager& GetSceneManager();
// Told of every completed scene load: (timing, scene name).
FixedCallbackList<const SceneLoadTiming&, const char*>& GetSceneLoadTimingCallbacks();
