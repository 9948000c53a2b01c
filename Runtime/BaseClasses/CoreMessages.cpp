#include "Runtime/BaseClasses/CoreMessages.h"

#include "Runtime/BaseClasses/Component.h"

MessageIdentifier kLayersChanged("OnLayersChanged", MessageIdentifier::kNativeOnly);
MessageIdentifier kCullSceneChanged("OnCullSceneChanged", MessageIdentifier::kNativeOnly);
MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::kNativeOnly, &Brume::Component::s_TypeRecord);
MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", MessageIdentifier::kNativeOnly, &Brume::Component::s_TypeRecord);
