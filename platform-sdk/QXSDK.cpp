#include "platform-sdk/QXSDK.h"

#include <cstdarg>
#include <cstdio>

#include "platform/foundation/NSLog.h"

namespace
{
QXSDKDelegate* g_Delegate = nullptr;

void Record(const std::string& call)
{
    QXSDK::RecordedCalls().push_back(call);
}
} // namespace

void QXUser::setPushToken(const std::string&)
{
    Record("setPushToken");
}

namespace QXSDK
{
void didFinishLaunching(const void*, const NSDictionary&)
{
    Record("didFinishLaunching");
}

void setSharedManagerDelegate(QXSDKDelegate* delegate)
{
    g_Delegate = delegate;
    Record("sharedManager setDelegate");
}

void setDelgate(QXSDKDelegate* delegate)
{
    g_Delegate = delegate;
    Record("setDelgate");
}

QXSDKDelegate* delegate()
{
    return g_Delegate;
}

void didReceiveLocalNotification(const void*)
{
    Record("didReceiveLocalNotification");
}

void didReceiveRemoteNotification(const void*, const NSDictionary&)
{
    Record("didReceiveRemoteNotification");
}

void didRegisterForRemoteNotificationsWithDeviceToken(const void*, const std::string&)
{
    Record("didRegisterForRemoteNotificationsWithDeviceToken");
}

bool openURL(const void*, const std::string& url, const std::string*, const NSValue&)
{
    Record("openURL " + url);
    return true;
}

QXUser* getUser()
{
    return nullptr;
}

void updateAccountInfoViewController()
{
    Record("updateAccountInfoViewController");
}

std::vector<std::string>& RecordedCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void Reset()
{
    g_Delegate = nullptr;
    RecordedCalls().clear();
    QXLog::RecordedLines().clear();
}
} // namespace QXSDK

namespace QXLog
{
void pushLog(const char* format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    RecordedLines().push_back(line);
    NSLog("[QXSDK] %s", line);
}

std::vector<std::string>& RecordedLines()
{
    static std::vector<std::string> lines;
    return lines;
}
} // namespace QXLog
