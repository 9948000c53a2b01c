#include "Modules/IMGUI/RectOffsetBindings.h"

#include "Modules/IMGUI/GUIStyleBindings.h"
#include "Modules/IMGUI/RectOffset.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Utilities/GlobalCallbackLists.h"

namespace
{
RectOffset& Record(ScriptingObjectPtr self)
{
    return *static_cast<RectOffset*>(bindings::RequireHandle(self));
}

const InternalCallEntry kIMGUIInternalCalls[] = {
    BRUME_GUI_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_GUI_STYLE_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_GUI_STYLE_STATE_BINDINGS(BRUME_BINDING_ENTRY)
    BRUME_RECT_OFFSET_BINDINGS(BRUME_BINDING_ENTRY)
};
} // namespace

void* RectOffset_InternalCreate()
{
    return BRUME_NEW(RectOffset, kMemDefault)();
}

void RectOffset_InternalDestroy(void* record)
{
    BRUME_DELETE(static_cast<RectOffset*>(record), kMemDefault);
}

int32_t RectOffset_get_left(ScriptingObjectPtr self)
{
    return Record(self).left;
}
int32_t RectOffset_get_right(ScriptingObjectPtr self)
{
    return Record(self).right;
}
int32_t RectOffset_get_top(ScriptingObjectPtr self)
{
    return Record(self).top;
}
int32_t RectOffset_get_bottom(ScriptingObjectPtr self)
{
    return Record(self).bottom;
}
void RectOffset_set_left(ScriptingObjectPtr self, int32_t value)
{
    Record(self).left = value;
}
void RectOffset_set_right(ScriptingObjectPtr self, int32_t value)
{
    Record(self).right = value;
}
void RectOffset_set_top(ScriptingObjectPtr self, int32_t value)
{
    Record(self).top = value;
}
void RectOffset_set_bottom(ScriptingObjectPtr self, int32_t value)
{
    Record(self).bottom = value;
}
int32_t RectOffset_get_horizontal(ScriptingObjectPtr self)
{
    return Record(self).GetHorizontal();
}
int32_t RectOffset_get_vertical(ScriptingObjectPtr self)
{
    return Record(self).GetVertical();
}

void RegisterIMGUIBindings()
{
    for (const InternalCallEntry& entry : kIMGUIInternalCalls)
        ScriptingRegisterInternalCall(entry.name, entry.function);
}

namespace
{
void InitializeModule(void*)
{
    RegisterIMGUIBindings();
}

const char kModuleDescriptor[] = "IMGUI";

void RegisterModule(GlobalCallbackLists& lists)
{
    lists.moduleRecords.push_back(kModuleDescriptor);
    lists.moduleInitialize.Register(&InitializeModule);
}

// The player links the module whole, so this runs at every engine start.
ModuleRegistration s_ModuleRegistration(&RegisterModule);
} // namespace
