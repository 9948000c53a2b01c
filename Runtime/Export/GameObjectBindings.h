#pragma once
// Internal calls of BrumeEngine.GameObject, and the engine operations behind
// creating game objects and adding components by scripting type.
#include "Runtime/Export/BindingTypes.h"

class GameObject;

#define BRUME_GAME_OBJECT_BINDINGS(X)                                                                                  \
    X("BrumeEngine", GameObject, CreatePrimitive, "(BrumeEngine.PrimitiveType)", ScriptingObjectPtr(int32_t))          \
    X("BrumeEngine", GameObject, Find, "(System.String)", ScriptingObjectPtr(ScriptingStringPtr))                      \
    X("BrumeEngine", GameObject, GetComponent, "(System.Type)", ScriptingObjectPtr(ScriptingObjectPtr, ScriptingObjectPtr)) \
    X("BrumeEngine", GameObject, GetComponentByName, "(System.String)",                                                \
      ScriptingObjectPtr(ScriptingObjectPtr, ScriptingStringPtr))                                                      \
    X("BrumeEngine", GameObject, GetComponentFastPath, "(System.Type,System.IntPtr)",                                  \
      void(ScriptingObjectPtr, ScriptingObjectPtr, intptr_t))                                                          \
    X("BrumeEngine", GameObject, GetComponentInChildren, "(System.Type,System.Boolean)",                               \
      ScriptingObjectPtr(ScriptingObjectPtr, ScriptingObjectPtr, bool))                                                \
    X("BrumeEngine", GameObject, GetComponentInParent, "(System.Type)",                                                \
      ScriptingObjectPtr(ScriptingObjectPtr, ScriptingObjectPtr))                                                      \
    X("BrumeEngine", GameObject, GetComponentsInternal,                                                                \
      "(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)",                       \
      ScriptingObjectPtr(ScriptingObjectPtr, ScriptingObjectPtr, bool, bool, bool, bool, ScriptingObjectPtr))          \
    X("BrumeEngine", GameObject, Internal_AddComponentWithType, "(System.Type)",                                       \
      ScriptingObjectPtr(ScriptingObjectPtr, ScriptingObjectPtr))                                                      \
    X("BrumeEngine", GameObject, Internal_CreateGameObject, "(BrumeEngine.GameObject,System.String)",                  \
      void(ScriptingObjectPtr, ScriptingStringPtr))                                                                    \
    X("BrumeEngine", GameObject, SendMessage, "(System.String,System.Object,BrumeEngine.SendMessageOptions)",          \
      void(ScriptingObjectPtr, ScriptingStringPtr, ScriptingObjectPtr, int32_t))                                       \
    X("BrumeEngine", GameObject, SetActive, "(System.Boolean)", void(ScriptingObjectPtr, bool))                        \
    X("BrumeEngine", GameObject, get_active, "()", bool(ScriptingObjectPtr))                                           \
    X("BrumeEngine", GameObject, get_activeInHierarchy, "()", bool(ScriptingObjectPtr))                                \
    X("BrumeEngine", GameObject, get_activeSelf, "()", bool(ScriptingObjectPtr))                                       \
    X("BrumeEngine", GameObject, get_layer, "()", int32_t(ScriptingObjectPtr))                                         \
    X("BrumeEngine", GameObject, get_transform, "()", ScriptingObjectPtr(ScriptingObjectPtr))                          \
    X("BrumeEngine", GameObject, set_layer, "(System.Int32)", void(ScriptingObjectPtr, int32_t))

BRUME_GAME_OBJECT_BINDINGS(BRUME_BINDING_DECLARE)

namespace GameObjectBindings
{
// A new active game object with a Transform, named "New Game Object" for a
// null name.
GameObject* Internal_CreateGameObject(const char* name);
} // namespace GameObjectBindings

// Adds a component of a scripting type under the engine's rules: a script
// class (its script asset made when it has none) or an engine component
// class of the same name. Logs and gives null when nothing was added; never
// raises.
ScriptingObjectPtr MonoAddComponentWithType(GameObject& go, ScriptingObjectPtr systemType);
