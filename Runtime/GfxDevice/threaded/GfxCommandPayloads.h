#pragma once
// Fixed-layout records of the command stream, shared by the client and the
// worker. Pointers travel as 64-bit words; records are copied whole with
// memcpy, so an 8-byte field never needs an 8-aligned stream position.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GfxCmdClear
{
    uint32_t flags;
    float color[4];
    float depth;
    uint32_t stencil;
};
static_assert(sizeof(GfxCmdClear) == 28);

struct GfxCmdPresent
{
    uint8_t signal;
    uint8_t unused[3];
    int32_t argument; // -1: the default present
    int32_t number;
};
static_assert(sizeof(GfxCmdPresent) == 12);

struct GfxCmdConstantBuffer
{
    uint64_t handle;
    uint64_t size; // 0: no data
};

struct GfxCmdUpdateBuffer
{
    uint64_t buffer;
    uint32_t flags;
    uint32_t hasData;
};
static_assert(sizeof(GfxCmdUpdateBuffer) == 16);

struct GfxCmdBufferWrite
{
    uint64_t buffer;
    uint64_t offset;
    uint64_t size;
};
static_assert(sizeof(GfxCmdBufferWrite) == 24);

struct GfxCmdDrawBuffers
{
    uint64_t indexBuffer;
    uint32_t indexStride;
    uint32_t streamCount;
    uint32_t rangeCount;
    uint32_t unused;
    uint64_t vertexDecl;
};
static_assert(sizeof(GfxCmdDrawBuffers) == 32);

struct GfxCmdVertexStream
{
    uint64_t buffer;
    uint32_t stride;
    uint32_t unused;
};
static_assert(sizeof(GfxCmdVertexStream) == 16);

struct GfxCmdDrawRange
{
    DrawBuffersRange range;
    uint32_t unused;
};
static_assert(sizeof(GfxCmdDrawRange) == 32);

struct GfxCmdDrawBuffersIndirect
{
    uint64_t indexBuffer;
    uint32_t streamCount;
    uint32_t unused;
    uint64_t vertexDecl;
    uint32_t topology;
    uint32_t argsBuffer;
    uint32_t argsOffset;
    uint32_t unused2;
};
static_assert(sizeof(GfxCmdDrawBuffersIndirect) == 40);

struct GfxCmdUploadTexture2D
{
    uint32_t texture, dimension, size, width, height, format, mipCount, uploadFlags;
    int32_t colorSpace;
};
static_assert(sizeof(GfxCmdUploadTexture2D) == 36);

struct GfxCmdUploadTextureSubData2D
{
    uint32_t texture, size, mipLevel;
    int32_t x, y, width, height;
    uint32_t format;
    int32_t colorSpace;
};
static_assert(sizeof(GfxCmdUploadTextureSubData2D) == 36);

struct GfxCmdUploadTextureCube
{
    uint32_t texture, size, faceDataSize, faceSize, format, mipCount, uploadFlags;
    int32_t colorSpace;
};
static_assert(sizeof(GfxCmdUploadTextureCube) == 32);

struct GfxCmdUploadTexture3D
{
    uint32_t texture, size, width, height, depth, format, mipCount, uploadFlags;
};
static_assert(sizeof(GfxCmdUploadTexture3D) == 32);

struct GfxCmdScreenshot
{
    int32_t x, y, width, height;
    uint64_t destination;
    uint64_t result;
};
static_assert(sizeof(GfxCmdScreenshot) == 32);

struct GfxCmdReadbackImage
{
    uint64_t image;
    int32_t left, bottom, width, height, destX, destY;
    uint64_t result;
};
static_assert(sizeof(GfxCmdReadbackImage) == 40);

struct GfxCmdGrab
{
    uint64_t color;
    uint64_t depth;
    int32_t x, y, width, height;
};
static_assert(sizeof(GfxCmdGrab) == 32);

