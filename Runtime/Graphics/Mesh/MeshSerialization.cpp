// The stored form of meshes: submeshes, blend shapes, bind poses, the index
// buffer, the vertex data record and the compressed record, in every
// transfer kind. Reading ends with the mesh's one check of its data.
#include <cstring>

#include "Runtime/Graphics/Mesh/AABBSerializeTraits.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/TransferKinds.h"


template<>
struct SerializeTraits<ChannelInfo>
{
    static const char* GetTypeString() { return "ChannelInfo"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(ChannelInfo& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.stream, "stream", 1);
        transfer.Transfer(value.offset, "offset", 1);
        transfer.Transfer(value.format, "format", 1);
        // Only the low 4 bits are stored; the upper ones are kept as they are.
        uint8_t dimension = value.dimension & 0x0F;
        transfer.Transfer(dimension, "dimension", 1);
        if constexpr (TransferFunction::IsReading())
            value.dimension = uint8_t((value.dimension & 0xF0) | (dimension & 0x0F));
    }
};

namespace
{
// The per-channel arrays of version 5 and older files.
struct LegacyChannels
{
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<Vector2f> uv{kMemTempAlloc}, uv1{kMemTempAlloc};
    dynamic_array<Vector4f> tangents{kMemTempAlloc};
    dynamic_array<Vector3f> normals{kMemTempAlloc};
    dynamic_array<ColorRGBA32> colors{kMemTempAlloc};
};

void CopyIntoChannel(VertexData& vd, int channel, const void* values, size_t count, int dims, bool bytes)
{
    const uint32_t n = uint32_t(std::min<size_t>(count, vd.GetVertexCount()));
    if (n == 0 || !vd.GetDataPtr())
        return;
    VertexData layout(kMemTempAlloc);
    layout.InitSingleChannel(n, channel, {uint8_t(bytes ? kVertexFormatColor : kVertexFormatFloat), uint8_t(dims)});
    ConvertVertexChannelsTo(n, 1u << channel, layout, static_cast<const uint8_t*>(values), vd, vd.GetDataPtr());
}
} // namespace

// The "VertexData" record (version 2) over a vertex data.
struct VertexDataTransfer
{
    VertexData* target = nullptr; // null: a record of its own (layout probes)
    VertexData own{kMemTempAlloc};

    static const char* GetTypeString() { return "VertexData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        VertexData& data = target ? *target : own;
        transfer.SetVersion(2);
        uint32_t vertexCount = data.GetVertexCount();
        transfer.Transfer(vertexCount, "m_VertexCount", 1);
        dynamic_array<ChannelInfo> channels(kMemTempAlloc);
        channels.assign(std::begin(data.GetChannels().channels), std::end(data.GetChannels().channels));
        transfer.Transfer(channels, "m_Channels", 1);
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            const uint32_t heldChannels = data.GetChannelMask();
            ChannelInfoArray& out = data.GetChannelsForWrite();
            out = ChannelInfoArray{};
            for (size_t c = 0; c < channels.size() && c < size_t(kVertexChannelCount); ++c)
                out.channels[c] = channels[c];
            data.SetVertexCount(vertexCount);
            bool any = false;
            for (const ChannelInfo& c : out.channels)
                any |= (c.dimension & 7) != 0;
            if (any)
                data.UpdateStreams();
            else
                data.SetChannelLayout(vertexCount, heldChannels, ~heldChannels, kSingleStreamMasks,
                                      kDefaultChannelFormats);
        }
        uint32_t length = data.GetDataPtr() ? uint32_t(data.GetDataSize()) : 0;
        transfer.TransferTypelessDataHeader("m_DataSize", length, 1);
        if constexpr (TransferFunction::IsReading())
        {
            if (length != 0 || data.GetDataPtr())
            {
                uint8_t* block = data.AllocateBlock(length);
                transfer.TransferTypelessDataContent(length, block);
            }
        }
        else
            transfer.TransferTypelessDataContent(length, data.GetDataPtr());
        transfer.Align();
    }
};

template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(firstByte);
    TRANSFER(indexCount);
    TRANSFER(topology);
    TRANSFER(baseVertex);
    TRANSFER(firstVertex);
    TRANSFER(vertexCount);
    TRANSFER(localAABB);
}
INSTANTIATE_TRANSFER(SubMesh)

template<class TransferFunction>
void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    TRANSFER(vertex);
    TRANSFER(normal);
    TRANSFER(tangent);
    TRANSFER(index);
}

template<class TransferFunction>
void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    TRANSFER(firstVertex);
    TRANSFER(vertexCount);
    TRANSFER(hasNormals);
    TRANSFER(hasTangents);
    transfer.Align();
}

template<class TransferFunction>
void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    TRANSFER(nameHash);
    TRANSFER(frameIndex);
    TRANSFER(frameCount);
}

