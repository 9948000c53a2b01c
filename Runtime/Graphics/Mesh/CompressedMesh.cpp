#include "Runtime/Graphics/Mesh/CompressedMesh.h"

#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// A channel's values as `dims` floats per vertex (converted from its format).
dynamic_array<float> ExtractFloats(const VertexData& vd, int channel, int dims)
{
    dynamic_array<float> out(kMemTempAlloc);
    const uint32_t n = vd.GetVertexCount();
    out.resize_initialized(size_t(n) * dims, 0.0f);
    if (n == 0 || !vd.GetDataPtr())
        return out;
    VertexData layout(kMemTempAlloc);
    layout.InitSingleChannel(n, channel, {kVertexFormatFloat, uint8_t(dims)});
    ConvertVertexChannelsTo(n, 1u << channel, vd, vd.GetDataPtr(), layout, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// Floats written into a channel of the mesh (converted to its format).
void StoreFloats(VertexData& vd, int channel, int dims, const float* values)
{
    const uint32_t n = vd.GetVertexCount();
    if (n == 0 || !vd.GetDataPtr())
        return;
    VertexData layout(kMemTempAlloc);
    layout.InitSingleChannel(n, channel, {kVertexFormatFloat, uint8_t(dims)});
    ConvertVertexChannelsTo(n, 1u << channel, layout, reinterpret_cast<const uint8_t*>(values), vd, vd.GetDataPtr());
}

bool Corrupt()
{
    LOG_ERROR("Corrupt compressed mesh");
    return false;
}

// Walks the stored weight list; calls emit(vertex, slot, weight, boneListIndex)
// for every weight (implied fourth ones included). False when the list needs
// more vertices or bone indices than there are.
template <typename Emit>
bool WalkWeights(const dynamic_array<uint32_t>& weights, size_t boneCount, uint32_t vertexCount, Emit emit)
{
    uint32_t vertex = 0, total = 0;
    int slot = 0;
    size_t bone = 0;
    for (uint32_t q : weights)
    {
        if (vertex >= vertexCount || bone >= boneCount)
            return false;
        emit(vertex, slot, q, bone++);
        total += q;
        if (total < 31)
        {
            if (slot == 2)
            {
                if (bone >= boneCount)
                    return false;
                emit(vertex, 3, 31 - total, bone++);
                ++vertex, total = 0, slot = 0;
            }
            else
                ++slot;
        }
        else
            ++vertex, total = 0, slot = 0;
    }
    return true;
}
} // namespace

MeshCompressionBits GetCompressionBits(int level)
{
    // Levels past the highest compress as the highest does.
    if (level <= 0)
        return {-1, -1, -1, -1};
    if (level == 1)
        return {20, 10, 16, 8};
    if (level == 2)
        return {16, 8, 10, 6};
    return {10, 6, 8, 4};
}

void CompressMesh(CompressedMesh& cm, const Mesh& mesh, const MeshCompressionBits& bits)
{
    cm = CompressedMesh();
    const VertexData& vd = mesh.GetVertexData();
    const uint32_t n = vd.GetVertexCount();
    const int count = int(n);

    dynamic_array<float> positions = ExtractFloats(vd, kVertexChannelPosition, 3);
    EncodeFloats(cm.m_Vertices, positions.data(), 3, 12, count, bits.positions, false);

    const SharedMeshData& d = mesh.GetSharedData();
    dynamic_array<uint16_t> units(kMemTempAlloc);
    units.resize_uninitialized(d.m_IndexBuffer.size() / 2);
    if (!units.empty())
        std::memcpy(units.data(), d.m_IndexBuffer.data(), units.size() * 2);
    EncodeInts16(cm.m_Triangles, units.data(), int(units.size()));

    dynamic_array<float> uvs(kMemTempAlloc);
    for (int i = 0; i < 8; ++i)
    {
        const int channel = kVertexChannelTexCoord0 + i;
        if (!vd.HasChannel(channel))
            continue;
        const int dims = vd.GetChannel(channel).dimension & 7;
        cm.m_UVInfo |= uint32_t((dims - 1) | 4) << (4 * i);
        dynamic_array<float> values = ExtractFloats(vd, channel, dims);
        uvs.insert(uvs.end(), values.begin(), values.end());
    }
    EncodeFloats(cm.m_UV, uvs.data(), int(uvs.size()), 0, uvs.empty() ? 0 : 1, bits.uvs, true);

    if (vd.HasChannel(kVertexChannelNormal))
    {
        dynamic_array<float> normals = ExtractFloats(vd, kVertexChannelNormal, 3);
        dynamic_array<float> xy(kMemTempAlloc);
        dynamic_array<uint32_t> signs(kMemTempAlloc);
        for (uint32_t v = 0; v < n; ++v)
        {
            xy.push_back(normals[v * 3]);
            xy.push_back(normals[v * 3 + 1]);
            signs.push_back(normals[v * 3 + 2] > 0 ? 1 : 0);
        }
        EncodeFloats(cm.m_Normals, xy.data(), 2, 8, count, bits.normals, false);
        EncodeInts(cm.m_NormalSigns, signs.data(), count);
    }
    if (vd.HasChannel(kVertexChannelTangent))
    {
        dynamic_array<float> tangents = ExtractFloats(vd, kVertexChannelTangent, 4);
        dynamic_array<float> xy(kMemTempAlloc);
        dynamic_array<uint32_t> signs(kMemTempAlloc);
        for (uint32_t v = 0; v < n; ++v)
        {
            xy.push_back(tangents[v * 4]);
            xy.push_back(tangents[v * 4 + 1]);
            signs.push_back(tangents[v * 4 + 2] > 0 ? 1 : 0);
            signs.push_back(tangents[v * 4 + 3] > 0 ? 1 : 0);
        }
        EncodeFloats(cm.m_Tangents, xy.data(), 2, 8, count, bits.normals, false);
        EncodeInts(cm.m_TangentSigns, signs.data(), int(signs.size()));
    }
    if (vd.HasChannel(kVertexChannelColor))
    {
        dynamic_array<float> colors = ExtractFloats(vd, kVertexChannelColor, 4);
        EncodeFloats(cm.m_FloatColors, colors.data(), 4, 16, count, bits.colors, false);
    }
    dynamic_array<BoneWeights4> skin(kMemTempAlloc);
    if (mesh.GetBoneWeights(skin))
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc), indices(kMemTempAlloc);
        for (const BoneWeights4& w : skin)
        {
            int last = 0;
            for (int s = 0; s < 4; ++s)
                if (w.weight[s] != 0)
                    last = s;
            uint32_t total = 0;
            for (int l = 0; l < 3 && l <= last && total <= 30; ++l)
            {
                const uint32_t q = uint32_t(w.weight[l] * 31.0f);
                weights.push_back(q);
                indices.push_back(uint32_t(w.boneIndex[l]));
                total += q;
            }
            if (last == 3 && total <= 30)
                indices.push_back(uint32_t(w.boneIndex[3]));
            else if (last <= 2 && total <= 30)
                weights.back() += 31 - total;
        }
        EncodeInts(cm.m_Weights, weights.data(), int(weights.size()));
        EncodeInts(cm.m_BoneIndices, indices.data(), int(indices.size()));
    }
}

