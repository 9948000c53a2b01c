// Native wrappers of BrumeEngine.SceneManagement.Scene and SceneManager, and
// the scene operations behind them.
#include "Runtime/Export/SceneManagerBindings.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Export/ResourcesBindings.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/UnloadSceneOperation.h"
#include "Runtime/SceneManager/BrumeScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Transform/Transform.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
BrumeScene* SceneOf(int32_t handle)
{
    return handle != 0 ? GetSceneManager().GetSceneByHandle(handle) : nullptr;
}
} // namespace

bool SceneBindings::IsValid(int32_t handle)
{
    return SceneOf(handle) != nullptr;
}

const char* SceneBindings::GetName(int32_t handle)
{
    BrumeScene* scene = SceneOf(handle);
    return scene != nullptr ? scene->GetName().c_str() : nullptr;
}

bool SceneBindings::IsLoaded(int32_t handle)
{
    BrumeScene* scene = SceneOf(handle);
    return scene != nullptr && scene->GetLoadingState() == BrumeScene::kLoaded;
}

int32_t SceneBindings::GetRootCount(int32_t handle)
{
    BrumeScene* scene = SceneOf(handle);
    return scene != nullptr ? static_cast<int32_t>(scene->GetRootCount()) : 0;
}

// The scripting side sizes the list before the call, but the roots may have
// changed since (or a caller passes a short list): the item array grows
// first, as component queries fill lists, instead of being written past.
void SceneBindings::GetRootGameObjects(int32_t handle, ScriptingObjectPtr listObject)
{
    sys::List* list = static_cast<sys::List*>(listObject);
    BrumeScene* scene = SceneOf(handle);
    if (list == nullptr || scene == nullptr)
        return;
    dynamic_array<Transform*> roots(kMemTempAlloc);
    scene->GetRoots(roots);
    if (list->m_Items.Get() == nullptr || ScriptingArrayLength(list->m_Items.Get()) < roots.size())
    {
        ScriptingClassPtr element = list->m_Items.Get() != nullptr ? list->m_Items->ElementClass()
                                                                    : GetCoreScriptingClasses().GameObject;
        sys::Ref<sys::Array> grown(ScriptingNewArray(element, sizeof(void*), roots.size()));
        list->m_Items = grown.Get();
    }
    for (size_t i = 0; i < roots.size(); ++i)
        ScriptingArraySetRef(list->m_Items.Get(), i, ScriptingWrapperForObject(roots[i]->GetGameObjectPtr()));
    list->m_Size = static_cast<int32_t>(roots.size());
    list->m_Version += 1;
}

int32_t SceneManagerBindings::GetActiveScene()
{
    BrumeScene* scene = GetSceneManager().GetActiveSceneRaw();
    return scene != nullptr ? scene->GetHandle() : 0;
}

int32_t SceneManagerBindings::GetSceneByName(const char* nameOrPath)
{
    BrumeScene* scene = GetSceneManager().GetSceneByName(nameOrPath != nullptr ? nameOrPath : "");
    return scene != nullptr ? scene->GetHandle() : 0;
}

ScriptingObjectPtr SceneManagerBindings::LoadSceneAsync(const char* name, int32_t buildIndex, bool additive,
                                                        bool mustCompleteNextFrame)
{
    return WrapAsyncOperation(
        GetSceneManager().LoadSceneByNameOrIndex(name != nullptr ? name : "", buildIndex, additive, mustCompleteNextFrame));
}

ScriptingObjectPtr SceneManagerBindings::UnloadScene(const char* name, int32_t buildIndex, bool immediately,
                                                     bool* success, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    *success = false;
    if (immediately && (GetDisallowedCallFlags() & kDisallowImmediateDestroy) != 0)
    {
        *exception = ScriptingCreateInvalidOperationException(
            "%s", "Scene cannot be unloaded synchronous during physics callbacks, use UnloadSceneAsync(...)");
        return nullptr;
    }
    RuntimeSceneManager& manager = GetSceneManager();
    BrumeScene* scene = nullptr;
    if (buildIndex == -1)
    {
        const char* text = name != nullptr ? name : "";
        if (std::strchr(text, '/') == nullptr)
            scene = manager.GetSceneByName(text);
        else
            scene = manager.GetSceneByPath(BuildSettings::MakeFullScenePath(text).c_str());
    }
    else
    {
        scene = manager.GetSceneByBuildIndex(buildIndex);
    }
    if (scene == nullptr)
    {
        *exception = ScriptingCreateArgumentException("%s", "Scene to unload is invalid");
        return nullptr;
    }
    if (immediately)
    {
        *success = manager.UnloadScene(scene);
        return nullptr;
    }
    ScriptingObjectPtr operation = WrapAsyncOperation(manager.UnloadSceneAsync(scene));
    *success = operation != nullptr;
    return operation;
}

// --- wrappers ---------------------------------------------------------------------------------

bool Scene_IsValidInternal(int32_t handle)
{
    return SceneBindings::IsValid(handle);
}

ScriptingStringPtr Scene_GetNameInternal(int32_t handle)
{
    return bindings::StringResultOrNull(SceneBindings::GetName(handle));
}

bool Scene_GetIsLoadedInternal(int32_t handle)
{
    return SceneBindings::IsLoaded(handle);
}

int32_t Scene_GetRootCountInternal(int32_t handle)
{
    return SceneBindings::GetRootCount(handle);
}

void Scene_GetRootGameObjectsInternal(int32_t handle, ScriptingObjectPtr resultRootList)
{
    SceneBindings::GetRootGameObjects(handle, resultRootList);
}

void SceneManager_GetActiveScene_Injected(int32_t* scene)
{
    *scene = SceneManagerBindings::GetActiveScene();
}

void SceneManager_GetSceneByName_Injected(ScriptingStringPtr name, int32_t* scene)
{
    bindings::StringMarshaller text(name);
    *scene = SceneManagerBindings::GetSceneByName(text.Get().c_str());
}

ScriptingObjectPtr SceneManager_LoadSceneAsyncNameIndexInternal(ScriptingStringPtr sceneName, int32_t sceneBuildIndex,
                                                                bool isAdditive, bool mustCompleteNextFrame)
{
    bindings::StringMarshaller text(sceneName);
    return SceneManagerBindings::LoadSceneAsync(text.Get().c_str(), sceneBuildIndex, isAdditive, mustCompleteNextFrame);
}

ScriptingObjectPtr SceneManager_UnloadSceneNameIndexInternal(ScriptingStringPtr sceneName, int32_t sceneBuildIndex,
                                                             bool immediately, bool* outSuccess)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = nullptr;
    {
        bindings::StringMarshaller text(sceneName);
        result = SceneManagerBindings::UnloadScene(text.Get().c_str(), sceneBuildIndex, immediately, outSuccess,
                                                   &exception);
    }
    bindings::RaiseIfSet(exception);
    return result;
}
