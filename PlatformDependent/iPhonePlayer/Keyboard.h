#pragma once
// The engine side of the on-screen keyboard the scripts open: it keeps the
// request and forwards everything else to the shell's keyboard delegate.
#include <cstdint>
#include <string>

struct KeyboardRecord
{
    int32_t keyboardType = 0;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    std::string placeholder;
    int32_t characterLimit = 0;
};

void KeyboardOpen(KeyboardRecord& record, const char* text, int keyboardType, bool autocorrection, bool multiline,
                  bool secure, bool alert, const char* placeholder, int characterLimit);
void KeyboardClose(KeyboardRecord& record);
bool KeyboardIsActive();
// 2 (canceled) when there is no keyboard.
int KeyboardStatus();
// Empty when there is no keyboard.
std::string KeyboardGetText();
void KeyboardSetText(const char* text);
void KeyboardSetActive(bool active);
// Also used when a scene is loaded.
void KeyboardHide();
void KeyboardSetCharacterLimit(KeyboardRecord& record, int limit);
void KeyboardGetSelection(int& start, int& length);
void KeyboardSetSelection(int start, int length);
// Whether KeyboardOpen asked for the keyboard to be shown (DeliverUIRequests shows it).
bool IsKeyboardShowRequested();
void ClearKeyboardShowRequest();
