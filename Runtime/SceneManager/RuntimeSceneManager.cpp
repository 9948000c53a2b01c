#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <strings.h>

#include "Modules/AI/NavMeshSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/hash_set.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/UnloadSceneOperation.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Transform/Transform.h"
#include "serialize/PersistentManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LazyStatic.h"
#include "Runtime/Utilities/StringUtility.h"
#include "serialize/AfterLoadQueue.h"

namespace
{
void Release(BrumeScene* scene)
{
    if (scene != nullptr)
        scene->Release();
}

bool EraseFirst(dynamic_array<BrumeScene*>& list, BrumeScene* scene)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == scene)
        {
            list.erase(list.begin() + i);
            return true;
        }
    return false;
}

// The scripting side hears of scenes through its script manager; without
// one nobody listens.
bool ScriptsListen()
{
    return GameManagerTable::Has(kScriptingManagerSlot);
}

void NotifySceneUnloaded(int handle)
{
    if (ScriptsListen())
        CoreScriptingClasses_Internal_SceneUnloaded(nullptr, handle);
}

void NotifyActiveSceneChanged(int previous, int next)
{
    if (ScriptsListen())
        CoreScriptingClasses_Internal_ActiveSceneChanged(nullptr, previous, next);
}

void CollectHierarchy(Transform& transform, core::hash_set<int32_t>& out)
{
    if (GameObject* go = transform.GetGameObjectPtr())
    {
        out.insert(go->GetInstanceID());
        for (size_t i = 0, n = go->GetComponentCount(); i < n; ++i)
            out.insert(go->GetComponentAtIndex(i)->GetInstanceID());
    }
    for (size_t i = 0, n = transform.GetChildrenCount(); i < n; ++i)
        CollectHierarchy(transform.GetChild(i), out);
}
} // namespace

RuntimeSceneManager::RuntimeSceneManager() : m_DontDestroyOnLoadScene("DontDestroyOnLoad")
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.unloadingUnusedAssets.Register(&MarkLevelManagers, this);
    callbacks.sceneUnloaded.Register(&NotifySceneUnloaded);
    callbacks.activeSceneChanged.Register(&NotifyActiveSceneChanged);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.unloadingUnusedAssets.Unregister(&MarkLevelManagers, this);
    callbacks.sceneUnloaded.Unregister(&NotifySceneUnloaded);
    callbacks.activeSceneChanged.Unregister(&NotifyActiveSceneChanged);
    for (BrumeScene* scene : m_PendingLoads)
        Release(scene);
    for (BrumeScene* scene : m_Scenes)
        Release(scene);
}

BrumeScene* RuntimeSceneManager::CreateEmptyScene()
{
    BrumeScene* scene = AddNewScene(core::string(), core::string(), nullptr, -1);
    FindSceneLevelManagers(*scene, nullptr);
    scene->SetLoadingState(BrumeScene::kLoaded);
    return scene;
}

BrumeScene* RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    BrumeScene* scene = CreateEmptyScene();
    SetActiveScene(scene);
    return scene;
}

BrumeScene* RuntimeSceneManager::AddNewScene(const core::string& path, const core::string& assetPath,
                                             const uint8_t guid[16], int32_t buildIndex)
{
    BrumeScene* scene = BRUME_NEW(BrumeScene, kMemSceneManager)(kMemSceneManager, path, assetPath, guid, buildIndex);
    m_Scenes.push_back(scene);
    return scene;
}

void RuntimeSceneManager::AddPendingLoad(BrumeScene* scene)
{
    scene->AddRef();
    m_PendingLoads.push_back(scene);
}

BrumeScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle)
{
    for (BrumeScene* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    return handle == m_DontDestroyOnLoadScene.GetHandle() ? &m_DontDestroyOnLoadScene : nullptr;
}

BrumeScene* RuntimeSceneManager::GetSceneByPath(const char* path) const
{
    for (BrumeScene* scene : m_Scenes)
        if (scene->GetPath() == path)
            return scene;
    return nullptr;
}

BrumeScene* RuntimeSceneManager::GetSceneByName(const char* name) const
{
    // A name with a '/' is a path: matched against the whole path, case
    // ignored, with or without its extension.
    const bool isPath = std::strchr(name, '/') != nullptr;
    const size_t length = std::strlen(name);
    for (BrumeScene* scene : m_Scenes)
    {
        if (!isPath)
        {
            if (scene->GetName().size() == length && strcasecmp(scene->GetName().c_str(), name) == 0)
                return scene;
            continue;
        }
        const core::string& path = scene->GetPath();
        const char* dot = std::strrchr(path.c_str(), '.');
        const size_t withoutExtension = dot != nullptr ? static_cast<size_t>(dot - path.c_str()) : path.size();
        if ((path.size() == length || withoutExtension == length) && strncasecmp(path.c_str(), name, length) == 0)
            return scene;
    }
    return nullptr;
}

BrumeScene* RuntimeSceneManager::GetSceneByBuildIndex(int32_t buildIndex) const
{
    for (BrumeScene* scene : m_Scenes)
        if (scene->GetBuildIndex() == buildIndex)
            return scene;
    return nullptr;
}

void RuntimeSceneManager::GetLoadedScenes(dynamic_array<BrumeScene*>& out) const
{
    for (BrumeScene* scene : m_Scenes)
        if (scene->GetLoadingState() != BrumeScene::kNotLoaded)
            out.push_back(scene);
}

bool RuntimeSceneManager::IsInScenes(const BrumeScene* scene) const
{
    for (BrumeScene* s : m_Scenes)
        if (s == scene)
            return true;
    return false;
}

bool RuntimeSceneManager::SetActiveScene(BrumeScene* scene)
{
    if (scene == nullptr || !scene->IsLoaded() || scene == m_ActiveScene)
        return false;
    BrumeScene* previous = m_ActiveScene;
    m_ActiveScene = scene;
    InstallLevelManagers(*scene);
    GetGlobalCallbacks().activeSceneChanged.Invoke(previous != nullptr ? previous->GetHandle() : 0, scene->GetHandle());
    return true;
}

const TypeRecord* RuntimeSceneManager::GetLevelManagerType(int index)
{
    static const TypeRecord* const kTypes[BrumeScene::kLevelManagerCount] = {
        &OcclusionCullingSettings::s_TypeRecord, &RenderSettings::s_TypeRecord, &LightmapSettings::s_TypeRecord,
        &NavMeshSettings::s_TypeRecord};
    return kTypes[index];
}

void RuntimeSceneManager::FindSceneLevelManagers(BrumeScene& scene, const AfterLoadQueue* loadedObjects)
{
    for (int i = 0; i < BrumeScene::kLevelManagerCount; ++i)
    {
        const TypeRecord* type = GetLevelManagerType(i);
        Object* found = nullptr;
        if (loadedObjects != nullptr)
            for (const AfterLoadQueueItem& item : loadedObjects->GetBucket(0))
            {
                if (item.object == nullptr || !type->ContainsRuntimeIndex(item.type->runtimeTypeIndex))
                    continue;
                if (found == nullptr)
                    found = item.object;
                else
                    LOG_ERROR("Multiple managers are loaded of type: %s", type->className);
            }
        if (found == nullptr)
        {
            found = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
            found->ResetToDefaults();
            found->AfterLoad(kAfterLoadDefault);
        }
        scene.SetLevelGameManager(i, found->GetInstanceID());
    }
}

void RuntimeSceneManager::InstallLevelManagers(const BrumeScene& scene)
{
    for (int i = 0; i < BrumeScene::kLevelManagerCount; ++i)
        if (Object* manager = PPtr<Object>::Resolve(scene.GetLevelGameManager(i)))
            if (manager->Is<GameManager>())
                GameManagerTable::Set(BrumeScene::kFirstLevelManagerSlot + i, static_cast<GameManager*>(manager));
}

GameManager* RuntimeSceneManager::GetSceneLevelGameManager(const BrumeScene& scene, int32_t slot)
{
    const int32_t index = slot - BrumeScene::kFirstLevelManagerSlot;
    if (index < 0 || index >= BrumeScene::kLevelManagerCount)
        return nullptr;
    Object* manager = PPtr<Object>::Resolve(scene.GetLevelGameManager(index));
    return manager != nullptr && manager->Is<GameManager>() ? static_cast<GameManager*>(manager) : nullptr;
}

void RuntimeSceneManager::BeginIntegration(BrumeScene* scene)
{
    m_IntegratingScenes.push_back(scene);
}

void RuntimeSceneManager::EndIntegration(BrumeScene* scene, int32_t loadMode)
{
    if (m_IntegratingScenes.empty())
        return;
    BrumeScene* top = m_IntegratingScenes.back();
    top->SetLoadingState(BrumeScene::kLoaded);
    // The pending list's reference may be the last but the caller's: the
    // handle is read first.
    const int32_t handle = top->GetHandle();
    if (EraseFirst(m_PendingLoads, scene))
        scene->Release();
    m_IntegratingScenes.pop_back();
    if (m_ActiveScene == nullptr)
        SetActiveScene(top);
    if (ScriptsListen())
        CoreScriptingClasses_Internal_SceneLoaded(nullptr, handle, loadMode);
}

void RuntimeSceneManager::MarkLevelManagers(void* manager, GenericSlowGarbageCollector& collector)
{
    for (BrumeScene* scene : static_cast<RuntimeSceneManager*>(manager)->m_Scenes)
        for (int i = 0; i < BrumeScene::kLevelManagerCount; ++i)
            if (int32_t id = scene->GetLevelGameManager(i))
                MarkInstanceID(id, collector);
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneByNameOrIndex(const char* name, int32_t buildIndex, bool additive,
                                                                bool mustCompleteNextFrame)
{
    const BuildSettings* settings = GetBuildSettings();
    const int32_t sceneCount = settings != nullptr ? int32_t(settings->scenes.size()) : 0;
    const int32_t requestedIndex = buildIndex;
    if (name == nullptr)
        name = "";
    // A scene of a loaded asset bundle first: it counts when both of its
    // files are open in the persistent manager.
    IAssetBundle* bundles = ModuleInterfaces::GetAssetBundle();
    PersistentManager* persistent = GetPersistentManager();
    if (buildIndex == -1 && bundles != nullptr && persistent != nullptr)
    {
        core::string scenePath, sceneFile, assetsFile;
        if (bundles->ResolveStreamedScene(core::string(name), scenePath, sceneFile, assetsFile) &&
            persistent->IsFileOpen(sceneFile) && persistent->IsFileOpen(assetsFile))
            return LoadSceneAsync(scenePath, sceneFile, assetsFile, nullptr, -1,
                                  additive ? LoadSceneOperation::kAdditive : LoadSceneOperation::kSingle, mustCompleteNextFrame);
    }
    int32_t index = buildIndex == -1 ? (settings != nullptr ? settings->FindSceneBuildIndex(name) : -1) : buildIndex;
    if (index >= 0 && index < sceneCount && size_t(index) < settings->levelNames.size())
    {
        const core::string assets = FormatString("sharedassets%d.assets", index);
        LoadSceneOperation* operation =
            LoadSceneAsync(settings->scenes[index], settings->levelNames[index], assets, nullptr, index,
                           additive ? LoadSceneOperation::kAdditive : LoadSceneOperation::kSingle, mustCompleteNextFrame);
        return operation;
    }
    if (requestedIndex >= 0)
        LOG_ERROR("Scene with build index: %d couldn't be loaded because it has not been added to the build "
                  "settings.\nTo add a scene to the build settings use the menu File->Build Settings...",
                  requestedIndex);
    else if (name[0] != '\0')
        LOG_ERROR("Scene '%s' couldn't be loaded because it has not been added to the build settings or the "
                  "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build "
                  "Settings...",
                  name);
    else
        LOG_ERROR("Cannot load scene: Invalid scene name (empty string) and invalid build index %d", requestedIndex);
    return nullptr;
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const core::string& scenePath, const core::string& sceneFile,
                                                        const core::string& assetsFile, const uint8_t guid[16],
                                                        int32_t buildIndex, int32_t loadMode,
                                                        bool mustCompleteNextFrame, BrumeScene** sceneOut)
{
    BrumeScene* scene = AddNewScene(scenePath, assetsFile, guid, buildIndex);
    LoadSceneOperation* operation = BRUME_NEW(LoadSceneOperation, kMemSceneManager)(
        kMemSceneManager, scene, sceneFile, loadMode, mustCompleteNextFrame);
    scene->SetLoadingState(BrumeScene::kLoading);
    AddPendingLoad(scene);
    GetPreloadManager().AddToQueue(operation);
    if (loadMode == LoadSceneOperation::kSingle)
        CreateUnloadUnusedAssetsOperation(true, false)->Release();
    if (sceneOut != nullptr)
        *sceneOut = scene;
    return operation;
}

BrumeScene* RuntimeSceneManager::LoadScene(const core::string& scenePath, const core::string& sceneFile,
                                           const core::string& assetsFile, const uint8_t guid[16], int32_t buildIndex,
                                           int32_t loadMode)
{
    BrumeScene* scene = nullptr;
    LoadSceneOperation* operation =
        LoadSceneAsync(scenePath, sceneFile, assetsFile, guid, buildIndex, loadMode, false, &scene);
    GetPreloadManager().CompleteAll();
    operation->Release();
    return scene;
}

UnloadSceneOperation* RuntimeSceneManager::UnloadSceneAsync(BrumeScene* scene)
{
    if (!CanUnloadScene(scene))
        return nullptr;
    UnloadSceneOperation* operation =
        BRUME_NEW(UnloadSceneOperation, kMemSceneManager)(kMemSceneManager, scene->GetHandle());
    scene->SetLoadingState(BrumeScene::kUnloading);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

bool RuntimeSceneManager::CanUnloadScene(BrumeScene* scene)
{
    if (scene == nullptr || !IsInScenes(scene))
        return false;
    switch (scene->GetLoadingState())
    {
        case BrumeScene::kNotLoaded:
            return true;
        case BrumeScene::kLoading:
        case BrumeScene::kUnloading:
            return false;
        case BrumeScene::kLoaded:
            break;
    }
    for (BrumeScene* other : m_Scenes)
        if (other != scene && other->IsLoaded())
            return true;
    LOG_WARNING("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                scene->GetPath().c_str(), scene->GetBuildIndex());
    return false;
}

bool RuntimeSceneManager::UnloadScene(BrumeScene* scene)
{
    if (!CanUnloadScene(scene))
        return false;
    scene->SetLoadingState(BrumeScene::kUnloading);
    UnloadSceneSteps(scene);
    RemoveScene(scene);
    return true;
}

void RuntimeSceneManager::UnloadSceneSteps(BrumeScene* scene)
{
    if (scene == m_ActiveScene)
        for (BrumeScene* other : m_Scenes)
            if (other != scene && other->IsLoaded())
            {
                SetActiveScene(other);
                break;
            }

    // A root whose destruction is refused (mid-activation) or that has no
    // game object would stay first forever: it is unlinked and left alive.
    while (Transform* root = scene->GetFirstRoot())
    {
        if (GameObject* go = root->GetGameObjectPtr())
            DestroyObjectImmediate(go);
        if (scene->GetFirstRoot() == root)
            RemoveRoot(*root);
    }

    GetGlobalCallbacks().sceneUnloaded.Invoke(scene->GetHandle());
    DestroyLevelManagers(*scene);
    scene->SetLoadingState(BrumeScene::kNotLoaded);
}

void RuntimeSceneManager::DestroyLevelManagers(BrumeScene& scene)
{
    for (int i = 0; i < BrumeScene::kLevelManagerCount; ++i)
    {
        if (int32_t id = scene.GetLevelGameManager(i))
            if (Object* manager = PPtr<Object>::Resolve(id))
                DestroyObjectImmediate(manager);
        scene.SetLevelGameManager(i, 0);
    }
}

bool RuntimeSceneManager::RemoveScene(BrumeScene* scene)
{
    if (!EraseFirst(m_Scenes, scene))
        return false;
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    scene->Release();
    return true;
}

void RuntimeSceneManager::UnloadAllScenes()
{
    for (BrumeScene* scene : m_Scenes)
        if (scene->IsLoaded() || scene->GetLoadingState() == BrumeScene::kUnloading)
            GetGlobalCallbacks().sceneUnloaded.Invoke(scene->GetHandle());

    dynamic_array<BrumeScene*> kept;
    for (BrumeScene* scene : m_Scenes)
    {
        if (scene->GetLoadingState() == BrumeScene::kLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->IsLoaded() || scene->GetLoadingState() == BrumeScene::kUnloading)
        {
            DestroyLevelManagers(*scene);
            scene->UnlinkAllRoots();
        }
        scene->Release();
    }
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::UnloadPendingScenes()
{
    dynamic_array<BrumeScene*> pending;
    pending.swap(m_PendingLoads);
    for (BrumeScene* scene : pending)
    {
        // The list's reference goes last so the record outlives the steps.
        UnloadSceneSteps(scene);
        RemoveScene(scene);
        scene->Release();
    }
}

void RuntimeSceneManager::AddRoot(BrumeScene& scene, Transform& transform)
{
    if (!transform.GetSceneRootNode().IsInList())
        scene.LinkRoot(transform);
    if (GameObject* go = transform.GetGameObjectPtr())
        GetGlobalCallbacks().rootAddedToScene.Invoke(*go);
}

void RuntimeSceneManager::RemoveRoot(Transform& transform)
{
    BrumeScene::UnlinkRoot(transform);
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object* object)
{
    GameObject* go = nullptr;
    if (object != nullptr && object->Is<GameObject>())
        go = static_cast<GameObject*>(object);
    else if (object != nullptr && object->Is<Brume::Component>())
        go = static_cast<Brume::Component*>(object)->GetGameObjectPtr();
    if (go == nullptr)
        return false;
    Transform* transform = go->QueryTransform();
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        LOG_WARNING("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    RemoveRoot(*transform);
    AddRoot(m_DontDestroyOnLoadScene, *transform);
    return true;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(core::hash_set<int32_t>& out) const
{
    for (size_t i = 0, n = m_DontDestroyOnLoadScene.GetRootCount(); i < n; ++i)
        CollectHierarchy(*m_DontDestroyOnLoadScene.GetRoot(i), out);
}

void RuntimeSceneManager::MergeScenes(BrumeScene* source, BrumeScene* destination)
{
    if (source == nullptr || destination == nullptr || source == destination)
        return;
    source->MoveRootsTo(*destination);
    GetGlobalCallbacks().scenesMerged.Invoke(source->GetHandle(), destination->GetHandle());
    UnloadScene(source);
}

namespace
{
LazyStatic<RuntimeSceneManager> g_SceneManager(kMemSceneManager, "Managers", "RuntimeSceneManager");
}

RuntimeSceneManager& GetSceneManager()
{
    return g_SceneManager.Get();
}

FixedCallbackList<const SceneLoadTiming&, const char*>& GetSceneLoadTimingCallbacks()
{
    static FixedCallbackList<const SceneLoadTiming&, const char*> callbacks;
    return callbacks;
}
