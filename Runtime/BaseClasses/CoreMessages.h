#pragma once
// The messages of the object model itself.
#include "Runtime/BaseClasses/MessageIdentifier.h"

struct MessageData;

extern MessageIdentifier kLayersChanged;       // "OnLayersChanged", no data
extern MessageIdentifier kCullSceneChanged;    // "OnCullSceneChanged", no data
extern MessageIdentifier kDidAddComponent;     // "OnDidAddComponent", the component
extern MessageIdentifier kDidRemoveComponent;  // "OnDidRemoveComponent", the component
extern MessageIdentifier kApplicationPause;    // "OnApplicationPause", a bool (also to scripts)
extern MessageIdentifier kApplicationFocus;    // "OnApplicationFocus", a bool (also to scripts)
extern MessageIdentifier kApplicationQuit;     // "OnApplicationQuit", no data (also to scripts)

// Sends a message to the components of every active game object (those
// active when the call starts).
void SendMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data);
// The same with one bool argument.
void SendMessageToActiveGameObjects(const MessageIdentifier& message, bool value);
