#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/PseudoInverse3x3.h"
#include "Runtime/Math/tests/MathTestHelpers.h"

namespace
{
Matrix3x3f PseudoInverse(const Matrix3x3f& a)
{
    Vector4f in[3], out[3];
    for (int c = 0; c < 3; ++c)
    {
        const Vector3f column = a.GetColumn(c);
        in[c] = Vector4f(column.x, column.y, column.z, 123.0f);
    }
    PseudoInverse3x3(in, out);
    Matrix3x3f result;
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(out[c].w, 0.0f);
        result.SetColumn(c, Vector3f(out[c].x, out[c].y, out[c].z));
    }
    return result;
}

Matrix3x3f Mul(Matrix3x3f a, const Matrix3x3f& b)
{
    a *= b;
    return a;
}

Matrix3x3f Diagonal(float a, float b, float c)
{
    return Matrix3x3f(a, 0, 0, 0, b, 0, 0, 0, c);
}

// Elementwise, relative to the larger of 1 and the expected magnitude.
::testing::AssertionResult RelativelyNear(const Matrix3x3f& a, const Matrix3x3f& b, float tolerance)
{
    for (int i = 0; i < 9; ++i)
    {
        const float scale = std::fmax(1.0f, std::fabs(b[i]));
        if (!(std::fabs(a[i] - b[i]) <= tolerance * scale))
            return ::testing::AssertionFailure() << a << " differs from " << b;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(PseudoInverse3x3, InvertibleMatrixGivesTheInverse)
{
    Matrix3x3f rotationScale;
    QuaternionToMatrix(EulerToQuaternion(Vector3f(0.7f, -0.2f, 2.5f), kOrderXYZ), rotationScale);
    rotationScale.Scale(Vector3f(3, 0.5f, -2));
    const Matrix3x3f cases[] = {
        Matrix3x3f::identity,
        Diagonal(2, -4, 0.25f),
        rotationScale,
        Matrix3x3f(4, -2, 1, 3, 6, -4, 2, 1, 8),
        Matrix3x3f(0, 1, 0, 0, 0, 1, 1, 0, 0), // a permutation: columns need reordering
    };
    for (const Matrix3x3f& a : cases)
    {
        SCOPED_TRACE(::testing::Message() << a);
        Matrix3x3f inverse = a;
        ASSERT_TRUE(inverse.Invert());
        const Matrix3x3f pinv = PseudoInverse(a);
        EXPECT_TRUE(RelativelyNear(pinv, inverse, 2e-5f));
        EXPECT_TRUE(Near(Mul(a, pinv), Matrix3x3f::identity, 2e-5f));
        EXPECT_TRUE(Near(Mul(pinv, a), Matrix3x3f::identity, 2e-5f));
    }
}

TEST(PseudoInverse3x3, RankDeficientMatricesMeetThePenroseConditions)
{
    const Vector3f c0(1, 2, 3), c1(0, 1, -1);
    Matrix3x3f rank2, rank1;
    rank2.SetColumn(0, c0);
    rank2.SetColumn(1, c1);
    rank2.SetColumn(2, c0 * 2.0f - c1);
    rank1.SetColumn(0, c0);
    rank1.SetColumn(1, c0 * -0.5f);
    rank1.SetColumn(2, Vector3f::zero);

    for (const Matrix3x3f& a : {rank2, rank1})
    {
        SCOPED_TRACE(::testing::Message() << a);
        const Matrix3x3f p = PseudoInverse(a);
        EXPECT_TRUE(Near(Mul(Mul(a, p), a), a, 1e-5f));
        EXPECT_TRUE(Near(Mul(Mul(p, a), p), p, 1e-6f));
        Matrix3x3f ap = Mul(a, p), apT = ap;
        apT.Transpose();
        EXPECT_TRUE(Near(ap, apT, 1e-6f));
        Matrix3x3f pa = Mul(p, a), paT = pa;
        paT.Transpose();
        EXPECT_TRUE(Near(pa, paT, 1e-6f));
    }
}

TEST(PseudoInverse3x3, SingularValuesBelowTheThresholdAreDropped)
{
    const struct
    {
        Matrix3x3f in, expected;
    } cases[] = {
        {Matrix3x3f::zero, Matrix3x3f::zero},
        {Diagonal(1, 1e-5f, 1e-7f), Diagonal(1, 1e5f, 0)},
        {Diagonal(2e-7f, 4e-7f, 1e-7f), Matrix3x3f::zero},
        {Diagonal(2, 4, 1e-6f), Diagonal(0.5f, 0.25f, 1e6f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.in);
        EXPECT_TRUE(RelativelyNear(PseudoInverse(c.in), c.expected, 1e-6f));
    }
}
