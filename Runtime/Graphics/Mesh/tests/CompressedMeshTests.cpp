#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/CompressedRotationCurve.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Quaternionf.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
TEST(PackedBitVector, FloatPacking)
{
    PackedBitVectorFloat same;
    const float ones[3] = {1, 1, 1};
    EncodeFloats(same, ones, 1, 4, 3, 8, false);
    EXPECT_EQ(same.m_BitSize, 0);
    EXPECT_TRUE(same.m_Data.empty());
    EXPECT_EQ(same.m_Start, 1.0f);
    EXPECT_EQ(same.m_Range, 0.0f);
    float out[3] = {};
    ASSERT_TRUE(DecodeFloats(same, out, 1, 4));
    EXPECT_EQ(out[2], 1.0f);

    PackedBitVectorFloat ends;
    const float values[2] = {0, 1};
    EncodeFloats(ends, values, 1, 4, 2, 8, false);
    ASSERT_EQ(ends.m_Data.size(), 2u);
    EXPECT_EQ(ends.m_Data[0], 0x00);
    EXPECT_EQ(ends.m_Data[1], 0xFF);
    ASSERT_TRUE(DecodeFloats(ends, out, 1, 4));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 1.0f);

    PackedBitVectorFloat wide;
    const float big[2] = {0, 1000};
    EncodeFloats(wide, big, 1, 4, 2, 30, true);
    EXPECT_EQ(wide.m_BitSize, 24);
}

TEST(PackedBitVector, IntegerPacking)
{
    PackedBitVectorInt v;
    const uint32_t values[3] = {5, 0, 3};
    EncodeInts(v, values, 3);
    EXPECT_EQ(v.m_BitSize, 3);
    ASSERT_EQ(v.m_Data.size(), 2u);
    EXPECT_EQ(v.m_Data[0], 0xC5);
    EXPECT_EQ(v.m_Data[1], 0x00);
    uint16_t out[3] = {};
    ASSERT_TRUE(DecodeInts16(v, out));
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[2], 3);
}

TEST(PackedBitVector, QuaternionPacking)
{
    PackedBitVectorQuat v;
    const Quaternionf q[2] = {{0, 0, 0, 1}, {0.1f, -0.9f, 0.3f, 0.3f}};
    EncodeQuats(v, q, 2);
    uint32_t first;
    std::memcpy(&first, v.m_Data.data(), 4);
    EXPECT_EQ(first & 7, 3u);
    EXPECT_EQ((first >> 3) & 0x1FF, 255u);   // x, the component after w: 9 bits
    EXPECT_EQ((first >> 12) & 0x3FF, 511u);  // y
    EXPECT_EQ((first >> 22) & 0x3FF, 511u);  // z
    Quaternionf out[2];
    ASSERT_TRUE(DecodeQuats(v, out));
    EXPECT_NEAR(out[0].x, -0.00196, 1e-5);
    EXPECT_NEAR(out[0].y, -0.00098, 1e-5);
    EXPECT_NEAR(out[0].w, 1.0f, 1e-5);
    EXPECT_NEAR(out[1].y, -0.9f, 0.01);
    EXPECT_NEAR(out[1].x, 0.1f, 0.01);
}

TEST(PackedBitVector, MalformedVectorsAreNotDecoded)
{
    struct Case
    {
        const char* name;
        uint32_t items;
        uint8_t bits;
        size_t bytes;
        bool floatValid, intValid;
    };
    const Case cases[] = {
        {"fits", 3, 8, 3, true, true},
        {"one byte short", 3, 8, 2, false, false},
        {"25-bit floats", 1, 25, 4, false, true},
        {"33-bit integers", 1, 33, 5, false, false},
        {"huge count", 0xFFFFFFFFu, 24, 16, false, false},
    };
    for (const Case& c : cases)
    {
        PackedBitVectorFloat f;
        f.m_NumItems = c.items;
        f.m_BitSize = c.bits;
        f.m_Data.resize_initialized(c.bytes, 0);
        PackedBitVectorInt i;
        i.m_NumItems = c.items;
        i.m_BitSize = c.bits;
        i.m_Data.resize_initialized(c.bytes, 0);
        EXPECT_EQ(f.IsValid(), c.floatValid) << c.name;
        EXPECT_EQ(i.IsValid(), c.intValid) << c.name;
    }
    PackedBitVectorFloat f;
    const float values[4] = {0, 1, 2, 3};
    EncodeFloats(f, values, 1, 4, 4, 8, false);
    float out[4];
    EXPECT_FALSE(DecodeFloats(f, out, 1, 4, 2, 3)); // past the items
}

// ---------------------------------------------------------------- compressed meshes

Mesh* NewMesh()
{
    return NewTestObject<Mesh>();
}