namespace
{
// A unit vector stored as x and y with the sign of z: z from the length,
// or x and y renormalised when quantisation pushed them past the circle.
void UnpackUnitVector(float x, float y, bool positiveZ, float* out)
{
    const float zz = 1.0f - x * x - y * y;
    float z = 0.0f;
    if (zz >= 0)
        z = std::sqrt(zz);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length, y /= length;
    }
    out[0] = x, out[1] = y, out[2] = positiveZ ? z : -z;
}
} // namespace

bool IsCompressedMeshValid(const CompressedMesh& cm)
{
    if (!cm.m_Vertices.IsValid() || !cm.m_UV.IsValid() || !cm.m_Normals.IsValid() || !cm.m_Tangents.IsValid() ||
        !cm.m_Weights.IsValid() || !cm.m_NormalSigns.IsValid() || !cm.m_TangentSigns.IsValid() ||
        !cm.m_FloatColors.IsValid() || !cm.m_BoneIndices.IsValid() || !cm.m_Triangles.IsValid())
        return false;
    const uint32_t v = cm.m_Vertices.m_NumItems;
    if (v % 3 != 0)
        return false;
    const uint32_t n = v / 3;
    if (cm.m_Normals.m_NumItems != 0 && (cm.m_Normals.m_NumItems != 2 * n || cm.m_NormalSigns.m_NumItems != n))
        return false;
    if (cm.m_Tangents.m_NumItems != 0 && (cm.m_Tangents.m_NumItems != 2 * n || cm.m_TangentSigns.m_NumItems != 2 * n))
        return false;
    if (cm.m_FloatColors.m_NumItems != 0 && cm.m_FloatColors.m_NumItems != 4 * n)
        return false;
    // A vector of 0-bit items stores no bytes whatever its count, so counts
    // are tied to the vertices, and the vertices and triangles themselves
    // may not be all equal beyond one vertex (all in one point) or one
    // triangle (all degenerate): a few bytes must not decode to gigabytes.
    if ((cm.m_Vertices.m_BitSize == 0 && v > 3) || (cm.m_Triangles.m_BitSize == 0 && cm.m_Triangles.m_NumItems > 3))
        return false;
    if (uint64_t(cm.m_UV.m_NumItems) > uint64_t(n) * 32 || uint64_t(cm.m_Weights.m_NumItems) > uint64_t(n) * 4 ||
        uint64_t(cm.m_BoneIndices.m_NumItems) > uint64_t(n) * 4)
        return false;
    return true;
}

