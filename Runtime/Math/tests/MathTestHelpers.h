#pragma once
// Printing and approximate comparison of math values for the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

inline std::ostream& operator<<(std::ostream& os, const Vector3f& v)
{
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Vector4f& v)
{
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Quaternionf& q)
{
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Matrix4x4f& m)
{
    os << "[";
    for (int r = 0; r < 4; ++r)
        os << (r ? "; " : "") << m.Get(r, 0) << " " << m.Get(r, 1) << " " << m.Get(r, 2) << " " << m.Get(r, 3);
    return os << "]";
}
inline std::ostream& operator<<(std::ostream& os, const Matrix3x3f& m)
{
    os << "[";
    for (int r = 0; r < 3; ++r)
        os << (r ? "; " : "") << m.Get(r, 0) << " " << m.Get(r, 1) << " " << m.Get(r, 2);
    return os << "]";
}

inline ::testing::AssertionResult Near(const Vector3f& a, const Vector3f& b, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << a << " differs from " << b << " by more than " << tolerance;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Near(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << a << " differs from " << b << " by more than " << tolerance;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Near(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    if (Matrix4x4f::CompareApproximately(a, b, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " differs from " << b << " by more than " << tolerance;
}

inline ::testing::AssertionResult Near(const Matrix3x3f& a, const Matrix3x3f& b, float tolerance)
{
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << a << " differs from " << b << " by more than " << tolerance;
    return ::testing::AssertionSuccess();
}

// Same rotation: q and -q are equal rotations.
inline ::testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    if (Near(a, b, tolerance) || Near(a, Quaternionf(-b.x, -b.y, -b.z, -b.w), tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " are not the same rotation";
}
