#pragma once
// What the engine keeps of received notifications for the scripting
// notification service: local notifications and parsed remote payloads in
// arrival order, the last registration token and the last registration
// error. Records leave the lists only when scripts destroy them.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "platform/foundation/NSValue.h"
#include "platform/uikit/UIApplication.h"

struct LocalNotificationHolder
{
    UILocalNotification* notification = nullptr; // an owned copy
};

struct RemoteNotificationRecord
{
    core::string title;
    core::string body;
    int32_t showView = 1;
    int32_t badge = 0;
    core::string sound;
    NSDictionary* userInfo = nullptr; // the payload's other keys; null when none
};

// Reads "aps" (alert text or dictionary with "body", "title", "show-view";
// "badge"; "sound") and keeps every other top-level key in userInfo.
void ParseRemoteNotification(const NSDictionary& payload, RemoteNotificationRecord& record);

void AppendLocalNotification(const UILocalNotification& notification);
void AppendRemoteNotification(const NSDictionary& payload);
const std::vector<LocalNotificationHolder*>& LocalNotifications();
const std::vector<RemoteNotificationRecord*>& RemoteNotifications();

void StoreDeviceToken(const std::string& token);
// Null before any registration.
const std::string* StoredDeviceToken();
// The description, or "unknown error" when there is none.
void StoreRegistrationError(const std::string& description);
const core::string& StoredRegistrationError();

// The scripting calls "BrumeEngine.iOS.NotificationHelper::DestroyLocal" and
// "...::DestroyRemote" (null is ignored), and
// "BrumeEngine.iOS.NotificationServices::get_deviceToken" (a byte array of the
// stored token, null when none).
void NotificationHelper_DestroyLocal(LocalNotificationHolder* holder);
void NotificationHelper_DestroyRemote(RemoteNotificationRecord* record);
ScriptingArrayPtr NotificationServices_get_deviceToken();

void ResetNotificationStore();
// Registers the three scripting calls above by name.
void RegisterNotificationInternalCalls();
