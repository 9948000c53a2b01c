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
} // namespace game
