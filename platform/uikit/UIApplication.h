#pragma once

// The application object, its delegate protocol and the application loop.
// UIApplicationMain makes the delegate of the named class, launches, makes
// the application active and turns the main run loop until the application
// terminates. SIGTERM and SIGINT become a termination on the main thread,
// after which the process exits with status 0. Tests drive the lifecycle
// through the application object.

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSValue.h"

// A local notification as the platform delivers it.
struct UILocalNotification
{
    std::string alertTitle;
    std::string alertBody;
    NSDictionary userInfo;
};

struct UIApplicationLaunchOptions
{
    // UIApplicationLaunchOptionsLocalNotificationKey
    std::shared_ptr<UILocalNotification> localNotification;
};

// What a background fetch found (the completion handler's argument).
enum UIBackgroundFetchResult
{
    UIBackgroundFetchResultNewData = 0,
    UIBackgroundFetchResultNoData = 1,
    UIBackgroundFetchResultFailed = 2,
};

class UIApplication;

class UIApplicationDelegate
{
public:
    virtual ~UIApplicationDelegate() = default;

    virtual bool willFinishLaunching(UIApplication&, const UIApplicationLaunchOptions&) { return true; }
    virtual bool didFinishLaunching(UIApplication&, const UIApplicationLaunchOptions&) { return true; }
    virtual void didBecomeActive(UIApplication&) {}
    virtual void willResignActive(UIApplication&) {}
    virtual void didEnterBackground(UIApplication&) {}
    virtual void willEnterForeground(UIApplication&) {}
    virtual void didReceiveMemoryWarning(UIApplication&) {}
    virtual void willTerminate(UIApplication&) {}

    virtual void didReceiveLocalNotification(UIApplication&, const UILocalNotification&) {}
    virtual void didReceiveRemoteNotification(UIApplication&, const NSDictionary&) {}
    virtual void didReceiveRemoteNotificationWithHandler(UIApplication&, const NSDictionary&,
                                                         const std::function<void(UIBackgroundFetchResult)>&)
    {
    }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const std::string&) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const NSError&) {}
    // `sourceApplication` null and `annotation` nil when the opener gave none.
    virtual bool openURL(UIApplication&, const std::string&, const std::string*, const NSValue&) { return false; }
};

// Notification names posted on the default centre with the application as object.
extern const char* const UIApplicationDidFinishLaunchingNotification;
extern const char* const UIApplicationDidBecomeActiveNotification;
extern const char* const UIApplicationWillResignActiveNotification;
extern const char* const UIApplicationDidEnterBackgroundNotification;
extern const char* const UIApplicationWillEnterForegroundNotification;
extern const char* const UIApplicationDidReceiveMemoryWarningNotification;
extern const char* const UIApplicationWillTerminateNotification;

class UIApplication
{
public:
    enum State
    {
        kActive,
        kInactive,
        kBackground,
    };

    static UIApplication& SharedApplication();

    UIApplicationDelegate* Delegate() const { return m_Delegate; }
    // Borrowed; tests install their own.
    void SetDelegate(UIApplicationDelegate* delegate) { m_Delegate = delegate; }
    State ApplicationState() const { return m_State; }

    // While disabled the device never dims or sleeps for lack of touches.
    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }
    bool IsIgnoringInteractionEvents() const { return false; }

    // The lifecycle, each step calling the delegate, then posting its notification.
    bool Launch(const UIApplicationLaunchOptions& options);
    void BecomeActive();
    void ResignActive();
    void EnterBackground();
    void EnterForeground();
    void ReceiveMemoryWarning();
    // Calls willTerminate once; the caller ends the process.
    void Terminate();
    bool IsTerminated() const { return m_Terminated; }

    // Back to the start state without a delegate (tests).
    void Reset();

private:
    UIApplication() = default;
    void Post(const char* name);

    UIApplicationDelegate* m_Delegate = nullptr;
    State m_State = kInactive;
    bool m_IdleTimerDisabled = false;
    bool m_Terminated = false;
};

typedef std::unique_ptr<UIApplicationDelegate> (*UIApplicationDelegateFactory)();
// The delegate classes UIApplicationMain can make, by name.
void RegisterApplicationDelegateClass(const char* name, UIApplicationDelegateFactory factory);

// Returns 1 when no delegate class of that name is registered; otherwise
// ends the process after termination and does not return.
int UIApplicationMain(int argc, char* argv[], const char* principalClassName, const char* delegateClassName);

// The shared application's idle timer.
bool UIApplicationIsIdleTimerDisabled();
void UIApplicationSetIdleTimerDisabled(bool disabled);
