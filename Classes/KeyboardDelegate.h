#pragma once
// The shell's on-screen keyboard object, reached through Instance (null while
// the application shows no keyboard). The engine's keyboard services forward
// to it; the shell's keyboard view installs itself.
#include <cstdint>

// What setKeyboardParams receives: the shell maps it to keyboard settings.
struct KeyboardParams
{
    int32_t keyboardType = 0;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    const char* text = "";
    const char* placeholder = "";
    int32_t characterLimit = 0;
};

class KeyboardDelegate
{
public:
    virtual ~KeyboardDelegate() = default;

    virtual void setKeyboardParams(const KeyboardParams& params) = 0;
    virtual void show() = 0;
    virtual void textInputLostFocus() = 0;
    virtual void setText(const char* text) = 0;
    virtual const char* getText() const = 0;
    virtual bool active() const = 0;
    virtual int status() const = 0;
    virtual void setCharacterLimit(int limit) = 0;
    virtual void querySelection(int& start, int& length) const = 0;
    virtual void assignSelection(int start, int length) = 0;

    static KeyboardDelegate* Instance() { return Slot(); }
    // Installs the shell's keyboard (borrowed); null removes it.
    static void SetInstance(KeyboardDelegate* keyboard) { Slot() = keyboard; }

private:
    static KeyboardDelegate*& Slot()
    {
        static KeyboardDelegate* s_Instance = nullptr;
        return s_Instance;
    }
};
