#include "Runtime/Misc/EngineInitialization.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerSystems.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/TypeExecutionOrderTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/GlobalCallbackLists.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogMessageOnce.h"
#include "serialize/ClassIdRemap.h"
#include "serialize/PersistentManager.h"

namespace
{
bool g_EngineGraphicsInitialized = false;
// The platform's screen manager while the engine runs.
ScreenManagerIPhone* g_ScreenManager = nullptr;

// Hide flag 4 in the flags word: kept through a scene load, and destroyed
// only in the later shutdown passes.
constexpr uint32_t kKeepBit = 1u << 15;

// The engine's classes register from static initialisers of their units;
// naming their records here links every unit into the player.
const TypeRecord* const kEngineClasses[] = {
    &PlayerSettings::s_TypeRecord,      &InputManager::s_TypeRecord,    &TagManager::s_TypeRecord,
    &MonoManager::s_TypeRecord,         &GraphicsSettings::s_TypeRecord, &TimeManager::s_TypeRecord,
    &DelayedCallManager::s_TypeRecord,  &BuildSettings::s_TypeRecord,   &QualitySettings::s_TypeRecord,
    &ResourceManager::s_TypeRecord,     &RuntimeInitializeOnLoadManager::s_TypeRecord,
    &PreloadData::s_TypeRecord,         &GameObject::s_TypeRecord,      &Transform::s_TypeRecord,
    &CGProgram::s_TypeRecord,
};

void WarmupPreloadedShaderVariants()
{
    if (GraphicsSettings* settings = GetGraphicsSettings())
        settings->WarmUpPreloadedShaders();
}

// The renderer scene's entries go before the first scene loads.
void ClearRendererScene()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RemoveAll();
}

GameObject* FindGameObject(int32_t id)
{
    Object* object = Object::FindObjectByInstanceId(id);
    return object != nullptr && object->Is<GameObject>() ? static_cast<GameObject*>(object) : nullptr;
}

bool IsRootGameObject(GameObject& go)
{
    Transform* transform = go.QueryTransform();
    return transform == nullptr || transform->GetParent() == nullptr;
}

// Deletes the still-registered objects among `ids` that `keep` does not
// hold on to; the persistent manager is not told.
template<class Keep>
void DeleteCollected(const dynamic_array<int32_t>& ids, Keep keep)
{
    for (int32_t id : ids)
        if (Object* object = Object::FindObjectByInstanceId(id))
            if (!keep(*object))
                Object::DeleteFromRegistry(object);
}

// Script components that the update managers do not hold (scriptable objects,
// behaviours never enabled) hear of their disabling before everything goes,
// in script execution order.
void NotifyBehavioursOutsideManagers(dynamic_array<int32_t>& ids)
{
    ids.clear();
    Object::FindAllObjectIdsOfType(TypeOf<MonoBehaviour>(), ids);
    std::stable_sort(ids.begin(), ids.end(), &TypeExecutionOrderTable::CompareByExecutionOrder);
    for (int32_t id : ids)
    {
        Object* object = Object::FindObjectByInstanceId(id);
        if (object == nullptr || !object->Is<MonoBehaviour>())
            continue;
        MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
        if (behaviour.IsAddedToManager())
            continue;
        if (ScriptingMethodPtr onDisable = behaviour.GetMethod(kSlotOnDisable))
            behaviour.InvokeMethod(onDisable);
        // The first call may have destroyed it.
        object = Object::FindObjectByInstanceId(id);
        if (object == &behaviour)
            if (ScriptingMethodPtr internal = behaviour.GetMethod(kSlotOnDisableInternal))
                behaviour.InvokeMethod(internal);
    }
}

void CollectAllObjects(dynamic_array<int32_t>& ids)
{
    ids.clear();
    Object::FindAllObjectIdsOfType(&Object::s_TypeRecord, ids);
}

