#pragma once
#include "Runtime/Math/Vector3f.h"

class Matrix3x3f;

// Rotation quaternion: vector part x, y, z first, scalar w last. Products are
// Hamilton products; in a·b the rotation b applies first. Nothing here
// normalises; rotations are assumed to be of unit length.
struct Quaternionf
{
    float x, y, z, w;

    Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    // Components by index 0-3 in storage order (curve code interpolates each).
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    constexpr bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static const Quaternionf identity;
};

inline constexpr Quaternionf Quaternionf::identity(0.0f, 0.0f, 0.0f, 1.0f);

inline constexpr Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                       a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline constexpr float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

inline constexpr Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }

// v rotated by the unit quaternion q: the vector part of q·v·q*, expanded.
inline constexpr Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

// The order in which the three axis rotations apply to a vector, first letter
// first. The scripting API's Euler angles use kOrderZXY.
enum RotationOrder : int
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
};

// Angles in radians about X, Y and Z. Any other order gives the identity.
Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order);
// Exact conversion through the C library; in gimbal lock the first-applied
// angle becomes 0. Any other order gives (0, 0, 0).
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order);
// Polynomial conversion for bulk use (error about 1e-6 radians); in gimbal lock
// the last-applied angle becomes 0. Any other order gives (0, 0, 0).
Vector3f QuaternionToEulerSimd(const Quaternionf& q, RotationOrder order);

// Unit quaternion of a rotation matrix.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
// Columns right, up, view. False with the identity for a zero view or an up
// parallel to it; false with m untouched when the rebuilt up is not unit length.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& m);
// As above; q is written only on success.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& q);
// Rotation taking the unit vector from to the unit vector to.
void FromToRotation(const Vector3f& from, const Vector3f& to, Matrix3x3f& m);
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
// Spherical interpolation along the shorter arc; t is not clamped.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
// Angle in radians between two rotations.
float AngularDistance(const Quaternionf& a, const Quaternionf& b);
