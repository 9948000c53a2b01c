#include "scripting-api/Core/GameObject.h"

#include <string>

#include "Runtime/Export/ComponentBindings.h"
#include "Runtime/Export/GameObjectBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/Transform.h"

namespace BrumeEngine
{
namespace GameObjectCalls
{
BRUME_GAME_OBJECT_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace GameObjectCalls
namespace ComponentCalls
{
BRUME_COMPONENT_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace ComponentCalls
namespace BehaviourCalls
{
BRUME_BEHAVIOUR_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace BehaviourCalls

namespace detail
{
// The result cell, then the marker whose address the engine is given.
sys::Object* GameObjectFastPath(GameObject* self, sys::TypeObject* type)
{
    void* slots[2] = {nullptr, nullptr};
    GameObjectCalls::GetComponentFastPath(self, type, reinterpret_cast<intptr_t>(&slots[1]));
    return static_cast<sys::Object*>(slots[0]);
}

sys::Object* ComponentFastPath(Component* self, sys::TypeObject* type)
{
    void* slots[2] = {nullptr, nullptr};
    ComponentCalls::GetComponentFastPath(self, type, reinterpret_cast<intptr_t>(&slots[1]));
    return static_cast<sys::Object*>(slots[0]);
}
} // namespace detail

// --- Component ---------------------------------------------------------------------------------

Transform* Component::get_transform()
{
    return static_cast<Transform*>(ComponentCalls::get_transform(this));
}

GameObject* Component::get_gameObject()
{
    return static_cast<GameObject*>(ComponentCalls::get_gameObject(this));
}

GameObject* Component::RequireGameObject()
{
    GameObject* go = get_gameObject();
    if (go == nullptr)
        sys::ThrowNullReference();
    return go;
}

Component* Component::GetComponent(sys::TypeObject* type)
{
    return RequireGameObject()->GetComponent(type);
}

Component* Component::GetComponentInChildren(sys::TypeObject* type, bool includeInactive)
{
    return RequireGameObject()->GetComponentInChildren(type, includeInactive);
}

Component* Component::GetComponentInParent(sys::TypeObject* type)
{
    return RequireGameObject()->GetComponentInParent(type);
}

void Component::GetComponents(sys::TypeObject* type, sys::List* results)
{
    GetComponentsForListInternal(type, results);
}

void Component::GetComponentsForListInternal(sys::TypeObject* type, sys::List* results)
{
    ComponentCalls::GetComponentsForListInternal(this, type, results);
}

// --- Behaviour ---------------------------------------------------------------------------------

bool Behaviour::get_enabled()
{
    return BehaviourCalls::get_enabled(this);
}

void Behaviour::set_enabled(bool value)
{
    BehaviourCalls::set_enabled(this, value);
}

bool Behaviour::get_isActiveAndEnabled()
{
    return BehaviourCalls::get_isActiveAndEnabled(this);
}

// --- GameObject --------------------------------------------------------------------------------

void GameObject::ctor()
{
    Internal_CreateGameObject(this, nullptr);
}

void GameObject::ctor(sys::String* name)
{
    Internal_CreateGameObject(this, name);
}

void GameObject::ctor(sys::String* name, sys::Array* components)
{
    Internal_CreateGameObject(this, name);
    if (components == nullptr)
        sys::ThrowNullReference();
    // The length is read before each step.
    for (uintptr_t i = 0; i < components->Length(); ++i)
        Internal_AddComponentWithType(static_cast<sys::TypeObject*>(components->GetRef(i)));
}

sys::Ref<GameObject> GameObject::Create(sys::String* name)
{
    sys::Ref<GameObject> go = sys::New<GameObject>();
    go->ctor(name);
    return go;
}

sys::Ref<GameObject> GameObject::Create(sys::String* name, sys::Array* components)
{
    sys::Ref<GameObject> go = sys::New<GameObject>();
    go->ctor(name, components);
    return go;
}

void GameObject::Internal_CreateGameObject(GameObject* self, sys::String* name)
{
    GameObjectCalls::Internal_CreateGameObject(self, name);
}

GameObject* GameObject::CreatePrimitive(PrimitiveType type)
{
    return static_cast<GameObject*>(GameObjectCalls::CreatePrimitive(static_cast<int32_t>(type)));
}

GameObject* GameObject::Find(sys::String* name)
{
    return static_cast<GameObject*>(GameObjectCalls::Find(name));
}

Transform* GameObject::get_transform()
{
    return static_cast<Transform*>(GameObjectCalls::get_transform(this));
}

int32_t GameObject::get_layer()
{
    return GameObjectCalls::get_layer(this);
}

void GameObject::set_layer(int32_t value)
{
    GameObjectCalls::set_layer(this, value);
}

bool GameObject::get_active()
{
    return GameObjectCalls::get_active(this);
}

void GameObject::SetActive(bool value)
{
    GameObjectCalls::SetActive(this, value);
}

bool GameObject::get_activeSelf()
{
    return GameObjectCalls::get_activeSelf(this);
}

bool GameObject::get_activeInHierarchy()
{
    return GameObjectCalls::get_activeInHierarchy(this);
}

void GameObject::SendMessage(sys::String* methodName, sys::Object* value, SendMessageOptions options)
{
    GameObjectCalls::SendMessage(this, methodName, value, static_cast<int32_t>(options));
}

Component* GameObject::GetComponent(sys::TypeObject* type)
{
    return static_cast<Component*>(GameObjectCalls::GetComponent(this, type));
}

Component* GameObject::GetComponentByName(sys::String* type)
{
    return static_cast<Component*>(GameObjectCalls::GetComponentByName(this, type));
}

Component* GameObject::GetComponentInChildren(sys::TypeObject* type, bool includeInactive)
{
    return static_cast<Component*>(GameObjectCalls::GetComponentInChildren(this, type, includeInactive));
}

Component* GameObject::GetComponentInParent(sys::TypeObject* type)
{
    return static_cast<Component*>(GameObjectCalls::GetComponentInParent(this, type));
}

sys::Object* GameObject::GetComponentsInternal(sys::TypeObject* type, bool useSearchTypeAsArrayReturnType,
                                               bool recursive, bool includeInactive, bool reverse,
                                               sys::List* resultList)
{
    return GameObjectCalls::GetComponentsInternal(this, type, useSearchTypeAsArrayReturnType, recursive,
                                                  includeInactive, reverse, resultList);
}

Component* GameObject::Internal_AddComponentWithType(sys::TypeObject* type)
{
    return static_cast<Component*>(GameObjectCalls::Internal_AddComponentWithType(this, type));
}

// --- conversions -------------------------------------------------------------------------------

sys::Array* CastArrayTo(sys::Array* source, sys::ScriptClass* target)
{
    if (source == nullptr)
        return nullptr;
    sys::Ref<sys::Array> result(sys::Array::New(target, source->Length()));
    for (uintptr_t i = 0; i < source->Length(); ++i)
    {
        result->SetRef(i, sys::RuntimeCastClass(source->GetRef(i), target));
    }
    return result.Get();
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_CLASS_IMPL(Component, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Component>&) {})
BRUME_SCRIPT_CLASS_IMPL(Behaviour, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Behaviour>&) {})
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::GameObject, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<BrumeEngine::GameObject>&) {})
