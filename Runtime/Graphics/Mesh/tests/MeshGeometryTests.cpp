#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector4f.h"

namespace
{
class MeshGeometryTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (Mesh* m : m_Meshes)
            Object::DestroyAndFree(m);
    }
    // Vertex i at (i, i % 3, 0).
    Mesh* MakeMesh(uint32_t vertices, uint32_t channels = 0x1)
    {
        Mesh* m = NewTestObject<Mesh>();
        m_Meshes.push_back(m);
        m->ResizeVertices(vertices, channels);
        VertexData& vd = m->GetSharedDataForWrite().m_VertexData;
        for (uint32_t v = 0; v < vertices; ++v)
        {
            const float p[3] = {float(v), float(v % 3), 0};
            std::memcpy(vd.GetChannelDataPtr(0) + v * vd.GetChannelStride(0), p, 12);
        }
        return m;
    }
    static std::vector<uint32_t> Vec(const dynamic_array<uint32_t>& a) { return std::vector<uint32_t>(a.begin(), a.end()); }

    std::vector<Mesh*> m_Meshes;
};

TEST_F(MeshGeometryTest, TrianglesByTopology)
{
    Mesh* m = MakeMesh(8);
    m->SetSubMeshCount(3, false);
    const uint32_t quads[7] = {0, 1, 2, 3, 4, 5, 6};
    const uint32_t strip[5] = {0, 1, 2, 3, 4};
    const uint32_t lines[2] = {0, 1};
    ASSERT_TRUE(m->SetIndices(quads, 7, 0, kPrimitiveQuads, 0, 1));
    ASSERT_TRUE(m->SetIndices(strip, 5, 1, kPrimitiveTriangleStrip, 0, 0));
    ASSERT_TRUE(m->SetIndices(lines, 2, 2, kPrimitiveLines, 0, 0));
    dynamic_array<uint32_t> out(kMemTempAlloc);
    m->GetTriangles(out, 0, false);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 2, 3}), Vec(out)) << "the seventh index is dropped";
    m->GetTriangles(out, 0, true);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 1, 3, 4}), Vec(out));
    m->GetTriangles(out, 1, false);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4}), Vec(out));
    m->GetIndices(out, 0, true);
    EXPECT_EQ(7u, out.size());
    EXPECT_EQ(7u, out[6]);

    LogCapture capture;
    m->GetTriangles(out, 2, false);
    m->GetTriangles(out, 3, false);
    m->GetIndices(out, 3, false);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ((std::vector<std::string>{"Failed getting triangles. Submesh topology is lines or points.",
                                        "Failed getting triangles. Submesh index is out of bounds.",
                                        "Failed getting indices. Submesh index is out of bounds."}),
              capture.Messages());
}

TEST_F(MeshGeometryTest, SetIndicesMovesOnlyTheFollowingSubmeshes)
{
    Mesh* m = MakeMesh(8);
    m->SetSubMeshCount(3, false);
    const uint16_t three[3] = {0, 1, 2};
    const uint16_t six[6] = {2, 3, 4, 4, 5, 6};
    for (size_t s = 0; s < 3; ++s)
        ASSERT_TRUE(m->SetIndices(three, 3, s, kPrimitiveTriangles, Mesh::kIndices16, 0));
    ASSERT_TRUE(m->SetIndices(six, 6, 1, kPrimitiveTriangles, Mesh::kIndices16, 0));
    EXPECT_EQ(0u, m->GetSubMesh(0).firstByte);
    EXPECT_EQ(6u, m->GetSubMesh(1).firstByte);
    EXPECT_EQ(18u, m->GetSubMesh(2).firstByte) << "moved up by 6 bytes";
    EXPECT_EQ(2u, m->GetSubMesh(1).firstVertex);
    EXPECT_EQ(5u, m->GetSubMesh(1).vertexCount);
    EXPECT_EQ(Vector3f(4, 1, 0), m->GetSubMesh(1).localAABB.m_Center);
    dynamic_array<uint32_t> out(kMemTempAlloc);
    m->GetIndices(out, 2, false);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Vec(out));

    // Shrinking moves the following bytes down again.
    ASSERT_TRUE(m->SetIndices(three, 3, 1, kPrimitiveTriangles, Mesh::kIndices16, 0));
    EXPECT_EQ(12u, m->GetSubMesh(2).firstByte);
    EXPECT_EQ(18u, m->GetSharedData().m_IndexBuffer.size());
}

