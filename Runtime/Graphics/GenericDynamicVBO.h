#pragma once
// A dynamic vertex buffer over the device's own buffer operations. Mode 1
// gives every chunk a buffer of exactly its size; mode 2 appends chunks into
// shared buffers of power-of-two sizes that are rewound at each frame start.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Graphics/DynamicVBO.h"

class GfxBuffer;
class GfxDevice;

struct DynamicVBOChunkRecord
{
    bool hasIndices = false;
    uint32_t stride = 0;
    uint32_t indexStride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t vertexByteOffset = 0;
    uint32_t indexByteOffset = 0;
    int32_t topology = -1;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
};

class GenericDynamicVBO : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, uint32_t bufferMode, uint32_t minVertexBufferSize,
                      uint32_t minIndexBufferSize);
    ~GenericDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t vertexCapacity, uint32_t indexStride, uint32_t indexCapacity,
                  GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override;
    // One range of the given counts from the chunk's start.
    void DrawChunk(const DynamicVBOChunkHandle& chunk, VertexDeclaration* vertexDecl, uint32_t vertexCount,
                   uint32_t indexCount) override;
    // Ranges null or none: the whole chunk.
    void DrawChunkRanges(const DynamicVBOChunkHandle& chunk, VertexDeclaration* vertexDecl,
                         const DynamicVBODrawRange* ranges, int rangeCount);
    void OnFrameEnd(uint32_t frameNumber) override;

    // The chunk's record (null for a handle without a chunk index); `create`
    // grows the table up to it.
    DynamicVBOChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& chunk, bool create);
    bool IsChunkHandleValid(const DynamicVBOChunkHandle& chunk) const;
    bool LastRequestSucceeded() const { return m_LastRequestSucceeded; }
    uint32_t BufferMode() const { return m_BufferMode; }
    size_t VertexBufferCount() const { return m_Vertex.buffers.size(); }
    GfxBuffer* VertexBuffer(size_t i) const { return m_Vertex.buffers[i]; }

private:
    struct BufferList
    {
        dynamic_array<GfxBuffer*> buffers;
        uint32_t offset = 0;
        int32_t current = -1;
        uint32_t minimumSize = 0;
        uint32_t target = 0;
    };

    void* AllocateSpace(BufferList& list, uint64_t bytes, uint32_t alignment, GfxBuffer** outBuffer);
    void* AllocateVertexSpace(uint64_t bytes, const DynamicVBOChunkHandle& chunk);
    void* AllocateIndexSpace(uint64_t bytes, const DynamicVBOChunkHandle& chunk);
    bool EnsureBufferSlot(BufferList& list, int32_t slot, uint64_t bytes);
    void CommitChunkSpace(const DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount);
    void ConvertQuads(DynamicVBOChunkHandle& chunk, DynamicVBOChunkRecord& record);
    void DeleteBuffers(BufferList& list);

    GfxDevice& m_Device;
    dynamic_array<uint16_t> m_QuadScratch;
    bool m_LastRequestSucceeded = false;
    bool m_RenderThreadInstance = false;
    uint32_t m_BufferMode;
    BufferList m_Vertex;
    BufferList m_Index;
    // Two main-thread tables (by frame parity) and the render-thread table.
    dynamic_array<DynamicVBOChunkRecord> m_Chunks[3];
};
