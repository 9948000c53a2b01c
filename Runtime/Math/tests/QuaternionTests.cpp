#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Math/Random.h"
#include "Runtime/Math/tests/MathTestHelpers.h"

namespace
{
constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2.0f;

const RotationOrder kAllOrders[] = {kOrderXYZ, kOrderXZY, kOrderYZX, kOrderYXZ, kOrderZXY, kOrderZYX};

Quaternionf AxisQuaternion(int axis, float angle)
{
    Quaternionf q(0, 0, 0, std::cos(angle * 0.5f));
    q[axis] = std::sin(angle * 0.5f);
    return q;
}

Matrix3x3f MatrixOf(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return m;
}

float AngleBetween(const Quaternionf& a, const Quaternionf& b)
{
    return AngularDistance(a, b);
}
} // namespace

TEST(Quaternionf, EulerOrdersApplyTheFirstLetterFirst)
{
    // For each order: the axes as applied to a vector, first to last.
    const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    const Vector3f angles(0.4f, -0.9f, 1.3f);
    const Vector3f v(0.3f, -2.0f, 1.5f);
    for (RotationOrder order : kAllOrders)
    {
        SCOPED_TRACE(order);
        const Quaternionf q = EulerToQuaternion(angles, order);
        Vector3f expected = v;
        for (int axis : axes[order])
            expected = MatrixOf(AxisQuaternion(axis, angles[axis])).MultiplyVector3(expected);
        EXPECT_TRUE(Near(MatrixOf(q).MultiplyVector3(v), expected, 2e-6f));
        EXPECT_TRUE(Near(RotateVectorByQuat(q, v), expected, 2e-6f));
    }
}

TEST(Quaternionf, EulerRoundTripInEveryOrder)
{
    Rand rand(1234);
    for (RotationOrder order : kAllOrders)
    {
        for (int i = 0; i < 200; ++i)
        {
            const Vector3f angles((rand.GetFloat() * 2 - 1) * 1.2f, (rand.GetFloat() * 2 - 1) * 1.2f,
                                  (rand.GetFloat() * 2 - 1) * 1.2f);
            SCOPED_TRACE(::testing::Message() << "order " << order << " angles " << angles);
            const Quaternionf q = EulerToQuaternion(angles, order);
            EXPECT_TRUE(Near(QuaternionToEuler(q, order), angles, 1e-5f));
            EXPECT_TRUE(Near(QuaternionToEulerSimd(q, order), angles, 1e-5f));
        }
    }
}

