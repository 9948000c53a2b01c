#include "scripting-api/Core/SceneManager.h"

#include "Runtime/Export/SceneManagerBindings.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/AsyncOperation.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/ScriptableObject.h"

namespace BrumeEngine
{
namespace SceneCalls
{
BRUME_SCENE_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace SceneCalls
namespace SceneManagerCalls
{
BRUME_SCENE_MANAGER_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace SceneManagerCalls

namespace
{
constexpr const char* kInvalidSceneMessage = "The scene is invalid.";
constexpr const char* kNotLoadedMessage = "The scene is not loaded.";
} // namespace

bool Scene::IsValid() const
{
    return SceneCalls::IsValidInternal(m_Handle);
}

sys::String* Scene::get_name() const
{
    return SceneCalls::GetNameInternal(m_Handle);
}

bool Scene::get_isLoaded() const
{
    return SceneCalls::GetIsLoadedInternal(m_Handle);
}

int32_t Scene::get_rootCount() const
{
    return SceneCalls::GetRootCountInternal(m_Handle);
}

sys::Array* Scene::GetRootGameObjects() const
{
    const int32_t count = get_rootCount();
    sys::Ref<sys::List> list = sys::New<sys::List>();
    list->m_Items = sys::Array::New(GameObject::StaticClass(), static_cast<uintptr_t>(count > 0 ? count : 0));
    GetRootGameObjects(list.Get());
    sys::Array* result = sys::Array::New(GameObject::StaticClass(), static_cast<uintptr_t>(list->m_Size));
    for (int32_t i = 0; i < list->m_Size; ++i)
        result->SetRef(static_cast<uintptr_t>(i), list->m_Items->GetRef(static_cast<uintptr_t>(i)));
    return result;
}

void Scene::GetRootGameObjects(sys::List* rootGameObjects) const
{
    if (rootGameObjects == nullptr)
        sys::ThrowNullReference();
    // Room for the roots, then cleared: a failed call leaves the list empty.
    const int32_t count = get_rootCount();
    const uintptr_t capacity = rootGameObjects->m_Items.Get() != nullptr ? rootGameObjects->m_Items->Length() : 0;
    if (capacity < static_cast<uintptr_t>(count))
    {
        sys::Array* grown = sys::Array::New(GameObject::StaticClass(), static_cast<uintptr_t>(count));
        for (int32_t i = 0; i < rootGameObjects->m_Size; ++i)
            grown->SetRef(static_cast<uintptr_t>(i), rootGameObjects->m_Items->GetRef(static_cast<uintptr_t>(i)));
        rootGameObjects->m_Items = grown;
    }
    for (int32_t i = 0; i < rootGameObjects->m_Size; ++i)
        rootGameObjects->m_Items->SetRef(static_cast<uintptr_t>(i), nullptr);
    rootGameObjects->m_Size = 0;
    rootGameObjects->m_Version += 1;
    if (!IsValid())
        RaiseArgumentException(kInvalidSceneMessage);
    if (!Application::get_isPlaying() && !get_isLoaded())
        RaiseArgumentException(kNotLoadedMessage);
    if (count == 0)
        return;
    SceneCalls::GetRootGameObjectsInternal(m_Handle, rootGameObjects);
}

bool Scene::Equals(sys::Object* other) const
{
    if (other == nullptr || other->GetClass() != sys::ValueClass<Scene>::Get())
        return false;
    return static_cast<const Scene*>(sys::Unbox(other))->m_Handle == m_Handle;
}

// --- SceneManager ------------------------------------------------------------------------------

Scene SceneManager::GetActiveScene()
{
    Scene scene;
    SceneManagerCalls::GetActiveScene_Injected(&scene.m_Handle);
    return scene;
}

Scene SceneManager::GetSceneByName(sys::String* name)
{
    Scene scene;
    SceneManagerCalls::GetSceneByName_Injected(name, &scene.m_Handle);
    return scene;
}

void SceneManager::LoadScene(sys::String* sceneName, LoadSceneMode mode)
{
    LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode::Additive, true);
}

AsyncOperation* SceneManager::LoadSceneAsync(sys::String* sceneName, LoadSceneMode mode)
{
    return LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode::Additive, false);
}

AsyncOperation* SceneManager::UnloadSceneAsync(sys::String* sceneName)
{
    bool success = false;
    return UnloadSceneNameIndexInternal(sceneName, -1, false, &success);
}

AsyncOperation* SceneManager::LoadSceneAsyncNameIndexInternal(sys::String* sceneName, int32_t sceneBuildIndex,
                                                              bool isAdditive, bool mustCompleteNextFrame)
{
    return static_cast<AsyncOperation*>(SceneManagerCalls::LoadSceneAsyncNameIndexInternal(
        sceneName, sceneBuildIndex, isAdditive, mustCompleteNextFrame));
}

AsyncOperation* SceneManager::UnloadSceneNameIndexInternal(sys::String* sceneName, int32_t sceneBuildIndex,
                                                           bool immediately, bool* outSuccess)
{
    return static_cast<AsyncOperation*>(
        SceneManagerCalls::UnloadSceneNameIndexInternal(sceneName, sceneBuildIndex, immediately, outSuccess));
}

void SceneManager::Internal_SceneLoaded(Scene scene, int32_t mode)
{
    sys::Ref<ListenerAction2> listener = sceneLoaded;
    if (listener.Get() != nullptr)
        InvokeListener(listener.Get(), scene, mode);
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    sys::Ref<ListenerAction1> listener = sceneUnloaded;
    if (listener.Get() != nullptr)
        InvokeListener(listener.Get(), scene);
}

void SceneManager::Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene)
{
    sys::Ref<ListenerAction2> listener = activeSceneChanged;
    if (listener.Get() != nullptr)
        InvokeListener(listener.Get(), previousActiveScene, newActiveScene);
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_VALUE_TYPE_IMPL(Scene, kCoreModule, "BrumeEngine.SceneManagement", [](sys::ClassBuilder<Scene>& c) {
    c.Field("m_Handle", &Scene::m_Handle, sys::kFieldPrivate);
})
BRUME_SCRIPT_CLASS_IMPL(SceneManager, kCoreModule, "BrumeEngine.SceneManagement",
                        [](sys::ClassBuilder<SceneManager>& c) {
                            c.Method("Internal_SceneLoaded", &SceneManager::Internal_SceneLoaded)
                                .Method("Internal_SceneUnloaded", &SceneManager::Internal_SceneUnloaded)
                                .Method("Internal_ActiveSceneChanged", &SceneManager::Internal_ActiveSceneChanged);
                        })
