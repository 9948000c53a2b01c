#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Math/tests/MathTestHelpers.h"

namespace
{
const Matrix4x4f kCounting(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);

Matrix4x4f Translation(const Vector3f& t)
{
    Matrix4x4f m;
    return m.SetTranslate(t);
}

Matrix4x4f Scaling(const Vector3f& s)
{
    Matrix4x4f m;
    return m.SetScale(s);
}

Matrix4x4f Rotation(const Quaternionf& q)
{
    Matrix4x4f m;
    QuaternionToMatrix(q, m);
    return m;
}

Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

const Quaternionf kSomeRotation = EulerToQuaternion(Vector3f(0.3f, -1.1f, 2.0f), kOrderZXY);
} // namespace

TEST(Matrix4x4f, ProductIsRowByColumnAndMayAliasItsInputs)
{
    const Matrix4x4f expected(90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600);
    Matrix4x4f m = kCounting;
    MultiplyMatrices4x4(m, m, m);
    EXPECT_TRUE(Near(m, expected, 0.0f));

    Matrix4x4f n = kCounting;
    n *= n;
    EXPECT_TRUE(Near(n, expected, 0.0f));
}

TEST(Matrix4x4f, RightmostTransformAppliesFirst)
{
    // T·S scales, then translates.
    const Matrix4x4f ts = Product(Translation(Vector3f(1, 2, 3)), Scaling(Vector3f(2, 2, 2)));
    EXPECT_EQ(ts.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(3, 4, 5));

    // Scale and Translate multiply on the right.
    Matrix4x4f scaled = kCounting;
    scaled.Scale(Vector3f(2, -1, 0.5f));
    EXPECT_TRUE(Near(scaled, Product(kCounting, Scaling(Vector3f(2, -1, 0.5f))), 0.0f));
    Matrix4x4f moved = kCounting;
    moved.Translate(Vector3f(1, -2, 3));
    EXPECT_TRUE(Near(moved, Product(kCounting, Translation(Vector3f(1, -2, 3))), 0.0f));
}

TEST(Matrix4x4f, AffineProductIgnoresBottomRows)
{
    Matrix4x4f a, b, out;
    a.SetTRS(Vector3f(1, 2, 3), kSomeRotation, Vector3f(2, 3, 4));
    b.SetTRS(Vector3f(-4, 0.5f, 7), Conjugate(kSomeRotation), Vector3f(0.5f, 1, -2));
    const Matrix4x4f full = Product(a, b);
    a.Get(3, 0) = 9.0f;
    b.Get(3, 3) = -7.0f;
    MultiplyMatrices3x4(a, b, out);
    EXPECT_TRUE(Near(out, full, 1e-5f));
    EXPECT_EQ(out.Get(3, 0), 0.0f);
    EXPECT_EQ(out.Get(3, 3), 1.0f);
}

TEST(Matrix4x4f, InvertFullGivesTheInverse)
{
    Matrix4x4f trs, perspective, ortho, permutation, dense;
    trs.SetTRS(Vector3f(3, -2, 10), kSomeRotation, Vector3f(0.25f, 4, 2));
    perspective.SetPerspective(60, 1.5f, 0.3f, 1000);
    ortho.SetOrtho(-4, 6, -2, 3, 0.1f, 50);
    // A zero in the first pivot position needs a row exchange.
    permutation = Matrix4x4f(0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0);
    dense = Matrix4x4f(4, -2, 1, 3, 3, 6, -4, 2, 2, 1, 8, -5, 1, 3, -2, 7);

    const Matrix4x4f cases[] = {Matrix4x4f::identity, trs, perspective, ortho, permutation, dense};
    for (const Matrix4x4f& m : cases)
    {
        SCOPED_TRACE(::testing::Message() << m);
        Matrix4x4f inverse;
        ASSERT_TRUE(m.InvertFull(inverse));
        EXPECT_TRUE(Near(Product(m, inverse), Matrix4x4f::identity, 2e-5f));
        EXPECT_TRUE(Near(Product(inverse, m), Matrix4x4f::identity, 2e-5f));

        Matrix4x4f inPlace = m;
        ASSERT_TRUE(inPlace.InvertFull(inPlace));
        EXPECT_TRUE(Near(inPlace, inverse, 0.0f));
    }

    // Powers of two throughout: the result is exact.
    Matrix4x4f scaleMove = Product(Translation(Vector3f(1, 2, 3)), Scaling(Vector3f(2, 4, 0.5f)));
    Matrix4x4f exact;
    ASSERT_TRUE(scaleMove.InvertFull(exact));
    EXPECT_TRUE(Near(exact, Matrix4x4f(0.5f, 0, 0, -0.5f, 0, 0.25f, 0, -0.5f, 0, 0, 2, -6, 0, 0, 0, 1), 0.0f));
}

