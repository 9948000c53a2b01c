// Notifications, opened URLs, the push service's token and the maker SDK's
// results: re-posted for plug-ins, kept for the scripting notification
// service, forwarded to the SDK, and SDK results sent to the game's listener.
#include <cstdio>
#include <string>

#include "Classes/BrumeAppController.h"
#include "PlatformDependent/iPhonePlayer/NotificationStore.h"
#include "Runtime/Utilities/NativeMessageQueue.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace
{
const char kListener[] = "QXListener";

void Post(const BrumeAppController* controller, const char* name, std::any userInfo)
{
    NSNotificationCenter::DefaultCenter().PostNotification(name, controller, std::move(userInfo));
}

void Send(const char* method, const std::string& text = std::string())
{
    BrumeSendMessage(kListener, method, text.c_str());
}

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Payloads may carry personal data: only the key names are logged.
std::string PayloadKeyNames(const NSDictionary& payload)
{
    std::string names;
    for (const auto& entry : payload)
    {
        if (!names.empty())
            names += ", ";
        names += entry.first;
    }
    return "{" + names + "}";
}
} // namespace

void BrumeAppController::didReceiveLocalNotification(UIApplication& application, const UILocalNotification& notification)
{
    Post(this, "kBrumeDidReceiveLocalNotification", notification);
    AppendLocalNotification(notification);
    QXSDK::didReceiveLocalNotification(&application);
}

void BrumeAppController::didReceiveRemoteNotification(UIApplication& application, const NSDictionary& payload)
{
    Post(this, "kBrumeDidReceiveRemoteNotification", payload);
    AppendRemoteNotification(payload);
    QXSDK::didReceiveRemoteNotification(&application, payload);
    if (const NSValue* messageID = DictionaryObjectForKey(payload, PushMessaging::kMessageIDKey))
        QXLog::pushLog("[didReceiveRemoteNotification] Message ID: %s", messageID->StringValue().c_str());
    QXLog::pushLog("[didReceiveRemoteNotification] %s", PayloadKeyNames(payload).c_str());
}

void BrumeAppController::didReceiveRemoteNotificationWithHandler(UIApplication& application, const NSDictionary& payload,
                                                                 const std::function<void(UIBackgroundFetchResult)>& handler)
{
    Post(this, "kBrumeDidReceiveRemoteNotification", payload);
    AppendRemoteNotification(payload);
    if (handler)
        handler(UIBackgroundFetchResultNoData);
    QXSDK::didReceiveRemoteNotification(&application, payload);
}

void BrumeAppController::didRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application, const std::string& token)
{
    Post(this, "kBrumeDidRegisterForRemoteNotificationsWithDeviceToken", token);
    StoreDeviceToken(token);
    QXSDK::didRegisterForRemoteNotificationsWithDeviceToken(&application, token);
    PushMessaging::Shared().SetAPNSToken(token);
    if (QXUser* user = QXSDK::getUser())
    {
        user->setPushToken(PushMessaging::Shared().RegistrationToken());
        QXLog::pushLog("[didRegisterForRemoteNotificationsWithDeviceToken] push token handed to the user");
    }
}

void BrumeAppController::didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const NSError& error)
{
    Post(this, "kBrumeDidFailToRegisterForRemoteNotificationsWithError", error);
    StoreRegistrationError(error.localizedDescription);
    printf("\nFailed to register for remote notifications:\n%s\n\n", error.localizedDescription.c_str());
    fflush(stdout);
}

bool BrumeAppController::openURL(UIApplication& application, const std::string& url, const std::string* sourceApplication,
                                 const NSValue& annotation)
{
    NSDictionary info;
    info["url"] = url;
    if (sourceApplication != nullptr)
        info["sourceApplication"] = *sourceApplication;
    if (!annotation.IsNil())
        info["annotation"] = annotation;
    Post(this, "kBrumeOnOpenURL", info);
    QXSDK::setDelgate(this);
    QXSDK::openURL(&application, url, sourceApplication, annotation);
    return true;
}

void BrumeAppController::registerRemoteNotfications(UIApplication&)
{
    PushMessaging::Shared().SetDelegate(this);
}

void BrumeAppController::didReceiveRegistrationToken(const std::string& token)
{
    if (QXUser* user = QXSDK::getUser())
    {
        user->setPushToken(token);
        QXLog::pushLog("[didReceiveRegistrationToken] push token handed to the user");
    }
}

void BrumeAppController::didFinishedShowLogo()
{
    QXLog::pushLog("didFinishedShowLogo");
    Send("didFinishedShowLogo");
}

void BrumeAppController::didFinishedLogin()
{
    QXLog::pushLog("didFinishedLogin");
    Send("didFinishedLogin");
    QXSDK::updateAccountInfoViewController();
}

void BrumeAppController::didFinishedLoginForLink()
{
    QXLog::pushLog("didFinishedLoginForLink");
    Send("didFinishedLoginForLink");
}

void BrumeAppController::didFailedLogin(int code)
{
    QXLog::pushLog("didFailedLogin - code : %d", code);
    Send("didFailedLogin", std::to_string(code));
}

void BrumeAppController::didFinishedLogout()
{
    QXLog::pushLog("didFinishedLogout");
    Send("didFinishedLogout");
}

void BrumeAppController::didFailedLogout()
{
    QXLog::pushLog("didFailedLogout");
    Send("didFailedLogout");
}

void BrumeAppController::didNotConnectedNetwork()
{
    QXLog::pushLog("didNotConnectedNetwork");
}

void BrumeAppController::didAgreedTerms()
{
    QXLog::pushLog("didAgreedTerms");
    Send("didAgreedTerms");
}

void BrumeAppController::didAgreedTermsAndNightPush()
{
    QXLog::pushLog("didAgreedTermsAndNightPush");
    Send("didAgreedTermsAndNightPush");
}

void BrumeAppController::didFinishedAgreedPush()
{
    QXLog::pushLog("didFinishedAgreedPush");
    Send("didFinishedAgreedPush");
}

void BrumeAppController::didReceivePushUrl(const char* url)
{
    QXLog::pushLog("didReceivePushUrl : %s", OrEmpty(url));
    Send("didReceivePushUrl", OrEmpty(url));
}

void BrumeAppController::didFinishedBilling(int result)
{
    QXLog::pushLog("didFinishedBilling : %d", result);
    Send("didFinishedBilling", std::to_string(result));
}

void BrumeAppController::didFinishedGetAccountLinkStatus()
{
    QXLog::pushLog("didFinishedGetAccountLinkStatus");
    Send("didFinishedGetAccountLinkStatus");
}

void BrumeAppController::didReceivedBannerLink(const char* link)
{
    QXLog::pushLog("didReceivedBannerLink - linkURL : %s", OrEmpty(link));
    Send("didReceivedBannerLink", OrEmpty(link));
}

void BrumeAppController::didFinishedBanner(const char* name)
{
    QXLog::pushLog("didFinishedBanner - name : %s", OrEmpty(name));
    Send("didFinishedBanner", OrEmpty(name));
}

void BrumeAppController::didFinishedGetAllProducts(const char* list)
{
    QXLog::pushLog("didFinishedGetAllProducts - list : %s", OrEmpty(list));
    Send("didFinishedGetAllProducts", OrEmpty(list));
}
