#pragma once
// Seam until the maker's platform SDK lands: the calls the application shell
// makes on it, recorded in order so tests can read them, and the delegate
// protocol through which the SDK reports its results.
#include <string>
#include <vector>

#include "platform/foundation/NSValue.h"

class QXSDKDelegate
{
public:
    virtual ~QXSDKDelegate() = default;
    virtual void didFinishedShowLogo() {}
    virtual void didFinishedLogin() {}
    virtual void didFinishedLoginForLink() {}
    virtual void didFailedLogin(int) {}
    virtual void didFinishedLogout() {}
    virtual void didFailedLogout() {}
    virtual void didNotConnectedNetwork() {}
    virtual void didAgreedTerms() {}
    virtual void didAgreedTermsAndNightPush() {}
    virtual void didFinishedAgreedPush() {}
    // String arguments may be nil (null).
    virtual void didReceivePushUrl(const char*) {}
    virtual void didFinishedBilling(int) {}
    virtual void didFinishedGetAccountLinkStatus() {}
    virtual void didReceivedBannerLink(const char*) {}
    virtual void didFinishedBanner(const char*) {}
    virtual void didFinishedGetAllProducts(const char*) {}
};

// The signed-in user; none until the SDK's login exists.
class QXUser
{
public:
    void setPushToken(const std::string& token);
};

namespace QXSDK
{
void didFinishLaunching(const void* application, const NSDictionary& launchOptions);
// The shared manager's delegate (borrowed).
void setSharedManagerDelegate(QXSDKDelegate* delegate);
void setDelgate(QXSDKDelegate* delegate);
QXSDKDelegate* delegate();
void didReceiveLocalNotification(const void* application);
void didReceiveRemoteNotification(const void* application, const NSDictionary& payload);
void didRegisterForRemoteNotificationsWithDeviceToken(const void* application, const std::string& token);
bool openURL(const void* application, const std::string& url, const std::string* sourceApplication,
             const NSValue& annotation);
QXUser* getUser();
void updateAccountInfoViewController();

// What the shell called, in order (tests).
std::vector<std::string>& RecordedCalls();
void Reset();
} // namespace QXSDK

namespace QXLog
{
void pushLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The lines logged so far (tests).
std::vector<std::string>& RecordedLines();
} // namespace QXLog
