#pragma once
// Seam until the game-object utilities land: adding a component of a class
// to a game object, as the consistency repair needs it. The real utilities
// (with the add-component policy) replace this file.
#include "Runtime/BaseClasses/GameObject.h"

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
