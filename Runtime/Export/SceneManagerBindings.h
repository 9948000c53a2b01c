#pragma once
// Internal calls of BrumeEngine.SceneManagement.Scene and SceneManager, and
// the engine operations behind them. Scenes cross as the scene manager's
// handles (0: none).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_SCENE_BINDINGS(X)                                                                                        \
    X("BrumeEngine.SceneManagement", Scene, GetIsLoadedInternal, "(System.Int32)", bool(int32_t))                      \
    X("BrumeEngine.SceneManagement", Scene, GetNameInternal, "(System.Int32)", ScriptingStringPtr(int32_t))            \
    X("BrumeEngine.SceneManagement", Scene, GetRootCountInternal, "(System.Int32)", int32_t(int32_t))                  \
    X("BrumeEngine.SceneManagement", Scene, GetRootGameObjectsInternal, "(System.Int32,System.Object)",                \
      void(int32_t, ScriptingObjectPtr))                                                                               \
    X("BrumeEngine.SceneManagement", Scene, IsValidInternal, "(System.Int32)", bool(int32_t))

#define BRUME_SCENE_MANAGER_BINDINGS(X)                                                                                \
    X("BrumeEngine.SceneManagement", SceneManager, GetActiveScene_Injected, "(BrumeEngine.SceneManagement.Scene&)",    \
      void(int32_t*))                                                                                                  \
    X("BrumeEngine.SceneManagement", SceneManager, GetSceneByName_Injected,                                            \
      "(System.String,BrumeEngine.SceneManagement.Scene&)", void(ScriptingStringPtr, int32_t*))                        \
    X("BrumeEngine.SceneManagement", SceneManager, LoadSceneAsyncNameIndexInternal,                                    \
      "(System.String,System.Int32,System.Boolean,System.Boolean)",                                                    \
      ScriptingObjectPtr(ScriptingStringPtr, int32_t, bool, bool))                                                     \
    X("BrumeEngine.SceneManagement", SceneManager, UnloadSceneNameIndexInternal,                                       \
      "(System.String,System.Int32,System.Boolean,System.Boolean&)",                                                   \
      ScriptingObjectPtr(ScriptingStringPtr, int32_t, bool, bool*))

BRUME_SCENE_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_SCENE_MANAGER_BINDINGS(BRUME_BINDING_DECLARE)

namespace SceneBindings
{
bool IsValid(int32_t handle);
// Null for an unknown handle.
const char* GetName(int32_t handle);
bool IsLoaded(int32_t handle);
int32_t GetRootCount(int32_t handle);
// The wrappers of the roots' game objects into the list's item array,
// grown first when it is too short; size and version follow.
void GetRootGameObjects(int32_t handle, ScriptingObjectPtr list);
} // namespace SceneBindings

namespace SceneManagerBindings
{
int32_t GetActiveScene();
int32_t GetSceneByName(const char* nameOrPath);
// Null when the load could not start.
ScriptingObjectPtr LoadSceneAsync(const char* name, int32_t buildIndex, bool additive, bool mustCompleteNextFrame);
ScriptingObjectPtr UnloadScene(const char* name, int32_t buildIndex, bool immediately, bool* success,
                               ScriptingExceptionPtr* exception);
} // namespace SceneManagerBindings
