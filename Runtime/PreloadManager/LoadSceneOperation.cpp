#include "Runtime/PreloadManager/LoadSceneOperation.h"

#include <array>
#include <iterator>

#include "PlatformDependent/iPhonePlayer/InputReset.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Containers/hash_set.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Misc/SceneObjectUnloading.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "serialize/AfterLoadQueue.h"
#include "serialize/PersistentManager.h"
#include "serialize/PersistentManagerLock.h"

MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kScriptMessage, &NonObjectTypes::Int);

namespace
{

// Hide flag 4 in the flags word: marks what a replacing load keeps.
constexpr uint32_t kKeepHideFlag = 4;

// Objects of these classes are assets even inside a scene file: they are
// integrated early and not awakened with the scene. Looked up by name once: a
// class that is not part of this build has no objects.
bool IsAssetClass(const TypeRecord* type)
{
    static const char* const kNames[] = {"Material", "Sprite", "AnimationClip", "Texture", "AudioClip", "Mesh"};
    static const auto kAssetTypes = [] {
        std::array<const TypeRecord*, std::size(kNames)> types{};
        for (size_t i = 0; i < types.size(); ++i)
            types[i] = TypeRegistry::Get()->FindByName(kNames[i]);
        return types;
    }();
    for (const TypeRecord* asset : kAssetTypes)
        if (asset != nullptr && type->IsDerivedFrom(asset))
            return true;
    return false;
}

// Instance ids of the shared-assets file's preload list (its object at local
// identifier 1), loading it when it is not loaded yet.
void CollectPreloadList(const core::string& assetPath, dynamic_array<int32_t>& out)
{
    PersistentManager& manager = *GetPersistentManager();
    int32_t id = manager.InstanceIdForPathAndLocalId(assetPath, 1);
    Object* object = Object::FindObjectByInstanceId(id, 1);
    if (object == nullptr)
    {
        LoadProgress progress;
        manager.LoadObjects(&id, 1, progress, false);
        object = Object::FindObjectByInstanceId(id, 1);
    }
    if (object == nullptr || !object->Is<PreloadData>())
        return;
    PreloadData* preload = static_cast<PreloadData*>(object);
    preload->GetAssets(out);
    // The preload entries of the asset bundles the scene needs.
    IAssetBundle* bundles = ModuleInterfaces::GetAssetBundle();
    if (!preload->m_ExplicitDataLayout && bundles != nullptr)
        bundles->LoadDependencies(preload->m_Dependencies, out, false);
}

void LoadingActivity()
{
    GetGlobalCallbacks().loadingProgress.Invoke(true);
}
}

LoadSceneOperation::LoadSceneOperation(MemLabelId label, BrumeScene* scene, const core::string& scenePath,
                                       int32_t loadMode, bool mustCompleteNextFrame)
    : LoadOperation(label), m_Scene(scene), m_ScenePath(scenePath),
      m_LoadedObjects(BRUME_NEW(AfterLoadQueue, kMemSerialization)(kMemSerialization)), m_LoadMode(loadMode),
      m_MustCompleteNextFrame(mustCompleteNextFrame)
{
    m_Scene->AddRef();
}

LoadSceneOperation::~LoadSceneOperation()
{
    m_Scene->Release();
    BRUME_DELETE(m_LoadedObjects, kMemSerialization);
}

void LoadSceneOperation::Perform()
{
    PersistentManager& manager = *GetPersistentManager();
    const core::string& assetPath = m_Scene->GetAssetPath();

    dynamic_array<int32_t> preload(kMemTempAlloc);
    if (!assetPath.empty())
        CollectPreloadList(assetPath, preload);

    const core::string error = manager.LoadErrorMessage(m_ScenePath);
    if (!error.empty())
        LOG_ERROR("%s", error.c_str());

    // The scene file's objects but its global managers (those come from the
    // settings file); assets among them are handed over early.
    dynamic_array<int64_t> localIds(kMemTempAlloc);
    dynamic_array<const TypeRecord*> classes(kMemTempAlloc);
    manager.LocalIdsAndClassesOfFile(m_ScenePath, localIds, classes);
    dynamic_array<int64_t> kept(kMemTempAlloc);
    dynamic_array<size_t> sceneObjects(kMemTempAlloc);
    for (size_t i = 0; i < localIds.size(); ++i)
    {
        if (classes[i] != nullptr && classes[i]->IsDerivedFrom(&GlobalGameManager::s_TypeRecord))
            continue;
        if (classes[i] == nullptr || !IsAssetClass(classes[i]))
            sceneObjects.push_back(kept.size());
        kept.push_back(localIds[i]);
    }

    LoadProgress progress;
    SetUpProgress(progress, float(preload.size() + kept.size()));
    manager.LoadObjects(preload.data(), int32_t(preload.size()), progress, true);
    preload.clear_dealloc();

    if (!assetPath.empty())
        manager.LoadFileObjects(assetPath, nullptr, nullptr, -1, 0, progress, 0);
    HandOverAwaitingObjects(0);

    {
        PersistentManagerLock lock(manager, PersistentManager::kLoadingLock, 0);
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ids.resize(kept.size(), 0);
        if (!kept.empty())
            manager.LoadFileObjects(m_ScenePath, kept.data(), ids.data(), int32_t(kept.size()),
                                    PersistentManager::kTransientLoad, progress, PersistentManager::kLoadingLock);
        dynamic_array<int32_t> sceneIds(kMemTempAlloc);
        for (size_t index : sceneObjects)
            if (ids[index] != 0)
                sceneIds.push_back(ids[index]);
        manager.MoveQueuedObjectsToQueue(sceneIds.data(), int32_t(sceneIds.size()), *m_LoadedObjects,
                                         PersistentManager::kLoadingLock);
        HandOverAwaitingObjects(PersistentManager::kLoadingLock);
    }

    // Files of asset bundles stay open in memory; the others are read again
    // from disk when something needs them.
    if (!manager.IsStreamFileOpen(m_ScenePath))
        manager.CloseFileByPath(m_ScenePath, false);
    if (!assetPath.empty() && !manager.IsStreamFileOpen(assetPath))
        manager.CloseFileByPath(assetPath, false);
    SetProgress(0.9f);
}

