#pragma once
// The client's dynamic vertex buffer. While commands are recorded, a chunk is
// filled in staging memory on the recording thread and crosses to the render
// thread inside the command stream, where the real device's dynamic buffer
// receives and draws it; otherwise every call goes to the real buffer.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Graphics/DynamicVBO.h"

class GfxDeviceClient;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    // Index staging holds 16-bit indices.
    static constexpr uint32_t kIndexStride = 2;

    explicit ThreadedDynamicVBO(GfxDeviceClient& client);

    bool GetChunk(uint32_t stride, uint32_t vertexCapacity, uint32_t mode, uint32_t indexCapacity,
                  GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, VertexDeclaration* vertexDecl, uint32_t vertexCount,
                   uint32_t indexCount) override;
    void OnFrameEnd(uint32_t frameNumber) override;
    // A handle (no memory here) for a chunk that geometry jobs fill on the
    // render thread straight in the real buffer; drawn like a sent chunk.
    DynamicVBOChunkHandle ReserveJobChunk(GfxPrimitiveType topology);

private:
    DynamicVBO* RealBuffer() const;
    uint32_t NextChunkID();
    void FreeStaging();

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_VertexStaging;
    dynamic_array<uint8_t> m_IndexStaging;
    uint32_t m_VertexStride = 0;
    uint32_t m_VertexCapacity = 0;
    uint32_t m_IndexCapacity = 0;
    uint32_t m_Mode = 0;
    GfxPrimitiveType m_Topology = kPrimitiveTriangles;
    uint32_t m_ChunkID = 0;
    uint32_t m_NextChunkID = 1;
    // The last released chunk that was sent, and the last one reserved for
    // geometry jobs (0: none).
    uint32_t m_SentChunkID = 0;
    uint32_t m_JobChunkID = 0;
};
