#pragma once
// Matrix4x4 and Hash128 value types: the fields the engine reads, and what
// the core API uses of them.
#include <cstdint>

#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
struct Quaternion;

struct FrustumPlanes
{
    float left = 0, right = 0, bottom = 0, top = 0, zNear = 0, zFar = 0;
};

// Sixteen floats, column by column (m<row><column>); element index i is row
// i % 4, column i / 4.
struct Matrix4x4
{
    float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
    float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
    float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
    float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

    Matrix4x4() = default;
    Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3);

    static Matrix4x4 get_zero() { return Matrix4x4(); }
    // A copy: callers may change it freely.
    static Matrix4x4 get_identity();

    // IndexOutOfRangeException outside 0-15; a failed write changes nothing.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    // Only the combined index row + 4 * column is checked.
    float get_Item(int32_t row, int32_t column) const { return get_Item(row + column * 4); }
    void set_Item(int32_t row, int32_t column, float value) { set_Item(row + column * 4, value); }
    Vector4 GetColumn(int32_t index) const;
    void SetRow(int32_t index, Vector4 row);

    // The projective transform of (point, 1); w of 0 gives infinities or NaN.
    Vector3 MultiplyPoint(Vector3 point) const;
    Vector3 TransformPointProjective(Vector3 point) const { return MultiplyPoint(point); }
    Vector3 TransformPointAffine(Vector3 point) const;

    // Internal calls.
    static Matrix4x4 TRS(Vector3 translation, const Quaternion& rotation, Vector3 scale);
    static Matrix4x4 Inverse(const Matrix4x4& m);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 Frustum(const FrustumPlanes& planes);
    Matrix4x4 get_inverse() const { return Inverse(*this); }
    FrustumPlanes get_decomposeProjection() const;

    // Column by column with the vectors' exact equality (NaN equals NaN, 0
    // equals -0).
    bool Equals(const Matrix4x4& other) const;
    bool Equals(sys::Object* other) const;
    int32_t GetHashCode() const;
    sys::String* ToString() const;
};

Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs);

struct Hash128
{
    uint64_t u64_0 = 0;
    uint64_t u64_1 = 0;

    // Pairs of hex digits fill the bytes; shorter than 2 characters gives 0.
    static Hash128 Parse(sys::String* text);
    sys::String* ToString() const;
    bool operator==(const Hash128& other) const { return u64_0 == other.u64_0 && u64_1 == other.u64_1; }
};

static_assert(sizeof(Matrix4x4) == 64 && sizeof(Hash128) == 16 && sizeof(FrustumPlanes) == 24, "engine layouts");
} // namespace BrumeEngine

BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Matrix4x4)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::FrustumPlanes)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Hash128)
