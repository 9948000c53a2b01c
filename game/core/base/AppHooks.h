#pragma once
// What the layers below the screens call above themselves: text lookups, the
// popup and the wait indicator. The owners fill their entries when they
// start; tests fill them with fakes. An empty entry is the "when it exists"
// case: no popup, no count, texts as for a missing row (empty).
#include <cstdint>

#include "Runtime/Containers/basic_string.h"

namespace game
{
using PopupCallback = void (*)(int32_t button);

struct AppHooks
{
    // TextTable::GetText (text id, column) of the main text table.
    core::string (*textTableGetText)(int32_t id, int32_t column) = nullptr;
    // TextLocalizer::GetText (text id).
    core::string (*localizerGetText)(int32_t id) = nullptr;
    // ErrorTextTable::GetText (server result code).
    core::string (*errorTextGetText)(int32_t code) = nullptr;
    // PopupManager::Show (type, callback, message, title, delay); an empty
    // title shows the default title.
    void (*popupShow)(int32_t type, PopupCallback callback, const core::string& message, const core::string& title,
                      float delay) = nullptr;
    // WaitIndicator::SetWaiting (waiting, text or null, reset) and ForceReset.
    void (*waitSetWaiting)(bool waiting, const char* text, bool reset) = nullptr;
    void (*waitForceReset)() = nullptr;
    // WaitIndicator::Reset, when a scene controller registers.
    void (*waitReset)() = nullptr;
    // UISceneBase::HidePanels of the current screen root.
    void (*hidePanels)() = nullptr;
    // The popup layer's shared blocking overlay: on unless already in use.
    void (*blockingOverlayShow)() = nullptr;
    // A feature screen of a link: kind 17, 18, 23, 55 or 125 with the value
    // (125 also the extra), or the shared screen of kinds 56 and 58 with mode
    // 1 or 2.
    void (*openFeatureScreen)(int32_t kind, int32_t mode, int32_t value, int32_t extra) = nullptr;
    // The user data's keyed collection's scene change (none yet).
    void (*userDataSceneChanged)() = nullptr;
};

// The one table of the process. Main thread only.
AppHooks& GetAppHooks();

// The entries as calls: an empty entry gives the empty text or does nothing.
core::string HookTextTableGetText(int32_t id, int32_t column);
core::string HookLocalizerGetText(int32_t id);
core::string HookErrorTextGetText(int32_t code);
void HookPopupShow(int32_t type, PopupCallback callback, const core::string& message, const core::string& title,
                   float delay);
void HookWaitSetWaiting(bool waiting, const char* text, bool reset);
void HookWaitReset();
void HookHidePanels();
void HookBlockingOverlayShow();
void HookOpenFeatureScreen(int32_t kind, int32_t mode, int32_t value, int32_t extra);
void HookUserDataSceneChanged();
} // namespace game