TEST(CompressedMesh, SkinWeightsQuantiseToThirtyFirsts)
{
    struct Case
    {
        float w[4];
        std::vector<uint32_t> stored;
        size_t indices;
        float decoded[4];
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, {31}, 1, {1, 0, 0, 0}},
        {{0.5f, 0.5f, 0, 0}, {15, 16}, 2, {15 / 31.0f, 16 / 31.0f, 0, 0}},
        {{0.25f, 0.25f, 0.25f, 0.25f}, {7, 7, 7}, 4, {7 / 31.0f, 7 / 31.0f, 7 / 31.0f, 10 / 31.0f}},
        {{0, 0, 0, 0}, {31}, 1, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Mesh* m = NewMesh();
        m->ResizeVertices(1, 0x1);
        BoneWeights4 w{{c.w[0], c.w[1], c.w[2], c.w[3]}, {3, 4, 5, 6}};
        m->SetBoneWeightsUnchecked(&w, 1);
        CompressedMesh cm;
        CompressMesh(cm, *m, GetCompressionBits(2));
        std::vector<uint32_t> stored(cm.m_Weights.m_NumItems);
        ASSERT_TRUE(DecodeInts(cm.m_Weights, stored.data()));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(cm.m_BoneIndices.m_NumItems, c.indices);

        Mesh* back = NewMesh();
        ASSERT_TRUE(DecompressMesh(cm, *back));
        dynamic_array<BoneWeights4> skin(kMemTempAlloc);
        ASSERT_TRUE(back->GetBoneWeights(skin));
        for (int s = 0; s < 4; ++s)
            EXPECT_FLOAT_EQ(skin[0].weight[s], c.decoded[s]);
        EXPECT_EQ(skin[0].boneIndex[0], 3);
        Object::DestroyAndFree(m);
        Object::DestroyAndFree(back);
    }
}

TEST(CompressedMesh, ChannelsComeBackWithinTheirQuantisation)
{
    Mesh* m = NewMesh();
    m->ResizeVertices(3, 0x1 | 0x2 | 0x4 | 0x8 | 0x10);
    VertexData& vd = m->GetSharedDataForWrite().m_VertexData;
    const float normal[3] = {0.6f, 0.0f, -0.8f};
    const float tangent[4] = {0.0f, 0.6f, 0.8f, -1.0f};
    for (uint32_t v = 0; v < 3; ++v)
    {
        const float p[3] = {float(v), -float(v), 10.0f};
        const float uv[2] = {0.25f * v, 3.0f};
        const uint8_t color[4] = {uint8_t(100 * v), 50, 0, 255};
        std::memcpy(vd.GetChannelDataPtr(0) + v * vd.GetChannelStride(0), p, 12);
        std::memcpy(vd.GetChannelDataPtr(1) + v * vd.GetChannelStride(1), normal, 12);
        std::memcpy(vd.GetChannelDataPtr(2) + v * vd.GetChannelStride(2), tangent, 16);
        std::memcpy(vd.GetChannelDataPtr(3) + v * vd.GetChannelStride(3), color, 4);
        std::memcpy(vd.GetChannelDataPtr(4) + v * vd.GetChannelStride(4), uv, 8);
    }
    const uint16_t indices[3] = {0, 1, 2};
    m->GetSharedDataForWrite().m_IndexBuffer.resize_initialized(6, 0);
    std::memcpy(m->GetSharedDataForWrite().m_IndexBuffer.data(), indices, 6);
    m->GetSharedDataForWrite().m_SubMeshes[0].indexCount = 3;
    m->GetSharedDataForWrite().m_SubMeshes[0].vertexCount = 3;
    m->m_MeshCompression = 1;

    // the stored form holds no plain geometry, only the compressed record
    dynamic_array<uint8_t> bytes = WriteStream(*m);
    Mesh* back = NewMesh();
    LogCapture log;
    ASSERT_TRUE(ReadStream(*back, bytes));
    EXPECT_EQ(log.Count(), 0u);
    const VertexData& r = back->GetVertexData();
    ASSERT_EQ(r.GetVertexCount(), 3u);
    EXPECT_EQ(r.GetChannelMask(), 0x1Fu);
    EXPECT_EQ(r.GetChannel(3).format, kVertexFormatColor);
    for (uint32_t v = 0; v < 3; ++v)
    {
        float p[3], n[3], t[4], uv[2];
        std::memcpy(p, r.GetChannelDataPtr(0) + v * r.GetChannelStride(0), 12);
        std::memcpy(n, r.GetChannelDataPtr(1) + v * r.GetChannelStride(1), 12);
        std::memcpy(t, r.GetChannelDataPtr(2) + v * r.GetChannelStride(2), 16);
        std::memcpy(uv, r.GetChannelDataPtr(4) + v * r.GetChannelStride(4), 8);
        EXPECT_NEAR(p[0], float(v), 1e-4);
        EXPECT_NEAR(p[2], 10.0f, 1e-4);
        EXPECT_NEAR(n[2], -0.8f, 2e-3);
        EXPECT_NEAR(t[2], 0.8f, 2e-3);
        EXPECT_EQ(t[3], -1.0f);
        EXPECT_NEAR(uv[0], 0.25f * v, 1e-3);
        EXPECT_EQ(r.GetChannelDataPtr(3)[v * r.GetChannelStride(3)], uint8_t(100 * v));
    }
    EXPECT_EQ(back->GetTotalIndexCount(), 3u);

    // written under the in-memory copy flag the plain geometry is kept
    dynamic_array<uint8_t> plain = WriteStream(*m, TransferOptions::InMemoryCopy);
    EXPECT_GT(plain.size(), bytes.size());
    Object::DestroyAndFree(m);
    Object::DestroyAndFree(back);
}

