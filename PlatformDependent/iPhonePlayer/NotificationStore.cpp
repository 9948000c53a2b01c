#include "PlatformDependent/iPhonePlayer/NotificationStore.h"

#include <cstring>

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
struct Store
{
    std::vector<LocalNotificationHolder*> local;
    std::vector<RemoteNotificationRecord*> remote;
    bool hasToken = false;
    std::string token;
    core::string registrationError;
};
Store& GetStore()
{
    static Store store;
    return store;
}

template<class T>
void RemoveFromList(std::vector<T*>& list, T* item)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == item)
        {
            list.erase(it);
            return;
        }
}
} // namespace

void ParseRemoteNotification(const NSDictionary& payload, RemoteNotificationRecord& record)
{
    for (const auto& [key, value] : payload)
    {
        if (key == "aps")
        {
            const NSDictionary* aps = value.DictionaryValue();
            if (aps == nullptr)
                continue;
            if (const NSValue* alert = DictionaryObjectForKey(*aps, "alert"))
            {
                if (const NSDictionary* fields = alert->DictionaryValue())
                {
                    if (const NSValue* body = DictionaryObjectForKey(*fields, "body"))
                        record.body = body->StringValue().c_str();
                    if (const NSValue* title = DictionaryObjectForKey(*fields, "title"))
                        record.title = title->StringValue().c_str();
                    if (const NSValue* showView = DictionaryObjectForKey(*fields, "show-view"))
                        record.showView = showView->BoolValue() ? 1 : 0;
                }
                else
                {
                    record.body = alert->StringValue().c_str();
                    record.title = record.body;
                }
            }
            if (const NSValue* badge = DictionaryObjectForKey(*aps, "badge"))
                record.badge = int32_t(badge->IntegerValue());
            if (const NSValue* sound = DictionaryObjectForKey(*aps, "sound"))
                record.sound = sound->StringValue().c_str();
        }
        else
        {
            if (record.userInfo == nullptr)
                record.userInfo = new NSDictionary();
            (*record.userInfo)[key] = value;
        }
    }
}

void AppendLocalNotification(const UILocalNotification& notification)
{
    LocalNotificationHolder* holder = new LocalNotificationHolder();
    holder->notification = new UILocalNotification(notification);
    GetStore().local.push_back(holder);
}

void AppendRemoteNotification(const NSDictionary& payload)
{
    RemoteNotificationRecord* record = new RemoteNotificationRecord();
    ParseRemoteNotification(payload, *record);
    GetStore().remote.push_back(record);
}

const std::vector<LocalNotificationHolder*>& LocalNotifications()
{
    return GetStore().local;
}

const std::vector<RemoteNotificationRecord*>& RemoteNotifications()
{
    return GetStore().remote;
}

void StoreDeviceToken(const std::string& token)
{
    GetStore().hasToken = true;
    GetStore().token = token;
}

const std::string* StoredDeviceToken()
{
    return GetStore().hasToken ? &GetStore().token : nullptr;
}

void StoreRegistrationError(const std::string& description)
{
    GetStore().registrationError = description.empty() ? "unknown error" : description.c_str();
}

const core::string& StoredRegistrationError()
{
    return GetStore().registrationError;
}

void NotificationHelper_DestroyLocal(LocalNotificationHolder* holder)
{
    if (holder == nullptr)
        return;
    RemoveFromList(GetStore().local, holder);
    delete holder->notification;
    delete holder;
}

void NotificationHelper_DestroyRemote(RemoteNotificationRecord* record)
{
    if (record == nullptr)
        return;
    RemoveFromList(GetStore().remote, record);
    delete record->userInfo;
    delete record;
}

ScriptingArrayPtr NotificationServices_get_deviceToken()
{
    const std::string* token = StoredDeviceToken();
    if (token == nullptr)
        return nullptr;
    ScriptingArrayPtr array = ScriptingNewArray(sys::ValueClass<uint8_t>::Get(), 1, token->size());
    if (array != nullptr && !token->empty())
        std::memcpy(ScriptingArrayElementAddress(array, 0, 1), token->data(), token->size());
    return array;
}

void RegisterNotificationInternalCalls()
{
    ScriptingRegisterInternalCall("BrumeEngine.iOS.NotificationHelper::DestroyLocal",
                                  reinterpret_cast<const void*>(&NotificationHelper_DestroyLocal));
    ScriptingRegisterInternalCall("BrumeEngine.iOS.NotificationHelper::DestroyRemote",
                                  reinterpret_cast<const void*>(&NotificationHelper_DestroyRemote));
    ScriptingRegisterInternalCall("BrumeEngine.iOS.NotificationServices::get_deviceToken",
                                  reinterpret_cast<const void*>(&NotificationServices_get_deviceToken));
}

void ResetNotificationStore()
{
    Store& store = GetStore();
    while (!store.local.empty())
        NotificationHelper_DestroyLocal(store.local.back());
    while (!store.remote.empty())
        NotificationHelper_DestroyRemote(store.remote.back());
    store.hasToken = false;
    store.token.clear();
    store.registrationError.clear();
}
