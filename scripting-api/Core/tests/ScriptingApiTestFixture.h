#pragma once
// The scripting API over a running engine: the runtime started (every
// internal call registered) and a script manager whose assemblies are
// "BrumeEngine.dll" and "BrumeEngine.CoreModule.dll", so engine objects get
// wrappers of the core module's classes. Made once, on first use; the
// engine core must be up (the object-model test environment, or a
// benchmark's start).
#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;
class Transform;
class Object;

namespace scriptapitests
{
void StartScriptingApi();
// A game object with a Transform under `parent`, active.
GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr);
// The scripting wrapper of a native object.
template <class T>
T* Wrap(Object* native);
ScriptingObjectPtr WrapperOf(Object* native);
} // namespace scriptapitests

template <class T>
T* scriptapitests::Wrap(Object* native)
{
    return static_cast<T*>(WrapperOf(native));
}
