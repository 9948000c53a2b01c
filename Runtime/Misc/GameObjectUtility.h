#pragma once
// Seam until the game-object utilities land: adding a component of a class
// to a game object, as the consistency repair needs it, and destroying an
// object at once, as delayed destruction needs it. The real utilities (with
// the add-component policy and the destruction messages) replace this file.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

// Creates the component, appends it, resets it and announces it (mode 4);
// null when the class cannot be made.
inline Brume::Component* GameObjectAddComponentByType(GameObject& go, const TypeRecord* type)
{
    Object* made = Object::Produce(&Brume::Component::s_TypeRecord, type, 0, go.GetMemoryLabel(), kCreateObjectDefault);
    if (made == nullptr)
        return nullptr;
    Brume::Component* component = static_cast<Brume::Component*>(made);
    go.AddComponentInternal(component);
    component->ResetToDefaults();
    component->ResetDependentDefaults();
    component->AfterLoad(kAfterLoadCreated);
    return component;
}

// Destroys a game object with its components and its children (their
// records go with the root's), or one component (a game object's transform
// takes the whole game object). `flags` is for the real utilities.
inline void DestroyObjectImmediate(Object* object, int /*flags*/)
{
    if (object == nullptr)
        return;
    if (object->Is<Brume::Component>())
    {
        Brume::Component* component = static_cast<Brume::Component*>(object);
        GameObject* owner = component->GetGameObjectPtr();
        if (owner != nullptr && component->Is<Transform>() && owner->QueryTransform() == component)
            return DestroyObjectImmediate(owner, 0);
        if (owner != nullptr)
            owner->RemoveComponentAtIndex(static_cast<size_t>(owner->GetComponentIndex(component)));
        Object::DestroyAndFree(component);
        return;
    }
    if (!object->Is<GameObject>())
    {
        Object::DestroyAndFree(object);
        return;
    }
    GameObject* go = static_cast<GameObject*>(object);
    Transform* transform = go->QueryTransform();
    if (transform != nullptr && transform->GetParent() != nullptr)
        transform->DetachForDestroy(true);
    go->Deactivate(0);
    go->BeginDestroy();
    while (transform != nullptr && transform->GetChildrenCount() != 0)
    {
        Transform& child = transform->GetChild(transform->GetChildrenCount() - 1);
        child.DetachForDestroy(false);
        DestroyObjectImmediate(child.GetGameObjectPtr(), 0);
    }
    while (go->GetComponentCount() != 0)
    {
        Brume::Component* component = go->GetComponentAtIndex(go->GetComponentCount() - 1);
        go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
        Object::DestroyAndFree(component);
    }
    Object::DestroyAndFree(go);
}
