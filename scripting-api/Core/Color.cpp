#include "scripting-api/Core/Color.h"

#include <bit>
#include <cmath>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Mathf.h"
#include "scripting-api/Core/StringFormatter.h"

namespace BrumeEngine
{
namespace
{
constexpr const char* kColorFormat = "RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})";
constexpr const char* kColor32Format = "RGBA({0}, {1}, {2}, {3})";
constexpr const char* kBoundsFormat = "Center: {0}, Extents: {1}";

bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

sys::String* Formatted(const char* format, std::initializer_list<sys::Object*> items)
{
    return StringFormatter::Format(format, items.begin(), static_cast<int32_t>(items.size()));
}

// A float already in [0, 255] to a byte by truncation. NaN has no integer
// value: it gives 0 rather than an undefined conversion.
uint8_t TruncatedByte(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(value));
}

uint8_t ChannelToByte(float channel)
{
    if (std::isnan(channel))
        return 0;
    const float clamped = channel < 0.0f ? 0.0f : (channel < 1.0f ? channel : 1.0f);
    return TruncatedByte(clamped * 255.0f);
}

uint8_t LerpByte(uint8_t a, uint8_t b, float t)
{
    const float fa = static_cast<float>(a);
    return TruncatedByte(fa + (static_cast<float>(b) - fa) * t);
}

void ToHsvFromDominant(float offset, float dominant, float first, float second, float& h, float& s, float& v)
{
    v = dominant;
    if (v == 0.0f)
    {
        s = 0.0f;
        h = 0.0f;
        return;
    }
    const float smallest = first < second ? first : second;
    const float spread = v - smallest;
    if (spread != 0.0f)
    {
        s = spread / v;
        h = offset + (first - second) / spread;
    }
    else
    {
        s = 0.0f;
        h = offset + (first - second);
    }
    h = h / 6.0f;
    if (h < 0.0f)
        h = h + 1.0f;
}
} // namespace

// --- Color -----------------------------------------------------------------------------------

Color Color::Lerp(Color a, Color b, float t)
{
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
Color Color::LerpUnclamped(Color a, Color b, float t)
{
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}
Color Color::get_linear() const
{
    return Color(Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a);
}
Color Color::get_gamma() const
{
    return Color(Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a);
}
float Color::get_maxColorComponent() const
{
    return Mathf::Max(Mathf::Max(r, g), b);
}
void Color::ToHsv(Color c, float& h, float& s, float& v)
{
    if (c.b > c.g && c.b > c.r)
        ToHsvFromDominant(4.0f, c.b, c.r, c.g, h, s, v);
    else if (c.g > c.r)
        ToHsvFromDominant(2.0f, c.g, c.b, c.r, h, s, v);
    else
        ToHsvFromDominant(0.0f, c.r, c.g, c.b, h, s, v);
}
bool Color::Equals(const Color& o) const
{
    return SameFloat(r, o.r) && SameFloat(g, o.g) && SameFloat(b, o.b) && SameFloat(a, o.a);
}
bool Color::Equals(sys::Object* other) const
{
    return other != nullptr && other->GetClass() == sys::ValueClass<Color>::Get() &&
           Equals(*static_cast<const Color*>(sys::Unbox(other)));
}
sys::String* Color::ToString() const
{
    return Formatted(kColorFormat, {sys::Box(r), sys::Box(g), sys::Box(b), sys::Box(a)});
}

Color operator+(Color x, Color y)
{
    return Color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
Color operator-(Color x, Color y)
{
    return Color(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
Color operator*(Color x, Color y)
{
    return Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
Color operator*(Color x, float f)
{
    return Color(x.r * f, x.g * f, x.b * f, x.a * f);
}
bool operator==(Color x, Color y)
{
    return x.ToVector4() == y.ToVector4();
}
bool operator!=(Color x, Color y)
{
    return !(x == y);
}

// --- Color32 ---------------------------------------------------------------------------------

Color32 Color32::FromColor(Color c)
{
    return Color32(ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a));
}
Color Color32::ToColor(Color32 c)
{
    return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}
Color32 Color32::Lerp(Color32 x, Color32 y, float t)
{
    t = Mathf::Clamp01(t);
    return Color32(LerpByte(x.r, y.r, t), LerpByte(x.g, y.g, t), LerpByte(x.b, y.b, t), LerpByte(x.a, y.a, t));
}
sys::String* Color32::ToString() const
{
    return Formatted(kColor32Format, {sys::Box(r), sys::Box(g), sys::Box(b), sys::Box(a)});
}

// --- Bounds ----------------------------------------------------------------------------------

void Bounds::SetMinMax(Vector3 min, Vector3 max)
{
    m_Extents = (max - min) * 0.5f;
    m_Center = min + m_Extents;
}
void Bounds::GrowToInclude(Vector3 point)
{
    SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point));
}
bool Bounds::Equals(const Bounds& other) const
{
    return m_Center.Equals(other.m_Center) && m_Extents.Equals(other.m_Extents);
}
bool Bounds::Equals(sys::Object* other) const
{
    return other != nullptr && other->GetClass() == sys::ValueClass<Bounds>::Get() &&
           Equals(*static_cast<const Bounds*>(sys::Unbox(other)));
}
int32_t Bounds::GetHashCode() const
{
    return m_Center.GetHashCode() ^ static_cast<int32_t>(static_cast<uint32_t>(m_Extents.GetHashCode()) << 2);
}
sys::String* Bounds::ToString() const
{
    return Formatted(kBoundsFormat, {sys::Box(m_Center), sys::Box(m_Extents)});
}
bool operator==(const Bounds& a, const Bounds& b)
{
    return a.m_Center == b.m_Center && a.m_Extents == b.m_Extents;
}
bool operator!=(const Bounds& a, const Bounds& b)
{
    return !(a == b);
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_VALUE_TYPE_IMPL(Color, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Color>& c) {
    c.Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a);
    c.Method("ToString", &Color::ToString);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(Color32, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Color32>& c) {
    c.Field("r", &Color32::r).Field("g", &Color32::g).Field("b", &Color32::b).Field("a", &Color32::a);
    c.Method("ToString", &Color32::ToString);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(Bounds, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Bounds>& c) {
    c.Field("m_Center", &Bounds::m_Center).Field("m_Extents", &Bounds::m_Extents);
    c.Method("ToString", &Bounds::ToString);
})