TEST(Quaternionf, GimbalLockIsResolvedDifferentlyByEachConversion)
{
    // The exact conversion zeroes the first-applied angle, the four-lane one the
    // last-applied angle; both describe the same rotation.
    const struct
    {
        RotationOrder order;
        Vector3f angles, exact, simd;
    } cases[] = {
        {kOrderXYZ, Vector3f(0.3f, kHalfPi, 0.7f), Vector3f(0, kHalfPi, 0.4f), Vector3f(-0.4f, kHalfPi, 0)},
        {kOrderXYZ, Vector3f(0.3f, -kHalfPi, 0.7f), Vector3f(0, -kHalfPi, 1.0f), Vector3f(1.0f, -kHalfPi, 0)},
        {kOrderZXY, Vector3f(kHalfPi, 0.5f, 0.7f), Vector3f(kHalfPi, -0.2f, 0), Vector3f(kHalfPi, 0, 0.2f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "order " << c.order << " angles " << c.angles);
        const Quaternionf q = EulerToQuaternion(c.angles, c.order);
        const Vector3f exact = QuaternionToEuler(q, c.order);
        const Vector3f simd = QuaternionToEulerSimd(q, c.order);
        EXPECT_TRUE(Near(exact, c.exact, 1e-3f));
        EXPECT_TRUE(Near(simd, c.simd, 1e-3f));
        // Near the lock the middle angle is only good to about 1e-3.
        EXPECT_LT(AngleBetween(EulerToQuaternion(exact, c.order), q), 2e-3f);
        EXPECT_LT(AngleBetween(EulerToQuaternion(simd, c.order), q), 2e-3f);
    }
}

TEST(Quaternionf, GimbalLockInEveryOrderKeepsTheRotation)
{
    // The middle axis of each order (the one at +-90 degrees in gimbal lock).
    const int middleAxis[6] = {1, 2, 2, 0, 0, 1};
    Rand rand(5);
    for (RotationOrder order : kAllOrders)
    {
        for (float middle : {kHalfPi, -kHalfPi})
        {
            Vector3f angles((rand.GetFloat() * 2 - 1) * 1.2f, (rand.GetFloat() * 2 - 1) * 1.2f,
                            (rand.GetFloat() * 2 - 1) * 1.2f);
            angles[middleAxis[order]] = middle;
            SCOPED_TRACE(::testing::Message() << "order " << order << " angles " << angles);
            const Quaternionf q = EulerToQuaternion(angles, order);
            const Vector3f exact = QuaternionToEuler(q, order);
            const Vector3f simd = QuaternionToEulerSimd(q, order);
            EXPECT_NEAR(exact[middleAxis[order]], middle, 1e-3f);
            EXPECT_NEAR(simd[middleAxis[order]], middle, 1e-3f);
            EXPECT_LT(AngleBetween(EulerToQuaternion(exact, order), q), 2e-3f);
            EXPECT_LT(AngleBetween(EulerToQuaternion(simd, order), q), 2e-3f);
        }
    }
}

TEST(Quaternionf, SimdConversionAtExactlyAQuarterTurnIsNotNaN)
{
    // s = 2(xz - yw) is exactly -1 and +1 for these.
    const Vector3f up = QuaternionToEulerSimd(Quaternionf(0.5f, -0.5f, 0.5f, 0.5f), kOrderXYZ);
    const Vector3f down = QuaternionToEulerSimd(Quaternionf(0.5f, 0.5f, -0.5f, 0.5f), kOrderXYZ);
    EXPECT_EQ(up.y, -kHalfPi);
    EXPECT_EQ(down.y, kHalfPi);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(std::isfinite(up[i]));
        EXPECT_TRUE(std::isfinite(down[i]));
    }
}

TEST(Quaternionf, UnknownOrderGivesZeroAngles)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f), kOrderZXY);
    EXPECT_EQ(QuaternionToEuler(q, RotationOrder(6)), Vector3f::zero);
    EXPECT_EQ(QuaternionToEulerSimd(q, RotationOrder(6)), Vector3f::zero);
    EXPECT_EQ(QuaternionToEulerSimd(q, RotationOrder(-1)), Vector3f::zero);
}

TEST(Quaternionf, MatrixRoundTrip)
{
    // A half turn about Y has trace -1 and takes the Y branch.
    Quaternionf q;
    MatrixToQuaternion(Matrix3x3f(-1, 0, 0, 0, 1, 0, 0, 0, -1), q);
    EXPECT_TRUE(SameRotation(q, Quaternionf(0, 1, 0, 0), 0.0f));

    // Rotations near half turns about each axis visit every branch.
    Rand rand(99);
    for (int i = 0; i < 300; ++i)
    {
        const Vector3f angles((rand.GetFloat() * 2 - 1) * kPi, (rand.GetFloat() * 2 - 1) * kPi,
                              (rand.GetFloat() * 2 - 1) * kPi);
        const Quaternionf original = EulerToQuaternion(angles, kOrderXYZ);
        MatrixToQuaternion(MatrixOf(original), q);
        EXPECT_TRUE(SameRotation(q, original, 2e-6f)) << angles;
    }
}

TEST(Quaternionf, LookRotation)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        Vector3f view, up;
        bool ok;
        Matrix3x3f expected;
    } cases[] = {
        {"forward", Vector3f(0, 0, 1), Vector3f(0, 1, 0), true, Matrix3x3f::identity},
        {"along +X", Vector3f(3, 0, 0), Vector3f(0, 1, 0), true, Matrix3x3f(0, 0, 1, 0, 1, 0, -1, 0, 0)},
        {"up parallel to view", Vector3f(0, 0, 1), Vector3f(0, 0, 1), false, Matrix3x3f::identity},
        {"zero view", Vector3f(0, 0, 0), Vector3f(0, 1, 0), false, Matrix3x3f::identity},
        // The rebuilt up is NaN: the output is left as it was.
        {"infinite view", Vector3f(inf, 0, 0), Vector3f(0, 1, 0), false, Matrix3x3f::zero},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix3x3f m = Matrix3x3f::zero;
        EXPECT_EQ(LookRotationToMatrix(c.view, c.up, m), c.ok);
        EXPECT_TRUE(Near(m, c.expected, 1e-7f));

        Quaternionf q(9, 9, 9, 9);
        EXPECT_EQ(LookRotationToQuaternion(c.view, c.up, q), c.ok);
        if (c.ok)
            EXPECT_TRUE(Near(MatrixOf(q), c.expected, 1e-6f));
        else
            EXPECT_EQ(q, Quaternionf(9, 9, 9, 9));
    }
}

