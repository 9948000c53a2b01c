#include "Runtime/BaseClasses/CoreMessages.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/Containers/dynamic_array.h"

MessageIdentifier kLayersChanged("OnLayersChanged", MessageIdentifier::kNativeOnly);
MessageIdentifier kCullSceneChanged("OnCullSceneChanged", MessageIdentifier::kNativeOnly);
MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::kNativeOnly, &Brume::Component::s_TypeRecord);
MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", MessageIdentifier::kNativeOnly, &Brume::Component::s_TypeRecord);
MessageIdentifier kApplicationPause("OnApplicationPause", MessageIdentifier::kScriptMessage, &NonObjectTypes::Bool);
MessageIdentifier kApplicationFocus("OnApplicationFocus", MessageIdentifier::kScriptMessage, &NonObjectTypes::Bool);
MessageIdentifier kApplicationQuit("OnApplicationQuit", MessageIdentifier::kScriptMessage);

void SendMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    // A receiver may activate or deactivate objects: walk a copy.
    dynamic_array<GameObject*> targets(kMemTempAlloc);
    for (ActiveListLink* sentinel : {GameObject::GetActiveTaggedList(), GameObject::GetActiveUntaggedList()})
    {
        if (sentinel == nullptr)
            continue;
        for (ActiveListLink* link = sentinel->next; link != sentinel; link = link->next)
            targets.push_back(GameObject::FromActiveLink(link));
    }
    for (GameObject* target : targets)
        target->SendMessageToComponents(message, data);
}

void SendMessageToActiveGameObjects(const MessageIdentifier& message, bool value)
{
    MessageData data;
    data.type = &NonObjectTypes::Bool;
    data.data = &value;
    SendMessageToActiveGameObjects(message, data);
}
