#pragma once
// The immediate-mode GUI's scripting side as far as the game's debug labels
// use it: GUIStyle (a handle on a native style record) with its normal
// GUIStyleState, GUIContent and GUI.Label. The module draws nothing yet.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Color.h"
#include "scripting-api/Core/Rect.h"

namespace BrumeEngine
{
class GUIStyle;

class GUIStyleState : public sys::Object
{
    BRUME_SCRIPT_CLASS(GUIStyleState, sys::Object)
public:
    // Owning: a native state of its own, freed by the finalizer.
    GUIStyleState();
    // A style's state: the style keeps the record; once the style is gone
    // the handle is zero and every member raises.
    GUIStyleState(GUIStyle* source, intptr_t state);
    ~GUIStyleState() override;

    void set_textColor(Color value);

    intptr_t m_Ptr = 0; // the handle field the engine reads
    GUIStyle* m_SourceStyle = nullptr; // not counted: the style caches this state

private:
    friend class GUIStyle;
    bool m_Borrowed = false;
};

class GUIStyle : public sys::Object
{
    BRUME_SCRIPT_CLASS(GUIStyle, sys::Object)
public:
    GUIStyle();
    ~GUIStyle() override;

    // TextAnchor (2 upper right), points, FontStyle (1 bold).
    void set_alignment(int32_t value);
    void set_fontSize(int32_t value);
    void set_fontStyle(int32_t value);
    // Made on first use, the same object afterwards.
    GUIStyleState* get_normal();

    intptr_t m_Ptr = 0; // the handle field the engine reads

private:
    sys::Ref<GUIStyleState> m_Normal;
};

class GUIContent : public sys::Object
{
    BRUME_SCRIPT_CLASS(GUIContent, sys::Object)
public:
    GUIContent();
    explicit GUIContent(sys::String* text);

    sys::String* get_text() const { return m_Text.Get(); }
    void set_text(sys::String* value) { m_Text = value; }
    sys::String* get_tooltip() const { return m_Tooltip.Get(); }
    void set_tooltip(sys::String* value) { m_Tooltip = value; }

    // The shared text content with this text and an empty tooltip: valid
    // until the next control call.
    static GUIContent* Temp(sys::String* text);

    sys::Ref<sys::String> m_Text; // first field: the engine reads the text here
    sys::Ref<sys::String> m_Tooltip;
};

struct GUI
{
    // The text as the shared temporary content, drawn with the style.
    static void Label(Rect position, sys::String* text, GUIStyle* style);
    static void Label(Rect position, GUIContent* content, GUIStyle* style);
};
} // namespace BrumeEngine