void CollectSceneGameObjects(dynamic_array<int32_t>& out)
{
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllObjectsOfType(TypeOf<GameObject>(), all);
    for (Object* object : all)
        if ((object->GetFlagsWord() & (kKeepBit | Object::kPersistentBit)) == 0)
            out.push_back(object->GetInstanceID());
}
} // namespace

bool InitializeEngine()
{
    RecordMainThreadAtStartup();
    if (!JobSystem::Exists())
        JobSystem::CreateDefault();
    StartBatchDeleteThread();

    TypeRegistry* types = TypeRegistry::Get();
    for (const TypeRecord* type : kEngineClasses)
        BRUME_ASSERT(type != nullptr);
    types->InitializeAllTypes();
    if (GetPersistentManager() == nullptr)
        CreatePersistentManager();
    BuildClassIdRemap();
    AsyncReadManager::Create();
    MessageHandlerRegistry::Initialize(&Object::s_TypeRecord);
    GameManagerTable::FillExpectedTypes();

    GlobalCallbackLists& modules = GlobalCallbackLists::Get();
    RunModuleStartupOnce(modules);
    modules.moduleInitialize.Invoke(nullptr);

    if (g_ScreenManager == nullptr)
    {
        g_ScreenManager = BRUME_NEW(ScreenManagerIPhone, kMemManager)();
        SetScreenManager(g_ScreenManager);
    }
    types->CallInitializeClass();
    RegisterPlayerLoopSystems();
    return true;
}

bool InitializeEngineGraphics()
{
    if (g_EngineGraphicsInitialized)
        return true;
    ConsolePrintf("Initialize engine version: %s\n", kEngineVersionText);

    TypeRegistry::Get()->CallPostInitializeClass();
    MessageHandlerRegistry::BuildSupportedMessageBits();
    VertexLayoutCache::InitializeAll();
    GetBuiltinResourceManager().InitializeResources();

    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    if (GraphicsSettings* settings = GetGraphicsSettings())
    {
        if (!callbacks.beforeFirstSceneLoad.Contains(&WarmupPreloadedShaderVariants))
            callbacks.beforeFirstSceneLoad.Register(&WarmupPreloadedShaderVariants);
        settings->SelectPlatformShaderDefines();
    }
    if (!callbacks.prepareFirstSceneLoad.Contains(&ClearRendererScene))
        callbacks.prepareFirstSceneLoad.Register(&ClearRendererScene);

    g_EngineGraphicsInitialized = true;
    callbacks.engineGraphicsInitialized.Invoke();
    return true;
}

bool CleanupEngineGraphics()
{
    if (g_EngineGraphicsInitialized)
    {
        GetBuiltinResourceManager().DestroyAllResources();
        VertexLayoutCache::ClearAll();
        MeshVertexFormatManager::ForgetDeclarations();
        g_EngineGraphicsInitialized = false;
    }
    return true;
}