TEST(CompressedMesh, ColourRangeAndNormalsOutsideTheUnitCircle)
{
    CompressedMesh cm;
    const float positions[3] = {0, 0, 0};
    EncodeFloats(cm.m_Vertices, positions, 3, 12, 1, 16, false);
    const float xy[2] = {0.8f, 0.7f};
    EncodeFloats(cm.m_Normals, xy, 2, 8, 1, 24, false);
    const uint32_t sign = 1;
    EncodeInts(cm.m_NormalSigns, &sign, 1);
    const float colors[4] = {-0.1f, 0.5f, 0.5f, 1.0f};
    EncodeFloats(cm.m_FloatColors, colors, 4, 16, 1, 8, false);
    Mesh* m = NewMesh();
    ASSERT_TRUE(DecompressMesh(cm, *m));
    const VertexData& r = m->GetVertexData();
    EXPECT_EQ(r.GetChannel(3).format, kVertexFormatFloat);
    float n[3];
    std::memcpy(n, r.GetChannelDataPtr(1), 12);
    EXPECT_NEAR(n[0], 0.7526f, 1e-3);
    EXPECT_NEAR(n[1], 0.6585f, 1e-3);
    EXPECT_EQ(n[2], 0.0f);
    Object::DestroyAndFree(m);
}

TEST(CompressedMesh, CorruptRecordsAreRefused)
{
    struct Case
    {
        const char* name;
        void (*damage)(CompressedMesh& cm);
    };
    auto base = [] {
        CompressedMesh cm;
        const float positions[6] = {0, 0, 0, 1, 1, 1};
        EncodeFloats(cm.m_Vertices, positions, 3, 12, 2, 16, false);
        const uint16_t tri[2] = {0, 1};
        EncodeInts16(cm.m_Triangles, tri, 2);
        return cm;
    };
    const Case cases[] = {
        {"positions not in threes", [](CompressedMesh& cm) { cm.m_Vertices.m_NumItems = 5; }},
        {"normals without their count",
         [](CompressedMesh& cm) {
             const float xy[10] = {};
             EncodeFloats(cm.m_Normals, xy, 1, 4, 5, 8, false);
         }},
        {"float bits above 24", [](CompressedMesh& cm) { cm.m_Vertices.m_BitSize = 25; }},
        {"items past the bytes", [](CompressedMesh& cm) { cm.m_Vertices.m_Data.resize_uninitialized(2); }},
        {"short texture coordinates",
         [](CompressedMesh& cm) {
             cm.m_UVInfo = 0x5; // channel 0 with two values per vertex
             const float uv[3] = {0, 1, 2};
             EncodeFloats(cm.m_UV, uv, 3, 12, 1, 8, true);
         }},
        {"triangle past the vertices",
         [](CompressedMesh& cm) {
             const uint16_t tri[1] = {2};
             EncodeInts16(cm.m_Triangles, tri, 1);
         }},
        {"weights past the vertices",
         [](CompressedMesh& cm) {
             const uint32_t weights[3] = {31, 31, 31};
             const uint32_t bones[3] = {0, 0, 0};
             EncodeInts(cm.m_Weights, weights, 3);
             EncodeInts(cm.m_BoneIndices, bones, 3);
         }},
        {"all-equal triangles beyond one", // 0-bit items: a huge count in no bytes
         [](CompressedMesh& cm) {
             cm.m_Triangles.m_BitSize = 0;
             cm.m_Triangles.m_Data.clear();
             cm.m_Triangles.m_NumItems = 1600000000;
         }},
        {"all-equal positions beyond one vertex",
         [](CompressedMesh& cm) {
             cm.m_Vertices.m_BitSize = 0;
             cm.m_Vertices.m_Data.clear();
             cm.m_Vertices.m_NumItems = 300000000;
         }},
        {"more weights than four a vertex",
         [](CompressedMesh& cm) {
             cm.m_Weights.m_BitSize = 0;
             cm.m_Weights.m_Data.clear();
             cm.m_Weights.m_NumItems = 9;
         }},
        {"more bone indices than four a vertex",
         [](CompressedMesh& cm) {
             const uint32_t weights[2] = {31, 31};
             EncodeInts(cm.m_Weights, weights, 2);
             cm.m_BoneIndices.m_BitSize = 0;
             cm.m_BoneIndices.m_Data.clear();
             cm.m_BoneIndices.m_NumItems = 1000000000;
         }},
        {"short bone indices",
         [](CompressedMesh& cm) {
             const uint32_t weights[2] = {31, 31};
             const uint32_t bones[1] = {0};
             EncodeInts(cm.m_Weights, weights, 2);
             EncodeInts(cm.m_BoneIndices, bones, 1);
         }},
    };
    for (const Case& c : cases)
    {
        CompressedMesh cm = base();
        c.damage(cm);
        Mesh* m = NewMesh();
        LogCapture log;
        EXPECT_FALSE(DecompressMesh(cm, *m)) << c.name;
        EXPECT_EQ(log.Count("Corrupt compressed mesh"), 1u) << c.name;
        EXPECT_EQ(m->GetVertexCount(), 0u) << c.name;
        Object::DestroyAndFree(m);
    }
    CompressedMesh good = base();
    Mesh* m = NewMesh();
    EXPECT_TRUE(DecompressMesh(good, *m));
    Object::DestroyAndFree(m);
}
} // namespace