TEST(Matrix4x4f, InvertFullOfSingularMatrixFailsWithZeros)
{
    // Row 2 is twice row 0.
    const Matrix4x4f singular(1, 2, 3, 4, 0, 1, 0, 2, 2, 4, 6, 8, 5, 1, 0, 3);
    Matrix4x4f out = Matrix4x4f::identity;
    EXPECT_FALSE(singular.InvertFull(out));
    EXPECT_TRUE(Near(out, Matrix4x4f(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0.0f));

    Matrix4x4f inPlace = kCounting; // rank 2
    EXPECT_FALSE(inPlace.InvertFull(inPlace));
    for (float f : inPlace.m_Data)
        EXPECT_EQ(f, 0.0f);
}

TEST(Matrix4x4f, InvertAffine)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(3, -2, 10), kSomeRotation, Vector3f(0.25f, 4, 2));
    m.Get(3, 0) = 5.0f; // the bottom row is not read
    m.Get(3, 3) = 0.0f;
    Matrix4x4f inverse;
    ASSERT_TRUE(m.InvertAffine(inverse));
    EXPECT_EQ(inverse.Get(3, 0), 0.0f);
    EXPECT_EQ(inverse.Get(3, 1), 0.0f);
    EXPECT_EQ(inverse.Get(3, 2), 0.0f);
    EXPECT_EQ(inverse.Get(3, 3), 1.0f);
    m.Get(3, 0) = 0.0f;
    m.Get(3, 3) = 1.0f;
    EXPECT_TRUE(Near(Product(m, inverse), Matrix4x4f::identity, 1e-5f));

    // The determinant's square is tested against 1e-25.
    const struct
    {
        float scale;
        bool invertible;
    } cases[] = {{1e-9f, false}, {1e-3f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_EQ(Scaling(Vector3f(c.scale, c.scale, c.scale)).InvertAffine(out), c.invertible);
        EXPECT_EQ(out.Get(0, 0), c.invertible ? 1.0f / c.scale : 0.0f);
        EXPECT_EQ(out.Get(3, 3), c.invertible ? 1.0f : 0.0f);
    }
}

TEST(Matrix4x4f, Determinant)
{
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(3, -2, 10), kSomeRotation, Vector3f(0.5f, 4, -2));
    const Matrix4x4f swapTwoRows(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const Matrix4x4f dense(4, -2, 1, 3, 3, 6, -4, 2, 2, 1, 8, -5, 1, 3, -2, 7);
    EXPECT_EQ(kCounting.GetDeterminant(), 0.0f);
    EXPECT_NEAR(trs.GetDeterminant(), -4.0f, 1e-5f);
    EXPECT_EQ(swapTwoRows.GetDeterminant(), -1.0f);
    EXPECT_EQ(dense.GetDeterminant(), 1668.0f);
}

TEST(Matrix4x4f, PerspectiveMapsNearToMinusOneAndFarToOne)
{
    Matrix4x4f m;
    m.SetPerspective(90, 1, 1, 3);
    EXPECT_NEAR(m[0], 1.0f, 1e-6f);
    EXPECT_NEAR(m[5], 1.0f, 1e-6f);
    EXPECT_EQ(m[10], -2.0f);
    EXPECT_EQ(m[14], -3.0f);
    EXPECT_EQ(m[11], -1.0f);
    EXPECT_EQ(m[15], 0.0f);
    for (float z : {-1.0f, -3.0f})
    {
        const float clipZ = m[10] * z + m[14];
        const float clipW = m[11] * z + m[15];
        EXPECT_EQ(clipZ / clipW, z == -1.0f ? -1.0f : 1.0f);
    }
}

