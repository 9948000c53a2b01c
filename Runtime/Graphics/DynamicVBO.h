#pragma once
// The device's per-frame vertex and index memory for geometry made on the fly.
// Backends derive (the OpenGL ES device makes a generic one). Within a frame a
// caller gets a chunk, writes it, commits what it wrote and draws it; a handle
// of an earlier frame counts as empty.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclaration;

struct DynamicVBOChunkHandle
{
    void* vertexData = nullptr;
    void* indexData = nullptr;
    uint32_t id = 0;
    // Index into the instance's chunk table (-1: none) and the frame it was
    // made in (bit 31: a render-thread instance's chunk).
    int32_t chunkIndex = -1;
    uint32_t frameStamp = 0;
    uint32_t vertexStride = 0;
    uint32_t vertexCapacity = 0;
    uint32_t indexCapacity = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;

    bool IsValid() const { return vertexData != nullptr || indexData != nullptr; }
};

// One piece of a chunk to draw: byte offsets are relative to the chunk.
struct DynamicVBODrawRange
{
    uint32_t vertexStride = 0;
    uint32_t firstVertexByte = 0;
    uint32_t vertexCount = 0;
    uint32_t indexStride = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
};

class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;
    // Maps room for vertexCapacity vertices of `stride` bytes and indexCapacity
    // indices of indexStride bytes (0: 16-bit); false when no memory could be
    // mapped.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCapacity, uint32_t indexStride, uint32_t indexCapacity,
                          GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk) = 0;
    // Commits what was written (the chunk's commit).
    virtual void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) = 0;
    virtual void DrawChunk(const DynamicVBOChunkHandle& chunk, VertexDeclaration* vertexDecl, uint32_t vertexCount,
                           uint32_t indexCount) = 0;
    // The render side's frame start.
    virtual void OnFrameEnd(uint32_t frameNumber) { (void)frameNumber; }
};

// Starts a main-thread frame: the main-thread chunk counter goes to 0 and the
// frame stamp advances; returns the previous stamp.
uint32_t NextDynamicVBOFrame();

// The two sides' process-wide chunk counters and frame stamps.
namespace DynamicVBOFrames
{
// A new handle's chunk index (post-increment of the side's counter).
uint32_t NextChunkIndex(bool renderThread);
// The stamp a new handle of the side carries (bit 31 on the render side).
uint32_t CurrentStamp(bool renderThread);
// The render side's frame start: counter 0, stamp frame + 1.
void BeginRenderThreadFrame(uint32_t frame);
} // namespace DynamicVBOFrames
