#include "scripting-api/Core/Rect.h"

#include <bit>
#include <cmath>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/StringFormatter.h"

namespace BrumeEngine
{
namespace
{
constexpr const char* kRectFormat = "(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})";

bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
int32_t Bits(float f)
{
    return std::bit_cast<int32_t>(f);
}
} // namespace

void Rect::set_minX(float v)
{
    m_Width = (m_Width + m_XMin) - v;
    m_XMin = v;
}
void Rect::set_minY(float v)
{
    m_Height = (m_Height + m_YMin) - v;
    m_YMin = v;
}
bool Rect::Contains(Vector2 p) const
{
    return p.x >= m_XMin && p.x < get_maxX() && p.y >= m_YMin && p.y < get_maxY();
}
bool Rect::Overlaps(const Rect& o) const
{
    return o.m_XMin < get_maxX() && o.get_maxX() > m_XMin && o.m_YMin < get_maxY() && o.get_maxY() > m_YMin;
}
bool Rect::Overlaps(const Rect& other, bool allowInverse) const
{
    if (!allowInverse)
        return Overlaps(other);
    return OrderMinMax(*this).Overlaps(OrderMinMax(other));
}
Rect Rect::OrderMinMax(Rect r)
{
    const float maxX = r.get_maxX();
    if (r.m_XMin > maxX)
    {
        r.m_Width = r.m_XMin - maxX;
        r.m_XMin = maxX;
    }
    const float maxY = r.get_maxY();
    if (r.m_YMin > maxY)
    {
        r.m_Height = r.m_YMin - maxY;
        r.m_YMin = maxY;
    }
    return r;
}
bool Rect::Equals(const Rect& o) const
{
    return SameFloat(m_XMin, o.m_XMin) && SameFloat(m_YMin, o.m_YMin) && SameFloat(m_Width, o.m_Width) &&
           SameFloat(m_Height, o.m_Height);
}
bool Rect::Equals(sys::Object* other) const
{
    return other != nullptr && other->GetClass() == sys::ValueClass<Rect>::Get() &&
           Equals(*static_cast<const Rect*>(sys::Unbox(other)));
}
int32_t Rect::GetHashCode() const
{
    return Bits(m_XMin) ^ static_cast<int32_t>(static_cast<uint32_t>(Bits(m_Width)) << 2) ^ (Bits(m_YMin) >> 2) ^
           (Bits(m_Height) >> 1);
}
sys::String* Rect::ToString() const
{
    sys::Object* items[] = {sys::Box(m_XMin), sys::Box(m_YMin), sys::Box(m_Width), sys::Box(m_Height)};
    return StringFormatter::Format(kRectFormat, items, 4);
}
bool operator==(const Rect& a, const Rect& b)
{
    return a.m_XMin == b.m_XMin && a.m_Width == b.m_Width && a.m_YMin == b.m_YMin && a.m_Height == b.m_Height;
}
bool operator!=(const Rect& a, const Rect& b)
{
    return !(a == b);
}
} // namespace BrumeEngine

using namespace BrumeEngine;
BRUME_SCRIPT_VALUE_TYPE_IMPL(Rect, "BrumeEngine.CoreModule.dll", "BrumeEngine", [](sys::ClassBuilder<Rect>& c) {
    c.Field("m_XMin", &Rect::m_XMin).Field("m_YMin", &Rect::m_YMin).Field("m_Width", &Rect::m_Width);
    c.Field("m_Height", &Rect::m_Height).Method("ToString", &Rect::ToString);
})
