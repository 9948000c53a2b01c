#include "PlatformDependent/iPhonePlayer/ApplicationEvents.h"

#include "Classes/AppControllerHooks.h"
#include "Classes/KeyboardDelegate.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "Runtime/BaseClasses/CoreMessages.h"

namespace
{
struct PendingEvents
{
    bool scriptCallback = false;
    bool resignActive = false;
    bool becomeActive = false;
    bool displayListChanged = false;
    bool hideHomeButtonChanged = false;
    bool deferSystemGesturesChanged = false;
};
PendingEvents g_Pending;
void (*g_DisplayListChanged)() = nullptr;

// Clears the flag and says whether it was set.
bool Take(bool& flag)
{
    const bool set = flag;
    flag = false;
    return set;
}
} // namespace

void FlagScriptCallbackPending()
{
    g_Pending.scriptCallback = true;
}

void FlagResignActive()
{
    g_Pending.resignActive = true;
}

void FlagBecomeActive()
{
    g_Pending.becomeActive = true;
}

void FlagDisplayListChanged()
{
    g_Pending.displayListChanged = true;
}

void FlagHideHomeButtonChanged()
{
    g_Pending.hideHomeButtonChanged = true;
}

void FlagDeferSystemGesturesChanged()
{
    g_Pending.deferSystemGesturesChanged = true;
}

bool IsResignActivePending()
{
    return g_Pending.resignActive;
}

bool IsBecomeActivePending()
{
    return g_Pending.becomeActive;
}

void SetDisplayListChangedHandler(void (*handler)())
{
    g_DisplayListChanged = handler;
}

void DeliverApplicationEvents()
{
    if (Take(g_Pending.displayListChanged) && g_DisplayListChanged != nullptr)
        g_DisplayListChanged();
    if (Take(g_Pending.scriptCallback) && GetAppControllerHooks().scriptCallback != nullptr)
        GetAppControllerHooks().scriptCallback();
    if (Take(g_Pending.resignActive))
        SendMessageToActiveGameObjects(kApplicationPause, true);
    if (Take(g_Pending.becomeActive))
        SendMessageToActiveGameObjects(kApplicationPause, false);
}

void DeliverUIRequests()
{
    if (IsKeyboardShowRequested())
    {
        ClearKeyboardShowRequest();
        if (KeyboardDelegate* keyboard = KeyboardDelegate::Instance())
            keyboard->show();
    }
    const AppControllerHooks& hooks = GetAppControllerHooks();
    if (Take(g_Pending.hideHomeButtonChanged) && hooks.notifyHideHomeButtonChange != nullptr)
        hooks.notifyHideHomeButtonChange();
    if (Take(g_Pending.deferSystemGesturesChanged) && hooks.notifyDeferSystemGesturesChange != nullptr)
        hooks.notifyDeferSystemGesturesChange();
}
