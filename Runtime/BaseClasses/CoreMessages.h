#pragma once
// The messages of the object model itself.
#include "Runtime/BaseClasses/MessageIdentifier.h"

extern MessageIdentifier kLayersChanged;       // "OnLayersChanged", no data
extern MessageIdentifier kCullSceneChanged;    // "OnCullSceneChanged", no data
extern MessageIdentifier kDidAddComponent;     // "OnDidAddComponent", the component
extern MessageIdentifier kDidRemoveComponent;  // "OnDidRemoveComponent", the component