template<class TransferFunction>
void BlendShapeData::Transfer(TransferFunction& transfer)
{
    TRANSFER(vertices);
    transfer.Align();
    TRANSFER(shapes);
    transfer.Align();
    TRANSFER(channels);
    transfer.Align();
    TRANSFER(fullWeights);
    transfer.Align();
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(kClassVersion);
    UnshareMeshData();
    SharedMeshData& d = *m_SharedData;

    transfer.Transfer(d.m_SubMeshes, "m_SubMeshes", 1);
    transfer.Align();
    transfer.Transfer(m_Shapes, "m_Shapes", 1);
    transfer.Transfer(d.m_BindPose, "m_BindPose", 1);
    transfer.Align();
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", 1);
    transfer.Align();
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
    transfer.Align();

    // Stored compressed, the index buffer and vertex data are placeholders.
    const bool compressed = m_MeshCompression != 0 && !transfer.HasOption(TransferOptions::InMemoryCopy);
    transfer.Transfer(d.m_IndexFormat, "m_IndexFormat", 1);
    if (compressed)
    {
        dynamic_array<uint8_t> indices(kMemTempAlloc);
        VertexData vertices(kMemTempAlloc);
        VertexDataTransfer vertexRecord{&vertices};
        transfer.Transfer(indices, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(vertexRecord, "m_VertexData", 1);
        transfer.Align();
    }
    else
    {
        transfer.Transfer(d.m_IndexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        dynamic_array<BoneWeights4> skin(kMemTempAlloc);
        if (transfer.IsStoredVersionAtMost(8))
            transfer.Transfer(skin, "m_Skin");
        if (transfer.IsStoredVersionAtMost(5))
            ReadLegacyChannels(transfer);
        else
        {
            VertexDataTransfer vertexRecord{&d.m_VertexData};
            transfer.Transfer(vertexRecord, "m_VertexData", 1);
            transfer.Align();
        }
        if (!skin.empty())
        {
            if (skin.size() == GetVertexCount())
                SetBoneWeightsUnchecked(skin.data(), uint32_t(skin.size()));
            else
                LOG_ERROR("Serialized bone weights have unexpected size");
        }
    }
    CompressedMesh compressedMesh;
    if constexpr (TransferFunction::IsWriting())
        if (compressed)
            CompressMesh(compressedMesh, *this, GetCompressionBits(m_MeshCompression));
    transfer.Transfer(compressedMesh, "m_CompressedMesh", 1);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);
    dynamic_array<uint8_t> bakedConvex(kMemTempAlloc), bakedTriangles(kMemTempAlloc);
    transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh", 1);
    transfer.Align();
    transfer.Transfer(bakedTriangles, "m_BakedTriangleCollisionMesh", 1);
    transfer.Align();
    transfer.Transfer(m_MeshMetrics[0], "m_MeshMetrics[0]");
    transfer.Transfer(m_MeshMetrics[1], "m_MeshMetrics[1]");

    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.HasOption(TransferOptions::SwapEndianness) && !compressed)
        {
            if (d.m_IndexFormat == kIndexFormat16 || d.m_IndexFormat == kIndexFormat32)
                SwapIndexBytes();
            if (d.m_VertexData.IsLayoutValid(d.m_VertexData.GetDataPtr() ? d.m_VertexData.GetDataSize() : 0))
                d.m_VertexData.SwapEndianness();
        }
        m_DirtyFlags |= kVerticesDirty | kIndicesDirty;
        if (compressed && !DecompressMesh(compressedMesh, *this))
            Clear(false);
        CheckLoadedData();
        m_CollisionMeshData.SetBakedData(true, bakedConvex.data(), uint32_t(bakedConvex.size()));
        m_CollisionMeshData.SetBakedData(false, bakedTriangles.data(), uint32_t(bakedTriangles.size()));
    }
}

template<class TransferFunction>
void Mesh::ReadLegacyChannels(TransferFunction& transfer)
{
    LegacyChannels old;
    transfer.Transfer(old.vertices, "m_Vertices");
    transfer.Transfer(old.uv, "m_UV");
    transfer.Transfer(old.uv1, "m_UV1");
    transfer.Transfer(old.tangents, "m_Tangents");
    transfer.Transfer(old.normals, "m_Normals");
    transfer.Transfer(old.colors, "m_Colors");
    uint32_t mask = 0;
    mask |= old.vertices.empty() ? 0 : 0x1;
    mask |= old.normals.empty() ? 0 : 0x2;
    mask |= old.tangents.empty() ? 0 : 0x4;
    mask |= old.colors.empty() ? 0 : 0x8;
    mask |= old.uv.empty() ? 0 : 0x10;
    mask |= old.uv1.empty() ? 0 : 0x20;
    const uint32_t count = uint32_t(old.vertices.size());
    if (GetVertexCount() != count || GetAvailableChannels() != mask)
        ResizeVertices(count, mask);
    VertexData& vd = m_SharedData->m_VertexData;
    CopyIntoChannel(vd, kVertexChannelPosition, old.vertices.data(), old.vertices.size(), 3, false);
    CopyIntoChannel(vd, kVertexChannelNormal, old.normals.data(), old.normals.size(), 3, false);
    CopyIntoChannel(vd, kVertexChannelTangent, old.tangents.data(), old.tangents.size(), 4, false);
    CopyIntoChannel(vd, kVertexChannelTexCoord0, old.uv.data(), old.uv.size(), 2, false);
    CopyIntoChannel(vd, kVertexChannelTexCoord1, old.uv1.data(), old.uv1.size(), 2, false);
    CopyIntoChannel(vd, kVertexChannelColor, old.colors.data(), old.colors.size(), 4, true);
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)
