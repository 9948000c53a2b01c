#include "Modules/IMGUI/GUIStyleBindings.h"

#include "Modules/IMGUI/GUILabel.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

namespace
{
GUIStyle& Style(ScriptingObjectPtr self)
{
    return *static_cast<GUIStyle*>(bindings::RequireHandle(self));
}

GUIStyleState& State(ScriptingObjectPtr self)
{
    return *static_cast<GUIStyleState*>(bindings::RequireHandle(self));
}
} // namespace

void* GUIStyle_Internal_Create(ScriptingObjectPtr)
{
    return BRUME_NEW(GUIStyle, kMemDefault)();
}

void GUIStyle_Internal_Destroy(void* style)
{
    BRUME_DELETE(static_cast<GUIStyle*>(style), kMemDefault);
}

void GUIStyle_set_alignment(ScriptingObjectPtr self, int32_t value)
{
    Style(self).alignment = value;
}

void GUIStyle_set_fontSize(ScriptingObjectPtr self, int32_t value)
{
    Style(self).fontSize = value;
}

void GUIStyle_set_fontStyle(ScriptingObjectPtr self, int32_t value)
{
    Style(self).fontStyle = value;
}

// Only the normal state (0) is kept so far.
void* GUIStyle_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index)
{
    GUIStyle& style = Style(self);
    if (index != 0)
        ScriptingRaiseArgumentException("No style state %d", index);
    return &style.normal;
}

void* GUIStyleState_Init()
{
    return BRUME_NEW(GUIStyleState, kMemDefault)();
}

void GUIStyleState_Cleanup(ScriptingObjectPtr self)
{
    BRUME_DELETE(&State(self), kMemDefault);
}

void GUIStyleState_set_textColor_Injected(ScriptingObjectPtr self, const float* color)
{
    GUIStyleState& state = State(self);
    for (int i = 0; i < 4; ++i)
        state.textColor[i] = color[i];
}

void GUI_DoLabel_Injected(const float* position, ScriptingObjectPtr content, void* style)
{
    bindings::RequireReference(content, "content");
    if (style == nullptr)
        ScriptingRaiseArgumentNullException("style");
    bindings::StringMarshaller text(static_cast<ScriptingStringPtr>(ScriptingObjectGetCachedPtr(content)));
    GUIDrawLabel(position[0], position[1], position[2], position[3], text.IsNull() ? "" : text.CString(),
                 *static_cast<const GUIStyle*>(style));
}
