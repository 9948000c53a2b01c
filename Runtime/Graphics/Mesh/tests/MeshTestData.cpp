#include "Runtime/Graphics/Mesh/tests/MeshTestData.h"

#include <cstring>

Mesh* FillForStorage(Mesh* m)
{
    m->ResizeVerticesWithLayout(4, 0x1 | 0x8 | 0x10, 0,
                                [] {
                                    VertexChannelFormats f = kDefaultChannelFormats;
                                    f.pairs[4] = {kVertexFormatFloat16, 2};
                                    return f;
                                }(),
                                kSplitStreamMasks);
    SharedMeshData& d = m->GetSharedDataForWrite();
    VertexData& vd = d.m_VertexData;
    for (uint32_t v = 0; v < 4; ++v)
    {
        float p[3] = {float(v), 2.0f * v, -1.0f};
        std::memcpy(vd.GetChannelDataPtr(0) + v * vd.GetChannelStride(0), p, 12);
        uint8_t color[4] = {uint8_t(v), 20, 30, 255};
        std::memcpy(vd.GetChannelDataPtr(3) + v * vd.GetChannelStride(3), color, 4);
        uint16_t uv[2] = {uint16_t(0x3C00 + v), 0x3800};
        std::memcpy(vd.GetChannelDataPtr(4) + v * vd.GetChannelStride(4), uv, 4);
    }
    d.m_IndexFormat = kIndexFormat32;
    const uint32_t indices[] = {0, 1, 2, 3, 0, 1, 2, 3};
    d.m_IndexBuffer.resize_initialized(sizeof(indices), 0);
    std::memcpy(d.m_IndexBuffer.data(), indices, sizeof(indices));
    d.m_SubMeshes[0] = SubMesh();
    d.m_SubMeshes[0].indexCount = 4;
    d.m_SubMeshes[0].topology = kPrimitiveQuads;
    d.m_SubMeshes[0].vertexCount = 4;
    SubMesh strip;
    strip.firstByte = 16;
    strip.indexCount = 4;
    strip.topology = kPrimitiveTriangleStrip;
    strip.vertexCount = 4;
    d.m_SubMeshes.push_back(strip);
    d.m_BindPose.push_back(Matrix4x4f::identity);
    d.m_BindPose[0].Get(0, 3) = 5.0f;
    BlendShapeData& shapes = m->GetBlendShapeData();
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 3});
    shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
    MeshBlendShapeChannel channel;
    channel.name = "smile";
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    m->SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    m->m_MeshMetrics[1] = 7.0f;
    return m;
}