TEST(Matrix4x4f, DecomposeProjectionReturnsThePlanes)
{
    const FrustumPlanes cases[] = {
        {-1, 1, -1, 1, 1, 100},
        {-0.3f, 0.7f, -0.2f, 0.4f, 0.5f, 20},
        {-16, 4, -3, 9, 0.01f, 3},
    };
    for (const FrustumPlanes& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.left << " " << c.right << " " << c.bottom << " " << c.top << " "
                                          << c.zNear << " " << c.zFar);
        for (bool ortho : {false, true})
        {
            Matrix4x4f m;
            if (ortho)
                m.SetOrtho(c.left, c.right, c.bottom, c.top, c.zNear, c.zFar);
            else
                m.SetFrustum(c.left, c.right, c.bottom, c.top, c.zNear, c.zFar);
            const FrustumPlanes p = m.DecomposeProjection();
            const float tolerance = 2e-5f * c.zFar;
            EXPECT_NEAR(p.left, c.left, tolerance);
            EXPECT_NEAR(p.right, c.right, tolerance);
            EXPECT_NEAR(p.bottom, c.bottom, tolerance);
            EXPECT_NEAR(p.top, c.top, tolerance);
            EXPECT_NEAR(p.zNear, c.zNear, tolerance);
            EXPECT_NEAR(p.zFar, c.zFar, tolerance);
        }
    }
}

TEST(Matrix4x4f, AdjustDepthRangeRewritesOnlyTheDepthTerms)
{
    Matrix4x4f ortho, perspective, frustum;
    ortho.SetOrtho(-2, 2, -1, 1, 0.5f, 10);
    perspective.SetPerspective(70, 1.6f, 0.3f, 100);
    frustum.SetFrustum(-1, 2, -1, 1, 1, 10);

    Matrix4x4f orthoTarget, frustumTarget;
    orthoTarget.SetOrtho(-2, 2, -1, 1, 2, 30);
    frustumTarget.SetFrustum(-1, 2, -1, 1, 2, 30);

    const struct
    {
        Matrix4x4f matrix;
        const Matrix4x4f& depthSource;
    } cases[] = {{ortho, orthoTarget}, {perspective, frustumTarget}, {frustum, frustumTarget}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.matrix);
        Matrix4x4f m = c.matrix;
        m.AdjustDepthRange(2, 30);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], (i == 10 || i == 14) ? c.depthSource[i] : c.matrix[i]) << "element " << i;
        const FrustumPlanes p = m.DecomposeProjection();
        EXPECT_NEAR(p.zNear, 2.0f, 1e-4f);
        EXPECT_NEAR(p.zFar, 30.0f, 1e-3f);
    }
}

TEST(Matrix4x4f, ClassifyScale)
{
    Matrix4x4f rotation = Rotation(kSomeRotation);
    Matrix4x4f doubled = rotation;
    doubled.Scale(Vector3f(2, 2, 2));
    Matrix4x4f oneZeroColumn = rotation;
    oneZeroColumn.Scale(Vector3f(1, 0, 1));
    const struct
    {
        const char* name;
        Matrix4x4f matrix;
        TransformScaleKind expected;
    } cases[] = {
        {"rotation", rotation, kNoScale},
        {"rotation times 2", doubled, kUniformScale},
        {"scale (1, 1, 2)", Scaling(Vector3f(1, 1, 2)), kNonUniformScale},
        {"zero column", oneZeroColumn, kNonUniformScale},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.matrix.ClassifyScale(1e-5f), c.expected) << c.name;
}

TEST(Matrix4x4f, TransformConstructorsComposeTranslationRotationScale)
{
    const Vector3f position(3, -2, 10), scale(0.25f, 4, -2);
    Matrix4x4f trs, tr, trInverse;
    trs.SetTRS(position, kSomeRotation, scale);
    tr.SetTR(position, kSomeRotation);
    trInverse.SetTRInverse(position, kSomeRotation);

    EXPECT_TRUE(Near(trs, Product(Product(Translation(position), Rotation(kSomeRotation)), Scaling(scale)), 1e-6f));
    EXPECT_TRUE(Near(tr, Product(Translation(position), Rotation(kSomeRotation)), 1e-6f));
    EXPECT_TRUE(Near(Product(trInverse, tr), Matrix4x4f::identity, 1e-5f));

    Quaternionf back;
    tr.GetRotation(back);
    EXPECT_TRUE(SameRotation(back, kSomeRotation, 1e-6f));
}

