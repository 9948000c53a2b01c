#include "scripting-api/Core/TouchScreenKeyboard.h"

#include <atomic>

#include "platform/scripting-runtime/InternalCall.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Application.h"

namespace BrumeEngine
{
namespace
{
using Arguments = TouchScreenKeyboard_InternalConstructorHelperArguments;
#define BRUME_KEYBOARD_CALL(name) "BrumeEngine.TouchScreenKeyboard::" name
constinit sys::InternalCall<intptr_t(Arguments*, sys::String*, sys::String*)> s_Construct{BRUME_KEYBOARD_CALL(
    "TouchScreenKeyboard_InternalConstructorHelper(BrumeEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,"
    "System.String,System.String)")};
constinit sys::InternalCall<void(intptr_t)> s_Destroy{BRUME_KEYBOARD_CALL("Internal_Destroy(System.IntPtr)")};
constinit sys::InternalCall<sys::String*(TouchScreenKeyboard*)> s_GetText{BRUME_KEYBOARD_CALL("get_text()")};
constinit sys::InternalCall<void(TouchScreenKeyboard*, sys::String*)> s_SetText{
    BRUME_KEYBOARD_CALL("set_text(System.String)")};
constinit sys::InternalCall<bool(TouchScreenKeyboard*)> s_GetActive{BRUME_KEYBOARD_CALL("get_active()")};
constinit sys::InternalCall<void(TouchScreenKeyboard*, bool)> s_SetActive{
    BRUME_KEYBOARD_CALL("set_active(System.Boolean)")};
constinit sys::InternalCall<int32_t(TouchScreenKeyboard*)> s_GetStatus{BRUME_KEYBOARD_CALL("get_status()")};
constinit sys::InternalCall<void(TouchScreenKeyboard*, int32_t)> s_SetCharacterLimit{
    BRUME_KEYBOARD_CALL("set_characterLimit(System.Int32)")};
constinit sys::InternalCall<void(int32_t*, int32_t*)> s_GetSelection{
    BRUME_KEYBOARD_CALL("GetSelection(System.Int32&,System.Int32&)")};
constinit sys::InternalCall<void(int32_t, int32_t)> s_SetSelection{
    BRUME_KEYBOARD_CALL("SetSelection(System.Int32,System.Int32)")};
#undef BRUME_KEYBOARD_CALL

std::atomic<bool> g_HideInput{false};
} // namespace

TouchScreenKeyboard::TouchScreenKeyboard(sys::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                         bool multiline, bool secure, bool alert, sys::String* textPlaceholder,
                                         int32_t characterLimit)
{
    Arguments arguments;
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alert = alert ? 1u : 0u;
    arguments.characterLimit = characterLimit;
    m_Ptr = s_Construct(&arguments, text, textPlaceholder);
}

TouchScreenKeyboard::~TouchScreenKeyboard()
{
    // Nobody is left to raise to: a missing release call leaks the keyboard
    // rather than ending the process.
    try
    {
        Destroy();
    }
    catch (const sys::ScriptException&)
    {
    }
}

sys::Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(sys::String* text, TouchScreenKeyboardType keyboardType,
                                                        bool autocorrection, bool multiline, bool secure, bool alert,
                                                        sys::String* textPlaceholder, int32_t characterLimit)
{
    sys::Ref<sys::String> placeholder(textPlaceholder != nullptr ? textPlaceholder : sys::String::NewUTF8(""));
    return sys::New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert,
                                         placeholder.Get(), characterLimit);
}

void TouchScreenKeyboard::Destroy()
{
    if (m_Ptr == 0)
        return;
    s_Destroy(m_Ptr);
    m_Ptr = 0;
}

bool TouchScreenKeyboard::get_isSupported()
{
    switch (Application::get_platform())
    {
    case 8:
    case 11:
    case 31:
    case 32: return true;
    default: return false;
    }
}

void TouchScreenKeyboard::set_hideInput(bool value)
{
    g_HideInput.store(value, std::memory_order_relaxed);
}

bool TouchScreenKeyboard::HideInput()
{
    return g_HideInput.load(std::memory_order_relaxed);
}

sys::String* TouchScreenKeyboard::get_text()
{
    return s_GetText(this);
}
void TouchScreenKeyboard::set_text(sys::String* value)
{
    s_SetText(this, value);
}
bool TouchScreenKeyboard::get_active()
{
    return s_GetActive(this);
}
void TouchScreenKeyboard::set_active(bool value)
{
    s_SetActive(this, value);
}
int32_t TouchScreenKeyboard::get_status()
{
    return s_GetStatus(this);
}
void TouchScreenKeyboard::set_characterLimit(int32_t value)
{
    s_SetCharacterLimit(this, value);
}

RangeInt TouchScreenKeyboard::get_selection()
{
    RangeInt selection;
    s_GetSelection(&selection.start, &selection.length);
    return selection;
}

void TouchScreenKeyboard::set_selection(RangeInt value)
{
    s_SetSelection(value.start, value.length);
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_VALUE_TYPE_IMPL(TouchScreenKeyboard_InternalConstructorHelperArguments, kCoreModule, "BrumeEngine",
                             [](sys::ClassBuilder<TouchScreenKeyboard_InternalConstructorHelperArguments>& c) {
                                 using A = TouchScreenKeyboard_InternalConstructorHelperArguments;
                                 c.Field("keyboardType", &A::keyboardType)
                                     .Field("autocorrection", &A::autocorrection)
                                     .Field("multiline", &A::multiline)
                                     .Field("secure", &A::secure)
                                     .Field("alert", &A::alert)
                                     .Field("characterLimit", &A::characterLimit);
                             })
BRUME_SCRIPT_VALUE_TYPE_IMPL(RangeInt, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<RangeInt>& c) {
    c.Field("start", &RangeInt::start).Field("length", &RangeInt::length);
})
BRUME_SCRIPT_CLASS_IMPL(TouchScreenKeyboard, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<TouchScreenKeyboard>& c) {
    c.Flags(sys::kClassSealed)
        .Field("m_Ptr", &TouchScreenKeyboard::m_Ptr, sys::kFieldPrivate)
        .Field("m_CanGetSelection", &TouchScreenKeyboard::m_CanGetSelection, sys::kFieldPrivate)
        .Field("m_CanSetSelection", &TouchScreenKeyboard::m_CanSetSelection, sys::kFieldPrivate)
        .Method("Destroy", &TouchScreenKeyboard::Destroy)
        .Method("get_isSupported", &TouchScreenKeyboard::get_isSupported)
        .Method("set_hideInput", &TouchScreenKeyboard::set_hideInput)
        .Method("get_text", &TouchScreenKeyboard::get_text)
        .Method("set_text", &TouchScreenKeyboard::set_text)
        .Method("get_active", &TouchScreenKeyboard::get_active)
        .Method("set_active", &TouchScreenKeyboard::set_active)
        .Method("get_status", &TouchScreenKeyboard::get_status)
        .Method("set_characterLimit", &TouchScreenKeyboard::set_characterLimit)
        .Method("get_canGetSelection", &TouchScreenKeyboard::get_canGetSelection)
        .Method("get_canSetSelection", &TouchScreenKeyboard::get_canSetSelection)
        .Method("get_selection", &TouchScreenKeyboard::get_selection)
        .Method("set_selection", &TouchScreenKeyboard::set_selection);
})
