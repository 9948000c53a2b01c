// The stored form of meshes: submeshes, blend shapes, bind poses, the index
// buffer, the vertex data record and the compressed record, in every
// transfer kind. Reading ends with the mesh's one check of its data.
#include <cstring>

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/TransferKinds.h"

template<>
struct SerializeTraits<AABB>
{
    static const char* GetTypeString() { return COMMON_STRING(AABB); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return false; }
    static constexpr uint32_t MinimumStreamSize() { return 24; }
    template<class TransferFunction>
    static void Transfer(AABB& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.m_Center, "m_Center");
        transfer.Transfer(value.m_Extent, "m_Extent");
    }
};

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
        VertexDataTransfer vertexRecord{&d.m_VertexData};
        transfer.Transfer(vertexRecord, "m_VertexData", 1);
        transfer.Align();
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
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)