TEST(Quaternionf, FromToRotation)
{
    Matrix3x3f m;
    // Opposite directions: a half turn about the up vector built from (0, 0, 1).
    FromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), m);
    EXPECT_TRUE(Near(m, Matrix3x3f(-1, 0, 0, 0, 1, 0, 0, 0, -1), 0.0f));

    FromToRotation(Vector3f(0, 1, 0), Vector3f(0, 1, 0), m);
    EXPECT_TRUE(Near(m, Matrix3x3f::identity, 0.0f));

    const Vector3f pairs[][2] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-3, 0.5f, 1))},
        {Vector3f(0, 0, 1), Normalize(Vector3f(0.01f, 0, -1))}, // nearly opposite
        {Vector3f(0, 1, 0), Vector3f(0, -1, 0)},
    };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(::testing::Message() << pair[0] << " -> " << pair[1]);
        FromToRotation(pair[0], pair[1], m);
        EXPECT_TRUE(Near(m.MultiplyVector3(pair[0]), pair[1], 1e-5f));
        Matrix3x3f mt = m;
        mt.Transpose();
        mt *= m;
        EXPECT_TRUE(Near(mt, Matrix3x3f::identity, 1e-5f));
        EXPECT_TRUE(Near(RotateVectorByQuat(FromToQuaternion(pair[0], pair[1]), pair[0]), pair[1], 1e-5f));
    }
}

TEST(Quaternionf, Slerp)
{
    const Quaternionf a = Quaternionf::identity;
    const Quaternionf quarterX = AxisQuaternion(0, kHalfPi);
    EXPECT_TRUE(Near(Slerp(a, quarterX, 0.5f), AxisQuaternion(0, kHalfPi / 2), 1e-6f));
    EXPECT_TRUE(Near(Slerp(a, quarterX, 0.0f), a, 1e-6f));
    EXPECT_TRUE(Near(Slerp(a, quarterX, 1.0f), quarterX, 1e-6f));
    // The shorter arc: -b is the same rotation.
    const Quaternionf negated(-quarterX.x, -quarterX.y, -quarterX.z, -quarterX.w);
    EXPECT_TRUE(Near(Slerp(a, negated, 0.5f), AxisQuaternion(0, kHalfPi / 2), 1e-6f));
    // b = -a is the same rotation as a.
    const Quaternionf q = EulerToQuaternion(Vector3f(0.2f, 0.4f, -0.6f), kOrderXYZ);
    EXPECT_TRUE(Near(Slerp(q, Quaternionf(-q.x, -q.y, -q.z, -q.w), 0.3f), q, 1e-6f));

    // From a dot product of 0.95 up, the normalised linear blend is used: at a
    // quarter of the way it lags the true arc by about 5e-4 radians.
    for (float w : {0.9499f, 0.95f})
    {
        SCOPED_TRACE(w);
        const Quaternionf b(std::sqrt(1.0f - w * w), 0, 0, w);
        const float theta = 2.0f * std::acos(w);
        const float reached = AngularDistance(a, Slerp(a, b, 0.25f));
        if (w < 0.95f)
            EXPECT_NEAR(reached, 0.25f * theta, 1e-6f);
        else
            EXPECT_GT(std::fabs(reached - 0.25f * theta), 1e-4f);
    }
}

TEST(Quaternionf, AngularDistance)
{
    const Quaternionf q = AxisQuaternion(1, 1.0f);
    EXPECT_NEAR(AngularDistance(Quaternionf::identity, AxisQuaternion(0, kHalfPi)), kHalfPi, 1e-6f);
    EXPECT_EQ(AngularDistance(q, Quaternionf(-q.x, -q.y, -q.z, -q.w)), 0.0f);
    EXPECT_NEAR(AngularDistance(q, AxisQuaternion(1, -0.5f)), 1.5f, 1e-6f);
}