namespace
{
AnimationCurveQuat MakeCurve(bool sameSlopes)
{
    AnimationCurveQuat curve;
    KeyframeTpl<Quaternionf> a(-0.5f, Quaternionf(0, 0, 0, 1)), b(0.25f, Quaternionf(0, 0.6f, 0, 0.8f));
    a.inSlope = a.outSlope = Quaternionf(0.5f, 0, 0, 0);
    b.inSlope = Quaternionf(0, -0.5f, 0, 0);
    b.outSlope = sameSlopes ? b.inSlope : Quaternionf(0, 0.5f, 0, 0);
    curve.m_Curve.push_back(a);
    curve.m_Curve.push_back(b);
    curve.m_PostInfinity = kCurveWrapRepeat;
    return curve;
}

TEST(CompressedRotationCurve, PacksAndUnpacks)
{
    for (bool same : {true, false})
    {
        CompressedAnimationCurve packed;
        PackRotationCurve(packed, MakeCurve(same), core::string("hips"));
        EXPECT_EQ(packed.m_Slopes.m_NumItems, same ? 8u : 16u);
        AnimationCurveQuat back;
        core::string path;
        ASSERT_TRUE(UnpackRotationCurve(packed, back, path));
        EXPECT_EQ(path, "hips");
        ASSERT_EQ(back.GetKeyCount(), 2);
        EXPECT_FLOAT_EQ(back.GetKey(0).time, 0.0f); // relative to the earliest (negative) time
        EXPECT_FLOAT_EQ(back.GetKey(1).time, 0.75f);
        EXPECT_NEAR(back.GetKey(1).value.y, 0.6f, 0.01);
        EXPECT_NEAR(back.GetKey(1).outSlope.y, same ? -0.5f : 0.5f, 0.02);
        EXPECT_FLOAT_EQ(back.GetKey(1).inWeight.x, 1.0f / 3.0f);
        EXPECT_EQ(back.m_PostInfinity, kCurveWrapRepeat);
    }
}

TEST(CompressedRotationCurve, DisagreeingCountsAreRefused)
{
    struct Case
    {
        const char* name;
        void (*damage)(CompressedAnimationCurve& c);
    };
    const Case cases[] = {
        {"more times than values", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 3; }},
        {"values past their bytes", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 2, c.m_Values.m_Data.resize_uninitialized(4); }},
        {"slopes neither 4 nor 8 per key", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 6; }},
        {"unknown wrap mode", [](CompressedAnimationCurve& c) { c.m_PreInfinity = 9; }},
    };
    for (const Case& c : cases)
    {
        CompressedAnimationCurve packed;
        PackRotationCurve(packed, MakeCurve(true), core::string("p"));
        c.damage(packed);
        AnimationCurveQuat back = MakeCurve(false);
        core::string path("kept");
        EXPECT_FALSE(UnpackRotationCurve(packed, back, path)) << c.name;
        EXPECT_EQ(path, "kept") << c.name;
        EXPECT_EQ(back.GetKeyCount(), 2) << c.name;
    }
}
} // namespace
