#pragma once
// The UI framework's dropdown, as far as it makes sure a game object has a
// component of a type (the rest of the dropdown comes with the framework).
#include "platform/scripting-runtime/ScriptObject.h"
#include "scripting-api/Core/GameObject.h"

namespace BrumeEngine::UI
{
class Dropdown
{
public:
    // The game object's live component of T, else a new one (null when the
    // engine refuses it); NullReferenceException for a null game object.
    template <class T>
    static T* EnsureComponent(GameObject* go)
    {
        if (go == nullptr)
            sys::ThrowNullReference();
        T* existing = GameObject::GetComponent<T>(go);
        if (Object::IsAlive(existing))
            return existing;
        return go->AddComponent<T>();
    }
};
} // namespace BrumeEngine::UI
