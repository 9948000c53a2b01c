#pragma once
// The device's per-frame vertex and index memory for geometry made on the fly.
// Backends derive (the OpenGL ES device makes a generic one).
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclaration;

struct DynamicVBOChunkHandle
{
    void* vertexData = nullptr;
    void* indexData = nullptr;
    uint32_t id = 0;
    int32_t indexWord = -1;
    uint32_t vertexStride = 0;
    uint32_t vertexCapacity = 0;
    uint32_t indexCapacity = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;

    bool IsValid() const { return vertexData != nullptr || indexData != nullptr; }
};

class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;
    // Maps room for vertexCapacity vertices of `stride` bytes and indexCapacity
    // 16-bit indices; false when no memory could be mapped.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCapacity, uint32_t mode, uint32_t indexCapacity,
                          GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk) = 0;
    virtual void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) = 0;
    virtual void DrawChunk(const DynamicVBOChunkHandle& chunk, VertexDeclaration* vertexDecl, uint32_t vertexCount,
                           uint32_t indexCount) = 0;
    virtual void OnFrameEnd(uint32_t frameNumber) { (void)frameNumber; }
};

// The next dynamic-VBO frame number (post-increment of a process-wide counter).
uint32_t NextDynamicVBOFrame();
