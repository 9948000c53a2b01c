#pragma once
// Rect: an axis-aligned rectangle of x, y, width and height; min and max are
// always derived, and width or height may be negative.
#include <cstdint>

#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
struct Rect
{
    float m_XMin = 0.0f, m_YMin = 0.0f, m_Width = 0.0f, m_Height = 0.0f;

    Rect() = default;
    Rect(float x, float y, float width, float height) : m_XMin(x), m_YMin(y), m_Width(width), m_Height(height) {}
    Rect(Vector2 position, Vector2 size) : Rect(position.x, position.y, size.x, size.y) {}

    static Rect get_zero() { return Rect(); }

    float get_x() const { return m_XMin; }
    void set_x(float v) { m_XMin = v; }
    float get_y() const { return m_YMin; }
    void set_y(float v) { m_YMin = v; }
    float get_width() const { return m_Width; }
    void set_width(float v) { m_Width = v; }
    float get_height() const { return m_Height; }
    void set_height(float v) { m_Height = v; }
    Vector2 get_position() const { return Vector2(m_XMin, m_YMin); }
    Vector2 get_min() const { return Vector2(m_XMin, m_YMin); }
    Vector2 get_max() const { return Vector2(get_maxX(), get_maxY()); }
    Vector2 get_size() const { return Vector2(m_Width, m_Height); }
    Vector2 get_center() const { return Vector2(m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f); }
    float get_minX() const { return m_XMin; }
    float get_minY() const { return m_YMin; }
    float get_maxX() const { return m_XMin + m_Width; }
    float get_maxY() const { return m_YMin + m_Height; }
    // The opposite edge stays where it was.
    void set_minX(float v);
    void set_minY(float v);
    void set_maxX(float v) { m_Width = v - m_XMin; }
    void set_maxY(float v) { m_Height = v - m_YMin; }

    // Left and bottom edges inside, right and top edges outside.
    bool Contains(Vector2 point) const;
    bool Contains(const Vector3& point) const { return Contains(Vector2(point.x, point.y)); }
    // Touching edges do not overlap.
    bool Overlaps(const Rect& other) const;
    bool Overlaps(const Rect& other, bool allowInverse) const;
    static Rect OrderMinMax(Rect rect);

    // Exact per field (NaN equals NaN).
    bool Equals(const Rect& other) const;
    bool Equals(sys::Object* other) const;
    int32_t GetHashCode() const;
    sys::String* ToString() const;
};

// Plain float comparison: a NaN makes rectangles unequal.
bool operator==(const Rect& a, const Rect& b);
bool operator!=(const Rect& a, const Rect& b);

static_assert(sizeof(Rect) == 16, "engine layout");
} // namespace BrumeEngine

BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Rect)
