#pragma once
// BrumeEngine.TouchScreenKeyboard: the on-screen keyboard of text input. A
// keyboard owns its native keyboard and releases it once: an explicit
// Destroy clears the pointer, so finalization finds nothing left. The
// natives come with the keyboard service; until then every call raises
// MissingMethodException.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine
{
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    NintendoNetworkAccount = 8,
    Social = 9,
    Search = 10,
};

// What the native constructor reads, in this order.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType = 0;
    uint32_t autocorrection = 0;
    uint32_t multiline = 0;
    uint32_t secure = 0;
    uint32_t alert = 0;
    int32_t characterLimit = 0;
};

// A selection: start and length.
struct RangeInt
{
    int32_t start = 0;
    int32_t length = 0;
};

class TouchScreenKeyboard : public sys::Object
{
    BRUME_SCRIPT_CLASS(TouchScreenKeyboard, sys::Object)
public:
    TouchScreenKeyboard() = default;
    TouchScreenKeyboard(sys::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                        bool secure, bool alert, sys::String* textPlaceholder, int32_t characterLimit);
    // The finalizer: releases a native keyboard still held.
    ~TouchScreenKeyboard() override;

    static sys::Ref<TouchScreenKeyboard> Open(sys::String* text,
                                              TouchScreenKeyboardType keyboardType = TouchScreenKeyboardType::Default,
                                              bool autocorrection = true, bool multiline = false, bool secure = false,
                                              bool alert = false, sys::String* textPlaceholder = nullptr,
                                              int32_t characterLimit = 0);
    // Releases the native keyboard at most once.
    void Destroy();

    // iOS, Android and the two console platforms of the engine's numbering.
    static bool get_isSupported();
    static void set_hideInput(bool value);
    static bool HideInput();

    sys::String* get_text();
    void set_text(sys::String* value);
    bool get_active();
    void set_active(bool value);
    int32_t get_status();
    void set_characterLimit(int32_t value);
    bool get_canGetSelection() const { return m_CanGetSelection; }
    bool get_canSetSelection() const { return m_CanSetSelection; }
    RangeInt get_selection();
    void set_selection(RangeInt value);

    intptr_t m_Ptr = 0; // the native keyboard
    bool m_CanGetSelection = false;
    bool m_CanSetSelection = false;
};
} // namespace BrumeEngine

BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::TouchScreenKeyboard_InternalConstructorHelperArguments)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::RangeInt)