bool DecompressMesh(const CompressedMesh& cm, Mesh& mesh)
{
    if (!IsCompressedMeshValid(cm))
        return Corrupt();
    const uint32_t n = cm.m_Vertices.m_NumItems / 3;

    // Channel set and formats.
    uint32_t mask = 0;
    VertexChannelFormats formats = kDefaultChannelFormats;
    if (cm.m_Vertices.m_NumItems != 0)
        mask |= 1u << kVertexChannelPosition;
    if (cm.m_Normals.m_NumItems != 0)
        mask |= 1u << kVertexChannelNormal;
    uint64_t uvValues = 0;
    if (cm.m_UVInfo != 0)
    {
        for (int i = 0; i < 8; ++i)
        {
            const uint32_t nibble = (cm.m_UVInfo >> (4 * i)) & 0xF;
            if ((nibble & 4) == 0)
                continue;
            mask |= 1u << (kVertexChannelTexCoord0 + i);
            formats.pairs[kVertexChannelTexCoord0 + i].dimension = uint8_t((nibble & 3) + 1);
            uvValues += uint64_t(n) * ((nibble & 3) + 1);
        }
    }
    else if (cm.m_UV.m_NumItems != 0)
    {
        mask |= 1u << kVertexChannelTexCoord0;
        uvValues = uint64_t(n) * 2;
        if (cm.m_UV.m_NumItems == 4 * n)
        {
            mask |= 1u << kVertexChannelTexCoord1;
            uvValues = uint64_t(n) * 4;
        }
    }
    if (uvValues > cm.m_UV.m_NumItems)
        return Corrupt();
    if (cm.m_Tangents.m_NumItems != 0)
        mask |= 1u << kVertexChannelTangent;
    if (cm.m_FloatColors.m_NumItems != 0)
    {
        mask |= 1u << kVertexChannelColor;
        const float start = cm.m_FloatColors.m_Start, range = cm.m_FloatColors.m_Range;
        if (start < 0 || start + range > 1)
            formats.pairs[kVertexChannelColor] = {kVertexFormatFloat, 4};
    }

    // Skin, checked before anything is written.
    dynamic_array<uint32_t> weights(kMemTempAlloc), bones(kMemTempAlloc);
    dynamic_array<BoneWeights4> skin(kMemTempAlloc);
    if (cm.m_Weights.m_NumItems != 0)
    {
        mask |= 0x3000;
        weights.resize_uninitialized(cm.m_Weights.m_NumItems);
        bones.resize_uninitialized(cm.m_BoneIndices.m_NumItems);
        DecodeInts(cm.m_Weights, weights.data());
        DecodeInts(cm.m_BoneIndices, bones.data());
        skin.resize_initialized(n, BoneWeights4{});
        const bool fits = WalkWeights(weights, bones.size(), n, [&](uint32_t vertex, int slot, uint32_t q, size_t bone) {
            skin[vertex].weight[slot] = float(q) / 31.0f;
            skin[vertex].boneIndex[slot] = int32_t(bones[bone]);
        });
        if (!fits)
            return Corrupt();
    }

    // Indices, checked against the vertices in the mesh's index format.
    dynamic_array<uint16_t> units(kMemTempAlloc);
    units.resize_uninitialized(cm.m_Triangles.m_NumItems);
    DecodeInts16(cm.m_Triangles, units.data());
    const bool wide = mesh.GetIndexFormat() == kIndexFormat32;
    for (size_t i = 0; i < units.size(); i += wide ? 2 : 1)
    {
        uint32_t index = units[i];
        if (wide)
            index |= i + 1 < units.size() ? uint32_t(units[i + 1]) << 16 : 0;
        if (index >= n)
            return Corrupt();
    }

    SharedMeshData& d = mesh.GetSharedDataForWrite();
    d.m_IndexBuffer.resize_initialized(units.size() * 2, 0);
    if (!units.empty())
        std::memcpy(d.m_IndexBuffer.data(), units.data(), units.size() * 2);

    mesh.ResizeVerticesWithFormats(n, mask, mask, formats);
    VertexData& vd = mesh.GetSharedDataForWrite().m_VertexData;
    if (n == 0 || !vd.GetDataPtr())
        return true;

    dynamic_array<float> values(kMemTempAlloc);
    values.resize_initialized(size_t(n) * 4, 0.0f);
    if (mask & 1)
    {
        DecodeFloats(cm.m_Vertices, values.data(), 3, 12);
        StoreFloats(vd, kVertexChannelPosition, 3, values.data());
    }
    uint32_t start = 0;
    for (int i = 0; i < 8; ++i)
    {
        const int channel = kVertexChannelTexCoord0 + i;
        if ((mask & (1u << channel)) == 0)
            continue;
        const int dims = formats.pairs[channel].dimension;
        DecodeFloats(cm.m_UV, values.data(), dims, dims * 4, start, int(n));
        StoreFloats(vd, channel, dims, values.data());
        start += n * dims;
    }
    if (cm.m_Normals.m_NumItems != 0)
    {
        dynamic_array<float> xy(kMemTempAlloc);
        dynamic_array<uint32_t> signs(kMemTempAlloc);
        xy.resize_uninitialized(size_t(n) * 2);
        signs.resize_uninitialized(n);
        DecodeFloats(cm.m_Normals, xy.data(), 2, 8);
        DecodeInts(cm.m_NormalSigns, signs.data());
        for (uint32_t v = 0; v < n; ++v)
        {
            UnpackUnitVector(xy[v * 2], xy[v * 2 + 1], signs[v] != 0, &values[v * 3]);
        }
        StoreFloats(vd, kVertexChannelNormal, 3, values.data());
    }
    if (cm.m_Tangents.m_NumItems != 0)
    {
        dynamic_array<float> xy(kMemTempAlloc);
        dynamic_array<uint32_t> signs(kMemTempAlloc);
        xy.resize_uninitialized(size_t(n) * 2);
        signs.resize_uninitialized(size_t(n) * 2);
        DecodeFloats(cm.m_Tangents, xy.data(), 2, 8);
        DecodeInts(cm.m_TangentSigns, signs.data());
        for (uint32_t v = 0; v < n; ++v)
        {
            UnpackUnitVector(xy[v * 2], xy[v * 2 + 1], signs[v * 2] != 0, &values[v * 4]);
            values[v * 4 + 3] = signs[v * 2 + 1] ? 1.0f : -1.0f;
        }
        StoreFloats(vd, kVertexChannelTangent, 4, values.data());
    }
    if (cm.m_FloatColors.m_NumItems != 0)
    {
        DecodeFloats(cm.m_FloatColors, values.data(), 4, 16);
        StoreFloats(vd, kVertexChannelColor, 4, values.data());
    }
    if (!skin.empty())
        mesh.SetBoneWeightsUnchecked(skin.data(), n);
    return true;
}