bool LoadSceneOperation::IntegrateTimeSliced(int32_t budgetMs)
{
    if (!LoadOperation::IntegrateTimeSliced(budgetMs))
        return false;
    // One more step after the loading thread finished, so that nothing handed
    // over at the very end is missed.
    if (!m_ExtraIntegrationStep && GetState() == kPerformed)
    {
        m_ExtraIntegrationStep = true;
        return false;
    }
    return true;
}

void LoadSceneOperation::ReplaceLoadedScenes()
{
    KeyboardHide();
    core::hash_set<int32_t> survivors;
    GetSceneManager().CollectDontDestroyOnLoadObjects(survivors);
    dynamic_array<int32_t> marked(kMemTempAlloc);
    for (int32_t id : survivors)
    {
        Object* object = Object::FindObjectByInstanceId(id);
        if (object == nullptr || (object->GetHideFlags() & kKeepHideFlag) != 0)
            continue;
        object->Object::SetHideFlags(object->GetHideFlags() | kKeepHideFlag);
        marked.push_back(id);
    }
    LoadingActivity();
    UnloadSceneObjects();
    for (int32_t id : marked)
        if (Object* object = Object::FindObjectByInstanceId(id))
            object->Object::SetHideFlags(object->GetHideFlags() & ~kKeepHideFlag);
}

void LoadSceneOperation::IntegrateCommon()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    m_LoadedObjects->RegisterObjects();
    scenes.FindSceneLevelManagers(*m_Scene, m_LoadedObjects);
    if (m_LoadMode != kAdditive)
        RuntimeSceneManager::InstallLevelManagers(*m_Scene);
    GetGlobalCallbacks().sceneIntegrated.Invoke(m_Scene->GetHandle(), m_LoadedObjects, m_LoadMode);
    m_LoadedObjects->CallAfterLoadAll();
    GetGlobalCallbacks().sceneLoaded.Invoke(m_Scene->GetHandle(), m_LoadedObjects, m_LoadMode);
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.BeginIntegration(m_Scene);
    LoadOperation::IntegrateMainThread();
    LoadingActivity();

    if (m_LoadMode == kAdditive)
    {
        IntegrateCommon();
        LoadingActivity();
    }
    else
    {
        ReplaceLoadedScenes();
        ResetInputState();
        IntegrateCommon();
        ResetAfterSingleSceneLoad();
        LoadingActivity();
        if (m_LoadMode == kSingle)
        {
            int32_t buildIndex = m_Scene->GetBuildIndex();
            MessageData data;
            data.type = &NonObjectTypes::Int;
            data.data = &buildIndex;
            SendMessageToAllGameObjects(kLevelWasLoaded, data);
        }
        GetGlobalCallbacks().singleSceneLoadFinished.Invoke();
        if (TimeManager* time = GetTimeManagerPtr())
            time->NotifyLevelLoaded();
        if (m_LoadMode == kFirstScene)
        {
            LoadingActivity();
            if (GameManager* physics = GameManagerTable::GetByIndex(kPhysicsManagerSlot))
                physics->AfterLoad(kAfterLoadDefault);
        }
    }
    LoadingActivity();

    scenes.EndIntegration(m_Scene, m_LoadMode);
    // Every waiting temporary render texture goes with the old scene.
    GarbageCollectTemporaryRenderTextures(0);
    RuntimeInitializeAfterSceneLoad(m_LoadMode);
    m_LoadedObjects->Clear();
    SetProgress(1.0f);
}

void LoadSceneOperation::ReportTiming(float performMs, float integrateMs, float timeSlicedMs, float totalMs)
{
    const SceneLoadTiming timing{m_Scene->GetBuildIndex(), performMs, integrateMs, timeSlicedMs, totalMs};
    GetSceneLoadTimingCallbacks().Invoke(timing, m_Scene->GetName().c_str());
}