void DestroyAllObjectsAtShutdown()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.engineShutdown.Invoke();

    dynamic_array<int32_t> ids(kMemTempAlloc);
    // Scene roots first; each takes its children with it.
    Object::FindAllObjectIdsOfType(TypeOf<GameObject>(), ids);
    for (int32_t id : ids)
        if (GameObject* go = FindGameObject(id))
            if (!go->IsPersistent() && (go->GetFlagsWord() & kKeepBit) == 0 && IsRootGameObject(*go))
                DestroyObjectImmediate(go);
    // Then the kept roots.
    ids.clear();
    Object::FindAllObjectIdsOfType(TypeOf<GameObject>(), ids);
    for (int32_t id : ids)
        if (GameObject* go = FindGameObject(id))
            if (!go->IsPersistent() && go->QueryTransform() != nullptr && IsRootGameObject(*go))
                DestroyObjectImmediate(go);
    NotifyBehavioursOutsideManagers(ids);
    // Every temporary render texture, waiting or handed out, before the
    // objects are collected.
    DestroyRenderBufferManager();

    ObjectRegistry* registry = ObjectRegistry::Get();
    Mutex::AutoLock lock(registry->GetLock());

    CollectAllObjects(ids);
    DeleteCollected(ids, [](Object& object) { return object.Is<GameManager>() || (object.GetFlagsWord() & kKeepBit) != 0; });
    callbacks.cleanupAfterSceneObjects.Invoke();

    CollectAllObjects(ids);
    DeleteCollected(ids, [](Object& object) { return object.Is<GameManager>(); });

    PersistentManager* persistent = GetPersistentManager();
    for (int32_t slot = kManagerSlotCount - 1; slot >= 1; --slot)
        if (GameManager* manager = GameManagerTable::GetByIndex(slot))
        {
            if (persistent != nullptr)
                persistent->ForgetPersistentObject(manager->GetInstanceID(), true);
            Object::DeleteFromRegistry(manager);
            GameManagerTable::Set(slot, nullptr);
        }

    CollectAllObjects(ids);
    DeleteCollected(ids, [](Object&) { return false; });
    // Slot 0's manager went with the rest; nothing may reach it any more.
    GameManagerTable::Set(kPlayerSettingsSlot, nullptr);
    callbacks.cleanupAfterManagers.Invoke();
}

void CleanupEngine()
{
    if (IsGfxDevicePresent())
        GetGfxDevice().FinishRendering();
    // Objects already queued for deletion are finished first: their
    // destructors may reach the managers that go next. Later deletions run
    // where they are made.
    StopBatchDeleteThread();
    DestroyAllObjectsAtShutdown();
    ClearClassIdRemap();
    MessageHandlerRegistry::Cleanup();
    TypeRegistry::Get()->CallCleanupClass();
    GlobalCallbackLists& modules = GlobalCallbackLists::Get();
    RunModuleStartupOnce(modules);
    modules.moduleCleanup.Invoke(nullptr);
    CleanupEngineGraphics();
    if (g_ScreenManager != nullptr)
    {
        SetScreenManager(nullptr);
        BRUME_DELETE(g_ScreenManager, kMemManager);
        g_ScreenManager = nullptr;
    }
    JobSystem::StopDefault();
}

void CleanupEngineServices()
{
    DestroyPersistentManager();
    AsyncReadManager::Destroy();
    JobSystem::DestroyDefault();
}

void UnloadSceneObjects()
{
    if (IsGfxDevicePresent())
        GetGfxDevice().FinishRendering();
    const uint64_t start = MonotonicTicks();
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectSceneGameObjects(ids);
    // Roots first: each takes its children with it.
    for (int32_t id : ids)
        if (GameObject* go = FindGameObject(id))
            if (IsRootGameObject(*go))
                DestroyObjectImmediate(go);
    // What is left had a root that was not destroyed.
    for (int32_t id : ids)
        if (GameObject* go = FindGameObject(id))
            DestroyObjectImmediate(go);

    GetSceneManager().UnloadAllScenes();
    GetGlobalCallbacks().sceneObjectsUnloaded.Invoke();
    const double milliseconds = double(TicksToNanoseconds(MonotonicTicks() - start)) * 1e-9 * 1000.0;
    ConsolePrintf("UnloadTime: %f ms\n", milliseconds);
}

void ResetAfterSingleSceneLoad()
{
    GetGlobalCallbacks().sceneLoadOperationFinished.Invoke();
    if (IsGfxDevicePresent())
        GetGfxDevice().InvalidateState();
    ClearLogMessageOnce();
    ScriptingCollectGarbage();
    // Slots that hold no manager (there is no physics manager) are skipped.
    if (GameManager* physics = GameManagerTable::GetByIndex(kPhysicsManagerSlot))
        physics->AfterLoad(kAfterLoadDefault);
    if (GameManagerTable::Has(kDelayedCallManagerSlot))
        GetDelayedCallManager().Update(DelayedCallManager::kAfterLoadingCompleted);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}
