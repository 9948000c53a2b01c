#include "platform/uikit/UIApplication.h"

#include <csignal>
#include <cstdlib>
#include <map>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSRunLoop.h"

const char* const UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const UIApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
const char* const UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

UIApplication& UIApplication::SharedApplication()
{
    static UIApplication application;
    return application;
}

void UIApplication::Post(const char* name)
{
    NSNotificationCenter::DefaultCenter().PostNotification(name, this);
}

bool UIApplication::Launch(const UIApplicationLaunchOptions& options)
{
    bool launched = true;
    if (m_Delegate != nullptr)
        launched = m_Delegate->willFinishLaunching(*this, options) && m_Delegate->didFinishLaunching(*this, options);
    Post(UIApplicationDidFinishLaunchingNotification);
    return launched;
}

void UIApplication::BecomeActive()
{
    m_State = kActive;
    if (m_Delegate != nullptr)
        m_Delegate->didBecomeActive(*this);
    Post(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::ResignActive()
{
    if (m_Delegate != nullptr)
        m_Delegate->willResignActive(*this);
    m_State = kInactive;
    Post(UIApplicationWillResignActiveNotification);
}

void UIApplication::EnterBackground()
{
    m_State = kBackground;
    if (m_Delegate != nullptr)
        m_Delegate->didEnterBackground(*this);
    Post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::EnterForeground()
{
    if (m_Delegate != nullptr)
        m_Delegate->willEnterForeground(*this);
    m_State = kInactive;
    Post(UIApplicationWillEnterForegroundNotification);
}

void UIApplication::ReceiveMemoryWarning()
{
    if (m_Delegate != nullptr)
        m_Delegate->didReceiveMemoryWarning(*this);
    Post(UIApplicationDidReceiveMemoryWarningNotification);
}

void UIApplication::Terminate()
{
    if (m_Terminated)
        return;
    m_Terminated = true;
    if (m_Delegate != nullptr)
        m_Delegate->willTerminate(*this);
    Post(UIApplicationWillTerminateNotification);
}

void UIApplication::Reset()
{
    m_Delegate = nullptr;
    m_State = kInactive;
    m_IdleTimerDisabled = false;
    m_Terminated = false;
}

namespace
{
std::map<std::string, UIApplicationDelegateFactory>& DelegateClasses()
{
    static std::map<std::string, UIApplicationDelegateFactory> classes;
    return classes;
}

volatile sig_atomic_t g_TerminationSignal = 0;

void OnTerminationSignal(int signal)
{
    g_TerminationSignal = signal;
    NSRunLoop::Main().WakeUpFromSignal();
}

void CheckTerminationSignal()
{
    if (g_TerminationSignal == 0)
        return;
    UIApplication::SharedApplication().Terminate();
    std::exit(0);
}
} // namespace

void RegisterApplicationDelegateClass(const char* name, UIApplicationDelegateFactory factory)
{
    DelegateClasses()[name] = factory;
}

int UIApplicationMain(int, char*[], const char*, const char* delegateClassName)
{
    auto found = DelegateClasses().find(delegateClassName != nullptr ? delegateClassName : "");
    if (found == DelegateClasses().end())
    {
        NSLog("Unable to instantiate the application delegate %s", delegateClassName != nullptr ? delegateClassName : "(none)");
        return 1;
    }
    // Kept for the life of the process, as the platform keeps its delegate.
    static std::unique_ptr<UIApplicationDelegate> s_Delegate;
    s_Delegate = found->second();

    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    UIApplication& application = UIApplication::SharedApplication();
    NSRunLoop& loop = NSRunLoop::Main();
    loop.SetTurnHook(CheckTerminationSignal);
    application.SetDelegate(s_Delegate.get());
    application.Launch(UIApplicationLaunchOptions());
    CheckTerminationSignal();
    application.BecomeActive();
    loop.Run();
    // Stopped from inside (nothing in the system does): end as a termination would.
    application.Terminate();
    std::exit(0);
}

bool UIApplicationIsIdleTimerDisabled()
{
    return UIApplication::SharedApplication().IsIdleTimerDisabled();
}

void UIApplicationSetIdleTimerDisabled(bool disabled)
{
    UIApplication::SharedApplication().SetIdleTimerDisabled(disabled);
}