struct GfxCmdShaders
{
    uint64_t programs[kShaderStageCount];
    uint64_t params[kShaderStageCount];
};
static_assert(sizeof(GfxCmdShaders) == 16 * kShaderStageCount);

// RegisterNativeTexture: the identifier and the native object.
struct GfxCmdNativeTexture
{
    uint32_t texture;
    uint64_t native;
    uint32_t reserved;
};
static_assert(sizeof(GfxCmdNativeTexture) == 24);

// SetStereoConstants: the two per-eye buffers' names, the replaced one's
// name and the size.
struct GfxCmdStereoConstants
{
    uint32_t leftName;
    uint32_t rightName;
    uint32_t replacedName;
    uint64_t size;
};
static_assert(sizeof(GfxCmdStereoConstants) == 24);

struct GfxCmdSurfacePair
{
    uint64_t first;
    uint64_t second;
};

// Create{Color,Depth}RenderSurfaceTextures: the format and the surface record.
// GPU skinning: the caller's arguments with its stream array after them.
struct GfxCmdSkinOnGPU
{
    uint32_t streamCount;
    int32_t vertexCount;
    uint64_t poseBuffer;
    uint64_t destination;
    uint64_t declaration;
    int32_t bonesPerVertex;
    uint32_t channels;
    uint32_t flush;
    uint32_t unused;
};
static_assert(sizeof(GfxCmdSkinOnGPU) == 48);

struct GfxCmdSkinPose
{
    uint64_t poseBuffer;
    uint64_t boneCount;
};

struct GfxCmdSurfaceStoreFlags
{
    uint64_t surface;
    uint32_t storeFlags;
    uint32_t padding;
};

struct GfxCmdSurfaceTextures
{
    uint32_t format;
    uint32_t padding;
    uint64_t surface;
};
static_assert(sizeof(GfxCmdSurfaceTextures) == 16);

// One compute constant buffer of SetComputeConstantBuffers (not 8-aligned).
struct GfxCmdComputeConstantBuffer
{
    uint64_t buffer;
    uint32_t size;
    uint32_t offset;
    int32_t bindPoint;
};
static_assert(sizeof(GfxCmdComputeConstantBuffer) == 24);

// DynamicVBOUploadChunk: the chunk's shape, then the vertex bytes
// (vertexCount x stride) and, with indices, the 16-bit index bytes.
struct GfxCmdDynamicVBOChunk
{
    uint32_t chunkID;
    uint32_t stride;
    uint32_t mode;
    uint32_t topology;
    uint32_t vertexCount;
    uint32_t indexCount;
};
static_assert(sizeof(GfxCmdDynamicVBOChunk) == 24);

// ScheduleDynamicVBOGeometryJob: the jobs, their data (the caller keeps it
// until the jobs end) and the id of the chunk the client reserved.
struct GfxCmdDynamicGeometryJob
{
    uint64_t job;
    uint64_t afterSchedule;
    uint64_t jobData;
    uint32_t count;
    uint32_t topology;
    uint32_t chunkID;
    uint32_t padding;
};
static_assert(sizeof(GfxCmdDynamicGeometryJob) == 40);

struct GfxCmdDynamicVBODraw
{
    uint64_t vertexDecl;
    uint32_t chunkID;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t unused;
};
static_assert(sizeof(GfxCmdDynamicVBODraw) == 24);

struct GfxCmdAsyncReadback
{
    uint64_t data;
    int32_t requestNumber;
    uint32_t wait;
};
static_assert(sizeof(GfxCmdAsyncReadback) == 16);

// CreateComputeProgram: then the name (when nameLength is not 0) and the code.
struct GfxCmdComputeProgram
{
    uint64_t handle;
    uint64_t nameLength; // with the terminator
    uint64_t codeSize;
};
static_assert(sizeof(GfxCmdComputeProgram) == 24);
// Render-pass attachments cross whole (the surface pointer included).
static_assert(sizeof(GfxRenderPassAttachment) == 40);
