#include "scripting-api/Core/GUI.h"

#include "Modules/IMGUI/GUIStyleBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace GUIStyleCalls
{
BRUME_GUI_STYLE_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace GUIStyleStateCalls
{
BRUME_GUI_STYLE_STATE_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace GUICalls
{
BRUME_GUI_BINDINGS(BRUME_SCRIPT_SLOT)
}

// --- GUIStyleState -----------------------------------------------------------------------------

GUIStyleState::GUIStyleState() : m_Ptr(reinterpret_cast<intptr_t>(GUIStyleStateCalls::Init()))
{
}

GUIStyleState::GUIStyleState(GUIStyle* source, intptr_t state) : m_Ptr(state), m_SourceStyle(source), m_Borrowed(true)
{
}

GUIStyleState::~GUIStyleState()
{
    if (m_Borrowed || m_Ptr == 0)
        return;
    // A finalizer has nobody to raise to.
    try
    {
        GUIStyleStateCalls::Cleanup(this);
    }
    catch (const sys::ScriptException&)
    {
    }
    m_Ptr = 0;
}

void GUIStyleState::set_textColor(Color value)
{
    GUIStyleStateCalls::set_textColor_Injected(this, &value.r);
}

// --- GUIStyle ----------------------------------------------------------------------------------

GUIStyle::GUIStyle()
{
    m_Ptr = reinterpret_cast<intptr_t>(GUIStyleCalls::Internal_Create(this));
}

GUIStyle::~GUIStyle()
{
    // A state that outlives its style must not reach the freed record.
    if (m_Normal != nullptr)
    {
        m_Normal->m_Ptr = 0;
        m_Normal->m_SourceStyle = nullptr;
    }
    if (m_Ptr == 0)
        return;
    try
    {
        GUIStyleCalls::Internal_Destroy(reinterpret_cast<void*>(m_Ptr));
    }
    catch (const sys::ScriptException&)
    {
    }
    m_Ptr = 0;
}

void GUIStyle::set_alignment(int32_t value)
{
    GUIStyleCalls::set_alignment(this, value);
}

void GUIStyle::set_fontSize(int32_t value)
{
    GUIStyleCalls::set_fontSize(this, value);
}

void GUIStyle::set_fontStyle(int32_t value)
{
    GUIStyleCalls::set_fontStyle(this, value);
}

GUIStyleState* GUIStyle::get_normal()
{
    if (m_Normal == nullptr)
        m_Normal = sys::New<GUIStyleState>(this, reinterpret_cast<intptr_t>(GUIStyleCalls::GetStyleStatePtr(this, 0)));
    return m_Normal.Get();
}

// --- GUIContent --------------------------------------------------------------------------------

GUIContent::GUIContent() : m_Text(sys::String::NewUTF8("")), m_Tooltip(sys::String::NewUTF8(""))
{
}

GUIContent::GUIContent(sys::String* text) : m_Text(text), m_Tooltip(sys::String::NewUTF8(""))
{
}

GUIContent* GUIContent::Temp(sys::String* text)
{
    // Kept for the life of the process (counted once, never released).
    static GUIContent* const s_Text = [] {
        sys::Ref<GUIContent> content = sys::New<GUIContent>();
        content->AddRef();
        return content.Get();
    }();
    s_Text->m_Text = text;
    s_Text->m_Tooltip = sys::String::NewUTF8("");
    return s_Text;
}

// --- GUI ---------------------------------------------------------------------------------------

void GUI::Label(Rect position, sys::String* text, GUIStyle* style)
{
    Label(position, GUIContent::Temp(text), style);
}

void GUI::Label(Rect position, GUIContent* content, GUIStyle* style)
{
    if (style == nullptr)
        RaiseArgumentNullException("style");
    GUICalls::DoLabel_Injected(&position.m_XMin, content, reinterpret_cast<void*>(style->m_Ptr));
}
} // namespace BrumeEngine

using namespace BrumeEngine;
BRUME_SCRIPT_CLASS_IMPL(GUIStyleState, "BrumeEngine.IMGUIModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<GUIStyleState>& c) {
                            c.Field("m_Ptr", &GUIStyleState::m_Ptr, sys::kFieldPrivate)
                                .Method("set_textColor", &GUIStyleState::set_textColor);
                        })
BRUME_SCRIPT_CLASS_IMPL(GUIStyle, "BrumeEngine.IMGUIModule.dll", "BrumeEngine", [](sys::ClassBuilder<GUIStyle>& c) {
    c.Field("m_Ptr", &GUIStyle::m_Ptr, sys::kFieldPrivate)
        .Method("set_alignment", &GUIStyle::set_alignment)
        .Method("set_fontSize", &GUIStyle::set_fontSize)
        .Method("set_fontStyle", &GUIStyle::set_fontStyle)
        .Method("get_normal", &GUIStyle::get_normal);
})
BRUME_SCRIPT_CLASS_IMPL(GUIContent, "BrumeEngine.IMGUIModule.dll", "BrumeEngine", [](sys::ClassBuilder<GUIContent>& c) {
    c.Field("m_Text", &GUIContent::m_Text, sys::kFieldPrivate)
        .Field("m_Tooltip", &GUIContent::m_Tooltip, sys::kFieldPrivate)
        .Method("get_text", &GUIContent::get_text)
        .Method("set_text", &GUIContent::set_text)
        .Method("get_tooltip", &GUIContent::get_tooltip)
        .Method("set_tooltip", &GUIContent::set_tooltip);
})
