#pragma once
// Colour and bounds value types: Color (four float channels), Color32 (four
// byte channels) and Bounds (an axis-aligned box as center and extents).
#include <cstdint>

#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
struct Color
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    Color() = default;
    Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}

    static Color get_red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
    static Color get_green() { return Color(0.0f, 1.0f, 0.0f, 1.0f); }
    static Color get_blue() { return Color(0.0f, 0.0f, 1.0f, 1.0f); }
    static Color get_white() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static Color get_black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    static Color get_clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }
    // 235/255 and 4/255: the engine's yellow is not pure.
    static Color get_yellow() { return Color(1.0f, 0.921568632f, 0.0156862754f, 1.0f); }
    static Color get_cyan() { return Color(0.0f, 1.0f, 1.0f, 1.0f); }
    static Color get_magenta() { return Color(1.0f, 0.0f, 1.0f, 1.0f); }
    static Color get_gray() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    static Color get_grey() { return get_gray(); }

    static Color Lerp(Color a, Color b, float t);
    static Color LerpUnclamped(Color a, Color b, float t);
    Color get_linear() const;
    Color get_gamma() const;
    float get_maxColorComponent() const;
    Vector4 ToVector4() const { return Vector4(r, g, b, a); }
    static Color FromVector4(Vector4 v) { return Color(v.x, v.y, v.z, v.w); }
    // Hue in [0, 1); alpha is ignored.
    static void ToHsv(Color color, float& h, float& s, float& v);

    // Exact per channel (NaN equals NaN, 0 equals -0).
    bool Equals(const Color& other) const;
    bool Equals(sys::Object* other) const;
    int32_t GetHashCode() const { return ToVector4().GetHashCode(); }
    sys::String* ToString() const;
};

Color operator+(Color a, Color b);
Color operator-(Color a, Color b);
Color operator*(Color a, Color b);
Color operator*(Color a, float f);
// Tolerance test of the colours as vectors.
bool operator==(Color a, Color b);
bool operator!=(Color a, Color b);

struct Color32
{
    uint8_t r = 0, g = 0, b = 0, a = 0;

    Color32() = default;
    Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Truncates toward zero; a NaN channel gives 0.
    static Color32 FromColor(Color c);
    static Color ToColor(Color32 c);
    // A NaN t gives a; a NaN result gives 0.
    static Color32 Lerp(Color32 a, Color32 b, float t);
    sys::String* ToString() const;
};

struct Bounds
{
    Vector3 m_Center;
    Vector3 m_Extents;

    Bounds() = default;
    Bounds(Vector3 center, Vector3 size) : m_Center(center), m_Extents(size * 0.5f) {}

    Vector3 get_center() const { return m_Center; }
    void set_center(Vector3 center) { m_Center = center; }
    Vector3 get_extents() const { return m_Extents; }
    void set_extents(Vector3 extents) { m_Extents = extents; }
    Vector3 get_size() const { return m_Extents * 2.0f; }
    void set_size(Vector3 size) { m_Extents = size * 0.5f; }
    Vector3 get_min() const { return m_Center - m_Extents; }
    Vector3 get_max() const { return m_Center + m_Extents; }
    void SetMinMax(Vector3 min, Vector3 max);
    void GrowToInclude(Vector3 point);

    bool Equals(const Bounds& other) const;
    bool Equals(sys::Object* other) const;
    int32_t GetHashCode() const;
    sys::String* ToString() const;
};

bool operator==(const Bounds& a, const Bounds& b);
bool operator!=(const Bounds& a, const Bounds& b);

static_assert(sizeof(Color) == 16 && sizeof(Color32) == 4 && sizeof(Bounds) == 24, "engine layouts");
} // namespace BrumeEngine

BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Color)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Color32)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Bounds)
