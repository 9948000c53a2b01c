#include "PlatformDependent/iPhonePlayer/Keyboard.h"

#include "Classes/KeyboardDelegate.h"

namespace
{
bool g_ShowRequested = false;
} // namespace

void KeyboardOpen(KeyboardRecord& record, const char* text, int keyboardType, bool autocorrection, bool multiline,
                  bool secure, bool alert, const char* placeholder, int characterLimit)
{
    record.keyboardType = keyboardType;
    record.placeholder = placeholder != nullptr ? placeholder : "";
    record.autocorrection = autocorrection;
    record.multiline = multiline;
    record.secure = secure;
    record.alert = alert;
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Instance())
    {
        KeyboardParams params;
        params.keyboardType = keyboardType;
        params.autocorrection = autocorrection;
        params.multiline = multiline;
        params.secure = secure;
        params.alert = alert;
        params.text = text != nullptr ? text : "";
        params.placeholder = record.placeholder.c_str();
        params.characterLimit = characterLimit;
        keyboard->setKeyboardParams(params);
    }
    g_ShowRequested = true;
}

void KeyboardClose(KeyboardRecord& record)
{
    record.placeholder.clear();
    record.placeholder.shrink_to_fit();
}

bool KeyboardIsActive()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    return keyboard != nullptr && keyboard->active();
}

int KeyboardStatus()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    return keyboard != nullptr ? keyboard->status() : 2;
}

std::string KeyboardGetText()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    const char* text = keyboard != nullptr ? keyboard->getText() : nullptr;
    return text != nullptr ? text : "";
}

void KeyboardSetText(const char* text)
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Instance())
        keyboard->setText(text != nullptr ? text : "");
}

void KeyboardSetActive(bool active)
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    if (keyboard == nullptr)
        return;
    if (active)
        keyboard->show();
    else
        keyboard->textInputLostFocus();
}

void KeyboardHide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Instance())
        keyboard->textInputLostFocus();
}

void KeyboardSetCharacterLimit(KeyboardRecord& record, int limit)
{
    record.characterLimit = limit;
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Instance())
        keyboard->setCharacterLimit(limit);
}

void KeyboardGetSelection(int& start, int& length)
{
    start = length = 0;
    if (const KeyboardDelegate* keyboard = KeyboardDelegate::Instance())
        keyboard->querySelection(start, length);
}

void KeyboardSetSelection(int start, int length)
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Instance())
        keyboard->assignSelection(start, length);
}

bool IsKeyboardShowRequested()
{
    return g_ShowRequested;
}

void ClearKeyboardShowRequest()
{
    g_ShowRequested = false;
}
