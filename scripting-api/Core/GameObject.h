#pragma once
// The scripting side of game objects, components and behaviours. Almost
// every member forwards to a bound call of GameObjectBindings.h or
// ComponentBindings.h; the generic accessors hand T's type object to those
// calls and convert what comes back.
//
// Null receivers: the accessors whose receiver may be null in game code
// have a static form taking the receiver (`GameObject::GetComponent<T>(go)`);
// a null receiver raises NullReferenceException there.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Casts.h"
#include "scripting-api/Core/Object.h"

namespace BrumeEngine
{
class Component;
class GameObject;
class Transform;

enum class PrimitiveType : int32_t
{
    Sphere = 0,
    Capsule = 1,
    Cylinder = 2,
    Cube = 3,
    Plane = 4,
    Quad = 5,
};

enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};

namespace detail
{
// Fast-path lookups: the engine writes the component into the cell just
// before the address it is given.
sys::Object* GameObjectFastPath(GameObject* self, sys::TypeObject* type);
sys::Object* ComponentFastPath(Component* self, sys::TypeObject* type);
} // namespace detail

class Component : public Object
{
    BRUME_SCRIPT_CLASS(Component, Object)
public:
    Transform* get_transform();
    GameObject* get_gameObject();
    // Through the game object; NullReferenceException when it is null.
    Component* GetComponent(sys::TypeObject* type);
    Component* GetComponentInChildren(sys::TypeObject* type, bool includeInactive);
    Component* GetComponentInParent(sys::TypeObject* type);
    // Fills the caller's list (never a new one).
    void GetComponents(sys::TypeObject* type, sys::List* results);
    void GetComponentsForListInternal(sys::TypeObject* type, sys::List* results);

    template <class T>
    T* GetComponent()
    {
        return GetComponent<T>(this);
    }
    template <class T>
    static T* GetComponent(Component* self)
    {
        return static_cast<T*>(detail::ComponentFastPath(self, TypeOfClass<T>()));
    }
    template <class T>
    T* GetComponentInChildren()
    {
        return sys::Cast<T>(GetComponentInChildren(TypeOfClass<T>(), false));
    }
    template <class T>
    T* GetComponentInParent()
    {
        return sys::Cast<T>(GetComponentInParent(TypeOfClass<T>()));
    }
    template <class T>
    sys::Array* GetComponentsInChildren(bool includeInactive = false);
    template <class T>
    void GetComponentsInChildren(bool includeInactive, sys::List* results);
    template <class T>
    void GetComponentsInChildren(sys::List* results)
    {
        GetComponentsInChildren<T>(false, results);
    }
    template <class T>
    void GetComponentsInParent(bool includeInactive, sys::List* results);
    template <class T>
    void GetComponents(sys::List* results)
    {
        GetComponentsForListInternal(TypeOfClass<T>(), results);
    }
    template <class T>
    sys::Array* GetComponents();

private:
    // The game object, NullReferenceException when there is none.
    GameObject* RequireGameObject();
};

class Behaviour : public Component
{
    BRUME_SCRIPT_CLASS(Behaviour, Component)
public:
    bool get_enabled();
    void set_enabled(bool value);
    bool get_isActiveAndEnabled();
};

class GameObject : public Object
{
    BRUME_SCRIPT_CLASS(GameObject, Object)
public:
    // The scripting constructors: the engine makes the game object (with a
    // Transform) and binds it to this object before they return.
    void ctor();
    void ctor(sys::String* name);
    // NullReferenceException for a null array, after the object was made.
    void ctor(sys::String* name, sys::Array* components);
    static sys::Ref<GameObject> Create(sys::String* name = nullptr);
    static sys::Ref<GameObject> Create(sys::String* name, sys::Array* components);

    static void Internal_CreateGameObject(GameObject* self, sys::String* name);
    static GameObject* CreatePrimitive(PrimitiveType type);
    static GameObject* Find(sys::String* name);

    Transform* get_transform();
    GameObject* get_gameObject() { return this; }
    int32_t get_layer();
    void set_layer(int32_t value);
    bool get_active();
    void SetActive(bool value);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    void SendMessage(sys::String* methodName, sys::Object* value = nullptr,
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);

    Component* GetComponent(sys::TypeObject* type);
    Component* GetComponent(sys::String* type) { return GetComponentByName(type); }
    Component* GetComponentByName(sys::String* type);
    Component* GetComponentInChildren(sys::TypeObject* type, bool includeInactive = false);
    Component* GetComponentInParent(sys::TypeObject* type);
    // Flags: typed array, recursive, include inactive, upwards; a null list
    // asks for an array.
    sys::Object* GetComponentsInternal(sys::TypeObject* type, bool useSearchTypeAsArrayReturnType, bool recursive,
                                       bool includeInactive, bool reverse, sys::List* resultList);
    Component* AddComponent(sys::TypeObject* type) { return Internal_AddComponentWithType(type); }
    Component* Internal_AddComponentWithType(sys::TypeObject* type);

    // --- generic accessors
    template <class T>
    T* GetComponent()
    {
        return GetComponent<T>(this);
    }
    template <class T>
    static T* GetComponent(GameObject* self)
    {
        return static_cast<T*>(detail::GameObjectFastPath(self, TypeOfClass<T>()));
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false)
    {
        return sys::Cast<T>(GetComponentInChildren(TypeOfClass<T>(), includeInactive));
    }
    template <class T>
    T* GetComponentInParent()
    {
        return sys::Cast<T>(GetComponentInParent(TypeOfClass<T>()));
    }
    template <class T>
    sys::Array* GetComponents()
    {
        return sys::Cast<sys::Array>(GetComponentsInternal(TypeOfClass<T>(), true, false, true, false, nullptr));
    }
    template <class T>
    void GetComponents(sys::List* results)
    {
        GetComponentsInternal(TypeOfClass<T>(), false, false, true, false, results);
    }
    template <class T>
    sys::Array* GetComponentsInChildren(bool includeInactive = false)
    {
        return sys::Cast<sys::Array>(
            GetComponentsInternal(TypeOfClass<T>(), true, true, includeInactive, false, nullptr));
    }
    template <class T>
    void GetComponentsInChildren(bool includeInactive, sys::List* results)
    {
        GetComponentsInternal(TypeOfClass<T>(), true, true, includeInactive, false, results);
    }
    template <class T>
    void GetComponentsInParent(bool includeInactive, sys::List* results)
    {
        GetComponentsInternal(TypeOfClass<T>(), true, true, includeInactive, true, results);
    }
    // A result that is no T gives null.
    template <class T>
    T* AddComponent()
    {
        return sys::As<T>(AddComponent(TypeOfClass<T>()));
    }
};

template <class T>
sys::Array* Component::GetComponentsInChildren(bool includeInactive)
{
    return RequireGameObject()->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
void Component::GetComponentsInChildren(bool includeInactive, sys::List* results)
{
    RequireGameObject()->GetComponentsInChildren<T>(includeInactive, results);
}
template <class T>
void Component::GetComponentsInParent(bool includeInactive, sys::List* results)
{
    RequireGameObject()->GetComponentsInParent<T>(includeInactive, results);
}
template <class T>
sys::Array* Component::GetComponents()
{
    return RequireGameObject()->GetComponents<T>();
}
static_assert(sizeof(Component) == sizeof(Object) && sizeof(Behaviour) == sizeof(Object) &&
                  sizeof(GameObject) == sizeof(Object),
              "engine wrappers add no field");
} // namespace BrumeEngine
