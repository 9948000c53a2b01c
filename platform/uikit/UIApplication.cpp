#include "platform/uikit/UIApplication.h"

#include "platform/foundation/NSLog.h"

int UIApplicationMain(int, char*[], const char*, const char* delegateClassName)
{
    // No application delegate is built yet, so there is no loop to run: the
    // process ends after start-up.
    NSLog("No application loop for %s yet; exiting after start-up", delegateClassName != nullptr ? delegateClassName : "(none)");
    return 0;
}

namespace
{
bool g_IdleTimerDisabled = false;
}

bool UIApplicationIsIdleTimerDisabled()
{
    return g_IdleTimerDisabled;
}

void UIApplicationSetIdleTimerDisabled(bool disabled)
{
    g_IdleTimerDisabled = disabled;
}