TEST(Matrix4x4f, StridedTransforms)
{
    struct Vertex
    {
        Vector3f position;
        float padding;
    };
    const Vertex in[2] = {{Vector3f(1, 0, 0), 7}, {Vector3f(0, 2, -1), 7}};
    Vertex out[2] = {{Vector3f::zero, 9}, {Vector3f::zero, 9}};
    const Matrix4x4f m = Product(Translation(Vector3f(10, 20, 30)), Scaling(Vector3f(2, 3, 4)));

    TransformPointsStrided(m, in, sizeof(Vertex), out, sizeof(Vertex), 2);
    EXPECT_EQ(out[0].position, Vector3f(12, 20, 30));
    EXPECT_EQ(out[1].position, Vector3f(10, 26, 26));
    EXPECT_EQ(out[1].padding, 9.0f);

    TransformDirectionsStrided(m, in, sizeof(Vertex), out, sizeof(Vertex), 2);
    EXPECT_EQ(out[0].position, Vector3f(2, 0, 0));
    EXPECT_EQ(out[1].position, Vector3f(0, 6, -4));

    Vector3f packed[2] = {Vector3f(1, 1, 1), Vector3f(-1, 0, 2)};
    m.MultiplyVectorArray3x3(packed, packed, 2);
    EXPECT_EQ(packed[0], Vector3f(2, 3, 4));
    EXPECT_EQ(packed[1], Vector3f(-2, 0, 8));
    m.MultiplyVectorArray3x3(packed, packed, 0);
    EXPECT_EQ(packed[0], Vector3f(2, 3, 4));
}

TEST(Matrix3x3f, InvertAndInvertTranspose)
{
    Matrix3x3f rotation;
    QuaternionToMatrix(kSomeRotation, rotation);
    Matrix3x3f m = rotation;
    EXPECT_TRUE(m.InvertTranspose());
    EXPECT_TRUE(Near(m, rotation, 1e-6f));

    Matrix3x3f scaled = rotation;
    scaled.Scale(Vector3f(2, 0.5f, 4));
    Matrix3x3f inverse = scaled;
    ASSERT_TRUE(inverse.Invert());
    scaled *= inverse;
    EXPECT_TRUE(Near(scaled, Matrix3x3f::identity, 1e-6f));

    Matrix3x3f singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
    EXPECT_FALSE(singular.InvertTranspose());
    EXPECT_TRUE(Near(singular, Matrix3x3f::zero, 0.0f));
}

TEST(Vector3f, OrthoNormalize)
{
    const struct
    {
        Vector3f a, b, expectedA, expectedB;
    } cases[] = {
        {Vector3f(0, 0, 2), Vector3f(1, 0, 5), Vector3f(0, 0, 1), Vector3f(1, 0, 0)},
        // A zero a becomes the X axis.
        {Vector3f(0, 0, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        // b parallel to a: any perpendicular, the one OrthoNormalVectorFast picks.
        {Vector3f(0, 3, 0), Vector3f(0, -2, 0), Vector3f(0, 1, 0), Vector3f(-1, 0, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, 0, 4), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.b);
        Vector3f a = c.a, b = c.b;
        OrthoNormalize(a, b);
        EXPECT_TRUE(Near(a, c.expectedA, 1e-6f));
        EXPECT_TRUE(Near(b, c.expectedB, 1e-6f));
    }
}

TEST(Vector3f, NormalizeRobust)
{
    const struct
    {
        Vector3f in;
        Vector3f expected;
        float expectedScale;
        float expectedInvLength;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f, 0.0f},
        // Components within epsilon count as zero.
        {Vector3f(1e-6f, -1e-6f, 0), Vector3f(0, 1, 0), 0.0f, 0.0f},
        // No overflow for huge components.
        {Vector3f(1e30f, 1e30f, 0), Vector3f(0.70710677f, 0.70710677f, 0), 0.70710677f, 7.0710677e-31f},
        {Vector3f(0, 0, -4), Vector3f(0, 0, -1), 1.0f, 0.25f},
        {Vector3f(3, -4, 0), Vector3f(0.6f, -0.8f, 0), 0.8f, 0.2f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.in);
        float scale, largest, invLength;
        EXPECT_TRUE(Near(NormalizeRobust(c.in, scale, largest, 1e-5f), c.expected, 1e-7f));
        EXPECT_FLOAT_EQ(scale, c.expectedScale);
        EXPECT_TRUE(Near(NormalizeRobustInverseLength(c.in, invLength, 1e-5f), c.expected, 1e-7f));
        EXPECT_FLOAT_EQ(invLength, c.expectedInvLength);
    }
}
