#pragma once
// Quaternion, Plane, Ray and Placement value types, and Random. Products
// are rounded before they are added, in the order the formulas give.
#include <cstdint>

#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
struct Quaternion
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    Quaternion() = default;
    Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static Quaternion get_identity() { return Quaternion(0.0f, 0.0f, 0.0f, 1.0f); }

    // Internal calls.
    static Quaternion Inverse(Quaternion rotation);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);

    static Quaternion LookRotation(Vector3 forward);
    static float Dot(Quaternion a, Quaternion b);
    static bool IsEqualUsingDot(float dot) { return dot > 0.999999f; }
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);
    static Vector3 MakePositive(Vector3 euler);
    Vector3 get_eulerAngles() const;
    void set_eulerAngles(Vector3 value);

    bool Equals(const Quaternion& other) const;
    bool Equals(sys::Object* other) const;
    int32_t GetHashCode() const;
    sys::String* ToString() const;
};

Quaternion operator*(Quaternion l, Quaternion r);
Vector3 operator*(Quaternion rotation, Vector3 point);
bool operator==(Quaternion a, Quaternion b);
bool operator!=(Quaternion a, Quaternion b);

struct Plane
{
    Vector3 m_Normal;
    float m_Distance = 0.0f;

    Plane() = default;
    Plane(Vector3 inNormal, Vector3 inPoint);
    // Enter is the distance along the ray, negative for a plane behind it.
    bool Raycast(const struct Ray& ray, float& enter) const;
    sys::String* ToString() const;
};

struct Ray
{
    Vector3 m_Origin;
    Vector3 m_Direction;

    Ray() = default;
    Ray(Vector3 origin, Vector3 direction);
    Vector3 get_origin() const { return m_Origin; }
    Vector3 get_direction() const { return m_Direction; }
    Vector3 GetPoint(float distance) const;
    sys::String* ToString() const;
};

struct Placement
{
    Vector3 position;
    Quaternion rotation = Quaternion::get_identity();

    static Placement get_identity() { return Placement(); }
    sys::String* ToString() const;
};

// The engine's shared generator (internal calls).
struct Random
{
    static float Range(float min, float max);
    // From min inclusive to max exclusive; min when equal.
    static int32_t Range(int32_t min, int32_t max);
    static int32_t RandomRangeInt(int32_t min, int32_t max);
    static float get_value();
    static Vector2 get_insideUnitCircle();
};

static_assert(sizeof(Quaternion) == 16 && sizeof(Plane) == 16 && sizeof(Ray) == 24, "engine layouts");
} // namespace BrumeEngine

BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Quaternion)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Plane)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Ray)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Placement)
