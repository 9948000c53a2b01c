#include "game/core/base/AppHooks.h"

namespace game
{
AppHooks& GetAppHooks()
{
    static AppHooks hooks;
    return hooks;
}

core::string HookTextTableGetText(int32_t id, int32_t column)
{
    auto get = GetAppHooks().textTableGetText;
    return get != nullptr ? get(id, column) : core::string();
}

core::string HookLocalizerGetText(int32_t id)
{
    auto get = GetAppHooks().localizerGetText;
    return get != nullptr ? get(id) : core::string();
}

core::string HookErrorTextGetText(int32_t code)
{
    auto get = GetAppHooks().errorTextGetText;
    return get != nullptr ? get(code) : core::string();
}

void HookPopupShow(int32_t type, PopupCallback callback, const core::string& message, const core::string& title,
                   float delay)
{
    if (auto show = GetAppHooks().popupShow)
        show(type, callback, message, title, delay);
}

void HookWaitSetWaiting(bool waiting, const char* text, bool reset)
{
    if (auto set = GetAppHooks().waitSetWaiting)
        set(waiting, text, reset);
}
void HookWaitReset()
{
    if (auto reset = GetAppHooks().waitReset)
        reset();
}

void HookHidePanels()
{
    if (auto hide = GetAppHooks().hidePanels)
        hide();
}

void HookBlockingOverlayShow()
{
    if (auto show = GetAppHooks().blockingOverlayShow)
        show();
}

void HookOpenFeatureScreen(int32_t kind, int32_t mode, int32_t value, int32_t extra)
{
    if (auto open = GetAppHooks().openFeatureScreen)
        open(kind, mode, value, extra);
}

void HookUserDataSceneChanged()
{
    if (auto changed = GetAppHooks().userDataSceneChanged)
        changed();
}
} // namespace game
