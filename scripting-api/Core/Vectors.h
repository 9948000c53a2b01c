#pragma once
// The vector value types: plain structs in the engine's field order. Float
// arithmetic is single precision in the order written (the library builds
// with -ffp-contract=off, so no product is fused into a sum).
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine
{
struct Vector3;

struct Vector2
{
    float x = 0.0f, y = 0.0f;

    Vector2() = default;
    Vector2(float x_, float y_) : x(x_), y(y_) {}

    static Vector2 get_zero() { return Vector2(0.0f, 0.0f); }
    static Vector2 get_one() { return Vector2(1.0f, 1.0f); }
    static Vector2 get_up() { return Vector2(0.0f, 1.0f); }
    static Vector2 get_right() { return Vector2(1.0f, 0.0f); }

    // IndexOutOfRangeException outside 0-1.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    void Set(float x_, float y_)
    {
        x = x_;
        y = y_;
    }

    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static Vector2 Scale(Vector2 a, Vector2 b);
    void Scale(Vector2 scale);
    void Normalize();
    Vector2 get_normalized() const;
    float get_magnitude() const;
    float get_sqrMagnitude() const;
    static float SqrMagnitude(Vector2 a);
    static float Dot(Vector2 a, Vector2 b);
    static float Angle(Vector2 from, Vector2 to);
    static float Distance(Vector2 a, Vector2 b);

    bool Equals(const Vector2& other) const;
    bool Equals(sys::Object* other) const;
    int32_t GetHashCode() const;
    sys::String* ToString() const;
    sys::String* ToString(sys::String* format) const;

    static Vector2 op_Implicit_FromVector3(const Vector3& v);
    static Vector3 op_Implicit_ToVector3(Vector2 v);
};

Vector2 operator+(Vector2 a, Vector2 b);
Vector2 operator-(Vector2 a, Vector2 b);
Vector2 operator-(Vector2 a);
Vector2 operator*(Vector2 a, float d);
Vector2 operator*(float d, Vector2 a);
Vector2 operator/(Vector2 a, float d);
// Tolerance tests: squared distance below 9.99999944e-11.
bool operator==(Vector2 a, Vector2 b);
bool operator!=(Vector2 a, Vector2 b);

struct Vector3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}

    static Vector3 get_zero() { return Vector3(0.0f, 0.0f, 0.0f); }
    static Vector3 get_one() { return Vector3(1.0f, 1.0f, 1.0f); }
    static Vector3 get_up() { return Vector3(0.0f, 1.0f, 0.0f); }
    static Vector3 get_down() { return Vector3(0.0f, -1.0f, 0.0f); }
    static Vector3 get_left() { return Vector3(-1.0f, 0.0f, 0.0f); }
    static Vector3 get_right() { return Vector3(1.0f, 0.0f, 0.0f); }
    static Vector3 get_forward() { return Vector3(0.0f, 0.0f, 1.0f); }
    static Vector3 get_back() { return Vector3(0.0f, 0.0f, -1.0f); }

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    void Set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }

    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 StepTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    static Vector3 Scale(Vector3 a, Vector3 b);
    static Vector3 Cross(Vector3 lhs, Vector3 rhs);
    static Vector3 Reflect(Vector3 inDirection, Vector3 inNormal);
    static Vector3 Normalize(Vector3 value);
    void Normalize();
    Vector3 get_normalized() const;
    static float Dot(Vector3 a, Vector3 b);
    static float Angle(Vector3 from, Vector3 to);
    static float Distance(Vector3 a, Vector3 b);
    static Vector3 LimitLength(Vector3 vector, float maxLength);
    static float Magnitude(Vector3 v);
    float get_magnitude() const;
    static float SqrMagnitude(Vector3 v);
    float get_sqrMagnitude() const;
    static Vector3 Min(Vector3 lhs, Vector3 rhs);
    static Vector3 Max(Vector3 lhs, Vector3 rhs);

    bool Equals(const Vector3& other) const;
    bool Equals(sys::Object* other) const;
    int32_t GetHashCode() const;
    sys::String* ToString() const;
    sys::String* ToString(sys::String* format) const;
};

Vector3 operator+(Vector3 a, Vector3 b);
Vector3 operator-(Vector3 a, Vector3 b);
Vector3 operator-(Vector3 a);
Vector3 operator*(Vector3 a, float d);
Vector3 operator*(float d, Vector3 a);
Vector3 operator/(Vector3 a, float d);
bool operator==(Vector3 a, Vector3 b);
bool operator!=(Vector3 a, Vector3 b);

struct Vector4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    Vector4() = default;
    Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    Vector4(float x_, float y_) : x(x_), y(y_) {}

    static Vector4 get_zero() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
    static Vector4 get_one() { return Vector4(1.0f, 1.0f, 1.0f, 1.0f); }

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    static float Dot(Vector4 a, Vector4 b);
    static float SqrMagnitude(Vector4 a);
    float get_sqrMagnitude() const;
    float get_magnitude() const;

    bool Equals(const Vector4& other) const;
    bool Equals(sys::Object* other) const;
    int32_t GetHashCode() const;
    sys::String* ToString() const;

    static Vector4 FromVector3(const Vector3& v) { return Vector4(v.x, v.y, v.z, 0.0f); }
    static Vector4 FromVector2(Vector2 v) { return Vector4(v.x, v.y, 0.0f, 0.0f); }
    Vector3 ToVector3() const { return Vector3(x, y, z); }
    Vector2 ToVector2() const { return Vector2(x, y); }
};

Vector4 operator+(Vector4 a, Vector4 b);
Vector4 operator-(Vector4 a, Vector4 b);
Vector4 operator*(Vector4 a, float d);
Vector4 operator/(Vector4 a, float d);
bool operator==(Vector4 a, Vector4 b);
bool operator!=(Vector4 a, Vector4 b);

struct Vector2Int
{
    int32_t m_X = 0, m_Y = 0;

    Vector2Int() = default;
    Vector2Int(int32_t x, int32_t y) : m_X(x), m_Y(y) {}
    int32_t get_x() const { return m_X; }
    int32_t get_y() const { return m_Y; }
    Vector2 op_Implicit() const { return Vector2(static_cast<float>(m_X), static_cast<float>(m_Y)); }
    bool Equals(const Vector2Int& other) const { return m_X == other.m_X && m_Y == other.m_Y; }
    bool Equals(sys::Object* other) const;
    int32_t GetHashCode() const;
    sys::String* ToString() const;
};

struct Vector3Int
{
    int32_t m_X = 0, m_Y = 0, m_Z = 0;

    Vector3Int() = default;
    Vector3Int(int32_t x, int32_t y, int32_t z) : m_X(x), m_Y(y), m_Z(z) {}
    int32_t get_x() const { return m_X; }
    int32_t get_y() const { return m_Y; }
    int32_t get_z() const { return m_Z; }
    bool Equals(const Vector3Int& other) const { return m_X == other.m_X && m_Y == other.m_Y && m_Z == other.m_Z; }
    bool Equals(sys::Object* other) const;
    int32_t GetHashCode() const;
    sys::String* ToString() const;
};

inline bool operator==(const Vector3Int& a, const Vector3Int& b)
{
    return a.Equals(b);
}

static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16, "engine layouts");
static_assert(sizeof(Vector2Int) == 8 && sizeof(Vector3Int) == 12, "engine layouts");
} // namespace BrumeEngine

BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Vector2)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Vector3)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Vector4)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Vector2Int)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Vector3Int)