// The 16- and 32-bit forms read their own index width; bounds only when asked.
TEST_F(MeshGeometryTest, SixteenAndThirtyTwoBitIndexForms)
{
    Mesh* m = MakeMesh(8);
    m->SetSubMeshCount(2, false);
    const uint16_t narrow[3] = {5, 6, 7};
    const uint32_t wide[3] = {1, 2, 3};
    ASSERT_TRUE(m->SetIndices16(narrow, 3, 0, kPrimitiveTriangles, true, 0));
    ASSERT_TRUE(m->SetIndices32(wide, 3, 1, kPrimitiveTriangles, false, 0));
    dynamic_array<uint32_t> out(kMemTempAlloc);
    m->GetIndices(out, 0, false);
    EXPECT_EQ((std::vector<uint32_t>{5, 6, 7}), Vec(out));
    m->GetIndices(out, 1, false);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), Vec(out));
    EXPECT_EQ(Vector3f(6, 1, 0), m->GetSubMesh(0).localAABB.m_Center);
    EXPECT_EQ(Vector3f(0, 0, 0), m->GetSubMesh(1).localAABB.m_Extent) << "bounds not asked for";
}

TEST_F(MeshGeometryTest, SetIndicesRefusals)
{
    Mesh* m = MakeMesh(4);
    const uint32_t four[4] = {0, 1, 2, 3};
    const uint32_t outside[3] = {0, 1, 4};
    struct Row
    {
        const uint32_t* indices;
        uint32_t count;
        size_t subMesh;
        int topology;
        int32_t base;
        const char* message;
    };
    const Row rows[] = {
        {nullptr, 3, 0, kPrimitiveTriangles, 0, "failed setting triangles. triangles is NULL"},
        {four, 3, 1, kPrimitiveTriangles, 0, "Failed setting triangles. Submesh index is out of bounds."},
        {four, 4, 0, kPrimitiveTriangles, 0,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {outside, 3, 0, kPrimitiveTriangles, 0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4"},
        {four, 3, 0, kPrimitiveTriangles, 2,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4"},
    };
    for (const Row& row : rows)
    {
        LogCapture capture;
        EXPECT_FALSE(m->SetIndices(row.indices, row.count, row.subMesh, row.topology, 0, row.base)) << row.message;
        EXPECT_EQ(std::vector<std::string>{row.message}, capture.Messages());
        EXPECT_EQ(0u, m->GetSubMesh(0).indexCount);
    }
    EXPECT_TRUE(m->SetIndices(four, 4, 0, kPrimitiveQuads, 0, 0)) << "four indices make a quad";

    // A 32-bit index written into 16-bit storage keeps its low bits.
    const uint32_t big[3] = {70000, 1, 2};
    ASSERT_TRUE(m->SetIndices(big, 3, 0, kPrimitiveTriangles, Mesh::kDontCheckIndices, 0));
    dynamic_array<uint32_t> out(kMemTempAlloc);
    m->GetIndices(out, 0, false);
    EXPECT_EQ(4464u, out[0]);
    EXPECT_FALSE(m->IndicesWithinVertexCount(4));
}

TEST_F(MeshGeometryTest, SubMeshCountAndBounds)
{
    Mesh* m = MakeMesh(12);
    std::vector<uint16_t> indices(18);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(i % 12);
    ASSERT_TRUE(m->SetIndices(indices.data(), 18, 0, kPrimitiveTriangles, Mesh::kIndices16, 0));
    m->SetSubMeshCount(3, true);
    ASSERT_EQ(3u, m->GetSubMeshCount());
    EXPECT_EQ(36u, m->GetSubMesh(1).firstByte);
    EXPECT_EQ(36u, m->GetSubMesh(2).firstByte);
    EXPECT_EQ(Vector3f(5.5f, 1, 0), m->GetLocalAABB().m_Center);

    // Blend-shape positions widen the mesh's bounds, not the submeshes'.
    BlendShapeVertex moved;
    moved.index = 11;
    moved.vertex = Vector3f(0, 0, 4);
    m->GetBlendShapeData().vertices.push_back(moved);
    m->RecalculateBounds();
    EXPECT_EQ(2.0f, m->GetLocalAABB().m_Extent.z);
    EXPECT_EQ(0.0f, m->GetSubMesh(0).localAABB.m_Extent.z);
    EXPECT_EQ(Vector3f(0, 0, 0), m->GetSubMesh(1).localAABB.m_Extent) << "no indices";
}

TEST_F(MeshGeometryTest, CopyTransformedTakesTheSourceIndexFormat)
{
    Mesh* source = MakeMesh(3, 0x3);
    VertexData& vd = source->GetSharedDataForWrite().m_VertexData;
    for (uint32_t v = 0; v < 3; ++v)
    {
        const float n[3] = {1, 1, 0};
        std::memcpy(vd.GetChannelDataPtr(1) + v * vd.GetChannelStride(1), n, 12);
    }
    source->SetIndexFormat(kIndexFormat32);
    const uint32_t tri[3] = {0, 1, 2};
    ASSERT_TRUE(source->SetIndices(tri, 3, 0, kPrimitiveTriangles, 0, 0));

    Mesh* copy = MakeMesh(1);
    ASSERT_EQ(kIndexFormat16, copy->GetIndexFormat());
    Matrix4x4f m;
    m.SetTRS(Vector3f(10, 0, 0), Quaternionf::identity, Vector3f(2, 1, 1));
    copy->CopyTransformed(*source, m);
    EXPECT_EQ(kIndexFormat32, copy->GetIndexFormat()) << "the index bytes are 32-bit ones";
    dynamic_array<uint32_t> out(kMemTempAlloc);
    copy->GetIndices(out, 0, false);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), Vec(out));
    const VertexData& cv = copy->GetVertexData();
    ASSERT_EQ(3u, cv.GetVertexCount());
    float p[3], n[3];
    std::memcpy(p, cv.GetChannelDataPtr(0) + 2 * cv.GetChannelStride(0), 12);
    std::memcpy(n, cv.GetChannelDataPtr(1) + 2 * cv.GetChannelStride(1), 12);
    EXPECT_EQ(14.0f, p[0]);
    // (1, 1, 0) through the inverse transpose of scale (2, 1, 1), normalised.
    EXPECT_NEAR(0.4472136f, n[0], 1e-6f);
    EXPECT_NEAR(0.8944272f, n[1], 1e-6f);
}
TEST_F(MeshGeometryTest, PositionsMayNotDropVerticesTheTrianglesUse)
{
    Mesh* m = MakeMesh(8);
    const uint32_t tri[3] = {0, 3, 7};
    ASSERT_TRUE(m->SetIndices(tri, 3, 0, kPrimitiveTriangles, 0, 0));
    m->RecalculateBounds();
    const std::vector<Vector3f> six(6, Vector3f(1, 2, 3));
    {
        LogCapture capture;
        m->SetVertices(six.data(), 6);
        EXPECT_EQ((std::vector<std::string>{"Mesh.vertices is too small. The supplied vertex array has less vertices "
                                            "than are referenced by the triangles array."}),
                  capture.Messages());
        EXPECT_EQ(8u, m->GetVertexCount());
    }
    // The same count keeps the bounds; a new count recomputes them.
    const std::vector<Vector3f> eight(8, Vector3f(5, 5, 5));
    const AABB before = m->GetLocalAABB();
    m->SetVertices(eight.data(), 8);
    EXPECT_EQ(before.m_Center, m->GetLocalAABB().m_Center);
    ASSERT_TRUE(m->SetIndices(nullptr, 0, 0, kPrimitiveTriangles, 0, 0));
    m->SetVertices(six.data(), 6);
    EXPECT_EQ(6u, m->GetVertexCount());
    EXPECT_EQ(Vector3f(1, 2, 3), m->GetLocalAABB().m_Center);
    std::vector<Vector3f> back(6);
    m->ExtractVertices(back.data());
    EXPECT_EQ(Vector3f(1, 2, 3), back[5]);
}

TEST_F(MeshGeometryTest, ChannelSettersCheckTheirCounts)
{
    Mesh* m = MakeMesh(4, 0x1 | 0x8 | 0x10);
    const std::vector<Vector3f> grown(6, Vector3f(0, 0, 0));
    m->SetVertices(grown.data(), 6);
    std::vector<ColorRGBA32> colors(6);
    m->ExtractColors32(colors.data());
    EXPECT_EQ(0xFF, colors[5].r) << "grown vertices read white";
    EXPECT_EQ(0xFF, colors[4].a);
    std::vector<float> uv(12, 1.0f);
    m->ExtractUVs(0, uv.data(), 2);
    EXPECT_EQ(0.0f, uv[11]);

    const std::vector<Vector3f> five(5, Vector3f(0, 1, 0));
    {
        LogCapture capture;
        m->SetNormals(five.data(), 5);
        EXPECT_EQ((std::vector<std::string>{"Mesh.normals is out of bounds. The supplied array needs to be the same "
                                            "size as the Mesh.vertices array."}),
                  capture.Messages());
        EXPECT_EQ(0u, m->GetAvailableChannels() & 0x2);
    }
    const std::vector<float> uv4(24, 0.5f);
    m->SetUVs(3, uv4.data(), 4, 6);
    EXPECT_EQ(4, m->GetVertexData().GetChannels().channels[7].dimension & 7);
    EXPECT_EQ(kVertexFormatFloat, m->GetVertexData().GetChannels().channels[7].format);
    const uint32_t before = m->GetAvailableChannels();
    m->SetUVs(8, uv4.data(), 4, 6);
    m->SetUVs(2, uv4.data(), 0, 6);
    EXPECT_EQ(before, m->GetAvailableChannels()) << "set 8 and dimension 0 are ignored";
    m->SetUVs(3, nullptr, 4, 0);
    EXPECT_EQ(0u, m->GetAvailableChannels() & 0x80) << "null removes";

    const std::vector<ColorRGBA32> red(6, ColorRGBA32(255, 0, 0, 255));
    m->SetColors32(red.data(), 6);
    std::vector<ColorRGBAf> asFloats(6);
    m->ExtractColors(asFloats.data());
    EXPECT_EQ(1.0f, asFloats[2].r);
    EXPECT_EQ(0.0f, asFloats[2].g);
}
TEST_F(MeshGeometryTest, NormalsAreAreaWeightedFaceNormals)
{
    // A big triangle in the xy plane and a small one in the xz plane share
    // vertex 0; vertex 4 is used by none; triangle (0, 0, 1) is degenerate.
    Mesh* m = MakeMesh(5);
    const std::vector<Vector3f> p = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 1),
                                     Vector3f(9, 9, 9)};
    m->SetVertices(p.data(), 5);
    const uint32_t tri[9] = {0, 1, 2, 0, 3, 1, 0, 0, 1};
    ASSERT_TRUE(m->SetIndices(tri, 9, 0, kPrimitiveTriangles, 0, 0));
    m->RecalculateNormals();
    const VertexData& vd = m->GetVertexData();
    const StridedChannel<Vector3f> n = GetStridedChannelAs<Vector3f>(vd, 1, kVertexFormatFloat, 3);
    ASSERT_FALSE(n.IsEmpty());
    EXPECT_EQ(Vector3f(0, 0, 1), n[2]);
    EXPECT_EQ(Vector3f(0, 1, 0), n[3]);
    // Vertex 0: (0, 0, 4) from the big face plus (0, 2, 0) from the small one.
    EXPECT_NEAR(4.0f / std::sqrt(20.0f), n[0].z, 1e-6f);
    EXPECT_NEAR(2.0f / std::sqrt(20.0f), n[0].y, 1e-6f);
    EXPECT_EQ(Vector3f(0, 0, 0), n[4]) << "used by no triangle";
    EXPECT_TRUE(GetStridedChannelAs<Vector4f>(vd, 1, kVertexFormatFloat, 4).IsEmpty()) << "normals have 3 components";
}
} // namespace
