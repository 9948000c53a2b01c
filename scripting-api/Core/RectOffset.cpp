#include "scripting-api/Core/RectOffset.h"

#include "Modules/IMGUI/RectOffsetBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/StringFormatter.h"

namespace BrumeEngine
{
namespace RectOffsetCalls
{
BRUME_RECT_OFFSET_BINDINGS(BRUME_SCRIPT_SLOT)
}

namespace
{
constexpr const char* kRectOffsetFormat = "RectOffset (l:{0} r:{1} t:{2} b:{3})";
}

RectOffset::RectOffset() : m_NativeOffset(reinterpret_cast<intptr_t>(RectOffsetCalls::InternalCreate()))
{
}

RectOffset::RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom) : RectOffset()
{
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}

RectOffset::RectOffset(sys::Object* owner, intptr_t source) : m_NativeOffset(source), m_Owner(owner)
{
}

RectOffset::~RectOffset()
{
    if (m_Owner != nullptr)
        return;
    // A finalizer has nobody to raise to: a missing release call leaks the
    // record rather than ending the process.
    try
    {
        Destroy();
    }
    catch (const sys::ScriptException&)
    {
    }
}

void RectOffset::Destroy()
{
    if (m_NativeOffset == 0)
        return;
    RectOffsetCalls::InternalDestroy(reinterpret_cast<void*>(m_NativeOffset));
    m_NativeOffset = 0;
}

sys::String* RectOffset::ToString()
{
    sys::Object* items[] = {sys::Box(get_left()), sys::Box(get_right()), sys::Box(get_top()), sys::Box(get_bottom())};
    return StringFormatter::Format(kRectOffsetFormat, items, 4);
}

int32_t RectOffset::get_left()
{
    return RectOffsetCalls::get_left(this);
}
void RectOffset::set_left(int32_t value)
{
    RectOffsetCalls::set_left(this, value);
}
int32_t RectOffset::get_right()
{
    return RectOffsetCalls::get_right(this);
}
void RectOffset::set_right(int32_t value)
{
    RectOffsetCalls::set_right(this, value);
}
int32_t RectOffset::get_top()
{
    return RectOffsetCalls::get_top(this);
}
void RectOffset::set_top(int32_t value)
{
    RectOffsetCalls::set_top(this, value);
}
int32_t RectOffset::get_bottom()
{
    return RectOffsetCalls::get_bottom(this);
}
void RectOffset::set_bottom(int32_t value)
{
    RectOffsetCalls::set_bottom(this, value);
}
int32_t RectOffset::get_horizontal()
{
    return RectOffsetCalls::get_horizontal(this);
}
int32_t RectOffset::get_vertical()
{
    return RectOffsetCalls::get_vertical(this);
}
} // namespace BrumeEngine

using namespace BrumeEngine;
BRUME_SCRIPT_CLASS_IMPL(RectOffset, "BrumeEngine.CoreModule.dll", "BrumeEngine", [](sys::ClassBuilder<RectOffset>& c) {
    c.Field("m_NativeOffset", &RectOffset::m_NativeOffset, sys::kFieldPrivate)
        .Field("m_Owner", &RectOffset::m_Owner, sys::kFieldPrivate)
        .Method("Destroy", &RectOffset::Destroy)
        .Method("ToString", &RectOffset::ToString, sys::kMethodVirtual)
        .Method("get_left", &RectOffset::get_left)
        .Method("set_left", &RectOffset::set_left)
        .Method("get_right", &RectOffset::get_right)
        .Method("set_right", &RectOffset::set_right)
        .Method("get_top", &RectOffset::get_top)
        .Method("set_top", &RectOffset::set_top)
        .Method("get_bottom", &RectOffset::get_bottom)
        .Method("set_bottom", &RectOffset::set_bottom)
        .Method("get_horizontal", &RectOffset::get_horizontal)
        .Method("get_vertical", &RectOffset::get_vertical);
})
