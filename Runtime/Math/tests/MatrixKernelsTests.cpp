#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MatrixKernels.h"

namespace
{
Matrix4x4f Sample(float seed)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = seed + float(i) * 0.25f - float(i % 3);
    return m;
}

TEST(MatrixKernels, ProductsAndTranspose)
{
    Matrix4x4f t, s, ts;
    t.SetTranslate(Vector3f(1, 2, 3));
    s.SetScale(Vector3f(2, 2, 2));
    MultiplyMatrixArray4x4(&t, &s, &ts, 1);
    const Vector3f p = ts.MultiplyPoint3(Vector3f(1, 1, 1));
    EXPECT_EQ(p.x, 3.0f); // scaled first, then moved
    EXPECT_EQ(p.z, 5.0f);

    Matrix4x4f m = Sample(1), tr;
    TransposeMatrix4x4(m, tr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(tr.Get(r, c), m.Get(c, r));

    const Matrix4x4f base = Sample(0.5f);
    std::vector<Matrix4x4f> a = {Sample(1), Sample(2), Sample(3)}, b = {Sample(4), Sample(5), Sample(6)};
    std::vector<Matrix4x4f> separate(3);
    MultiplyMatrixArrayWithBase4x4(base, a.data(), b.data(), separate.data(), 3);
    for (int i = 0; i < 3; ++i)
    {
        Matrix4x4f t1, expected;
        MultiplyMatrices4x4(base, a[i], t1);
        MultiplyMatrices4x4(t1, b[i], expected);
        for (int k = 0; k < 16; ++k)
            EXPECT_FLOAT_EQ(separate[i].m_Data[k], expected.m_Data[k]);
    }
    MultiplyMatrixArrayWithBase4x4(base, a.data(), b.data(), a.data(), 3); // in place over a
    EXPECT_EQ(std::memcmp(a.data(), separate.data(), sizeof(Matrix4x4f) * 3), 0);
}

TEST(MatrixKernels, StridedTransform)
{
    // position, normal, tangent, then 12 further bytes: stride 52
    struct Vertex
    {
        float position[3], normal[3], tangent[4];
        uint32_t extra[3];
    };
    Vertex v = {{1, 2, 3}, {0, 1, 0}, {1, 0, 0, -1}, {0xA, 0xB, 0xC}};
    Matrix4x4f identity;
    identity.SetIdentity();
    uint8_t out[64];
    std::memset(out, 0xCD, sizeof(out));
    TransformVerticesStrided(&v, &v, &v.extra, identity, out, sizeof(Vertex), 0, 12);
    EXPECT_EQ(out[0], 0xCD); // empty range writes nothing
    // row 0, column 3 with the identity: the first 24 bytes of a position-plus-12-bytes vertex
    struct Short
    {
        float position[3];
        uint32_t extra[3];
    } sv = {{1, 2, 3}, {7, 8, 9}};
    TransformVerticesStrided(&sv, &sv + 1, &sv.extra, identity, out, sizeof(Short), 0, 12);
    EXPECT_EQ(std::memcmp(out, &sv, 24), 0);
    EXPECT_EQ(out[24], 0xCD); // nothing past the record

    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, 0, 0));
    m.Scale(Vector3f(1, 2, 1));
    TransformVerticesStrided(&v, &v + 1, &v.extra, m, out, sizeof(Vertex), 2, 4);
    const float* f = reinterpret_cast<const float*>(out);
    EXPECT_EQ(f[0], 11.0f);
    EXPECT_EQ(f[1], 4.0f);
    EXPECT_EQ(f[3], 0.0f); // normal: no translation, not renormalised
    EXPECT_EQ(f[4], 2.0f);
    EXPECT_EQ(f[9], -1.0f); // tangent w kept
    uint32_t extra;
    std::memcpy(&extra, out + 40, 4);
    EXPECT_EQ(extra, 0xAu);
    EXPECT_EQ(out[44], 0xCD);
}

TEST(MatrixKernels, SpriteVertices)
{
    const float in[2][5] = {{1, 2, 0, 0.25f, 0.5f}, {3, 4, 0, 1, 1}};
    Matrix4x4f identity;
    identity.SetIdentity();
    uint8_t out[2 * 52];
    BuildSpriteVerticesWithNormalTangent(in, in + 2, identity, out, 0x11223344u);
    const float* f = reinterpret_cast<const float*>(out + 52);
    EXPECT_EQ(f[0], 3.0f);
    EXPECT_EQ(f[5], -1.0f); // normal (0, 0, -1)
    EXPECT_EQ(f[6], 1.0f);  // tangent (1, 0, 0, -1)
    EXPECT_EQ(f[9], -1.0f);
    uint32_t color;
    std::memcpy(&color, out + 52 + 40, 4);
    EXPECT_EQ(color, 0x11223344u);
    EXPECT_EQ(f[11], 1.0f); // texture coordinate
    BuildSpriteVerticesWithNormal(in, in + 1, identity, out, 0);
    EXPECT_EQ(reinterpret_cast<const float*>(out)[5], -1.0f);
    BuildSpriteVertices(in, in + 1, identity, out, 0);
    EXPECT_EQ(reinterpret_cast<const float*>(out)[4], 0.25f);
}
} // namespace
