#pragma once
// Scenes on the scripting side: Scene is a value handle of a scene the
// native scene manager knows (its answers come from there at each call);
// SceneManager loads and unloads scenes by name and relays the engine's
// scene notifications to its three listener fields.
#include <cstdint>

#include "platform/scripting-runtime/Delegate.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/ListenerActions.h"

namespace BrumeEngine
{
class AsyncOperation;

enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};

struct Scene
{
    int32_t m_Handle = 0;

    int32_t get_handle() const { return m_Handle; }
    bool IsValid() const;
    sys::String* get_name() const;
    bool get_isLoaded() const;
    int32_t get_rootCount() const;
    // A new array of the root game objects.
    sys::Array* GetRootGameObjects() const;
    // Fills the caller's list: it is made large enough and cleared before the
    // checks, so a failed call leaves it empty. NullReferenceException for
    // null, ArgumentException for an invalid scene.
    void GetRootGameObjects(sys::List* rootGameObjects) const;
    int32_t GetHashCode() const { return m_Handle; }
    // Only a boxed Scene with the same handle is equal.
    bool Equals(sys::Object* other) const;
    friend bool operator==(const Scene& a, const Scene& b) { return a.m_Handle == b.m_Handle; }
    friend bool operator!=(const Scene& a, const Scene& b) { return a.m_Handle != b.m_Handle; }
};

class SceneManager : public sys::Object
{
    BRUME_SCRIPT_CLASS(SceneManager, sys::Object)
public:
    static Scene GetActiveScene();
    static Scene GetSceneByName(sys::String* name);
    static void LoadScene(sys::String* sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation* LoadSceneAsync(sys::String* sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation* UnloadSceneAsync(sys::String* sceneName);
    static AsyncOperation* LoadSceneAsyncNameIndexInternal(sys::String* sceneName, int32_t sceneBuildIndex,
                                                           bool isAdditive, bool mustCompleteNextFrame);
    static AsyncOperation* UnloadSceneNameIndexInternal(sys::String* sceneName, int32_t sceneBuildIndex,
                                                        bool immediately, bool* outSuccess);

    // Called by the engine by name.
    static void Internal_SceneLoaded(Scene scene, int32_t mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene);

    // (Scene, LoadSceneMode), (Scene), (previous Scene, new Scene); null
    // until a listener is added.
    static inline sys::Ref<ListenerAction2> sceneLoaded;
    static inline sys::Ref<ListenerAction1> sceneUnloaded;
    static inline sys::Ref<ListenerAction2> activeSceneChanged;
};
} // namespace BrumeEngine

BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Scene)
