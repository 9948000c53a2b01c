#pragma once
// Plain records passed to and from the graphics device. Light on purpose: every
// renderer includes it through GfxDevice.h.
#include <cstddef>
#include <cstdint>

// A texture as the device layer names it, before and after the backend made it.
struct TextureID
{
    uint32_t m_ID = 0;

    constexpr TextureID() = default;
    constexpr explicit TextureID(uint32_t id) : m_ID(id) {}
    constexpr bool IsValid() const { return m_ID != 0; }
    constexpr bool operator==(const TextureID& o) const { return m_ID == o.m_ID; }
    constexpr bool operator!=(const TextureID& o) const { return m_ID != o.m_ID; }
    constexpr bool operator<(const TextureID& o) const { return m_ID < o.m_ID; }
};

// Integer rectangle of viewports and scissors.
struct RectInt
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const RectInt& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

enum ShaderType : int32_t
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6, // stage arrays are indexed by type - 1
};
constexpr int kShaderStageCount = kShaderTypeCount - 1;

enum RenderBufferLoadAction : uint8_t
{
    kRenderBufferLoadLoad = 0,
    kRenderBufferLoadClear = 1,
    kRenderBufferLoadDontCare = 2,
};

enum RenderBufferStoreAction : uint8_t
{
    kRenderBufferStoreStore = 0,
    kRenderBufferStoreResolve = 1,
    kRenderBufferStoreStoreAndResolve = 2,
    kRenderBufferStoreDontCare = 3,
};

enum ClearFlags : uint32_t
{
    kClearColor = 1,
    kClearDepth = 2,
    kClearStencil = 4,
    kClearAll = 7,
};

// Creation and state flags of a render surface.
enum RenderSurfaceFlags : uint32_t
{
    kSurfaceCreateFailed = 0x40,
    kSurfaceDynamicallyScalable = 0x100,
    kSurfaceFlipInSurface = 0x8000,     // viewport and scissor are flipped like the back buffer's
    kSurfaceNoDynamicScaleDepth = 0x1000,
    kSurfaceNoStore = 0x2000,
};

// What the device layer reads of a render surface; backends append their own
// fields after it and report the full size with GetRenderSurfaceSize.
struct RenderSurfaceBase
{
    TextureID textureID;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    uint32_t flags;
    int32_t dim;
    uint8_t loadAction;
    uint8_t storeAction;
    bool colorSurface;
    bool backBuffer;
    RenderSurfaceBase* resolveSurface;
};
typedef RenderSurfaceBase RenderSurface;
typedef RenderSurfaceBase* RenderSurfaceHandle;

// Byte size, target (1 vertex, 2 index), mode word, stride (4 for 32-bit indices).
struct GfxBufferDesc
{
    uint64_t size = 0;
    uint32_t target = 0;
    uint32_t mode = 0;
    uint32_t stride = 0;
    // Compute and indirect-argument buffers are also found by this (0: not).
    uint32_t computeBufferID = 0;
};

enum GfxBufferTarget : uint32_t
{
    kGfxBufferTargetVertex = 1,
    kGfxBufferTargetIndex = 2,
};

// A GPU buffer. Backends derive; the device links every live buffer into a
// circular list through the two pointers.
class GfxBuffer
{
public:
    GfxBuffer() = default;
    explicit GfxBuffer(const GfxBufferDesc& desc) : m_Desc(desc) {}
    const GfxBufferDesc& GetDesc() const { return m_Desc; }
    uint64_t GetSize() const { return m_Desc.size; }
    uint32_t GetStride() const { return m_Desc.stride; }
    uint32_t GetTarget() const { return m_Desc.target; }

    GfxBufferDesc m_Desc;
    GfxBuffer* m_ListPrev = nullptr;
    GfxBuffer* m_ListNext = nullptr;
};

constexpr int kMaxSupportedRenderTargets = 8;
constexpr int kMaxVertexStreams = 4;

struct GfxRenderTargetSetup
{
    RenderSurfaceHandle color[kMaxSupportedRenderTargets] = {};
    RenderSurfaceHandle depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1;
    int32_t depthSlice = 0;
    uint32_t flags = 0;
    uint8_t colorLoadAction[kMaxSupportedRenderTargets] = {};
    uint8_t colorStoreAction[kMaxSupportedRenderTargets] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

enum GfxRenderTargetFlags : uint32_t
{
    kFlagForceSetRT = 0x10,
    kFlagRenderPassEmulation = 0x20,
    kFlagReadOnlyDepth = 0x40,
};

struct GfxRenderPassAttachment
{
    RenderSurfaceHandle surface = nullptr;
    uint32_t loadAction = kRenderBufferLoadLoad;
    uint32_t storeAction = kRenderBufferStoreStore;
    float clearColor[4] = {};
    uint32_t packedTarget = 0; // face bits 28-31, mip 20-27, slice 0-19, each signed

    static uint32_t PackTarget(int face, int mip, int slice)
    {
        return (uint32_t(face) & 0xF) << 28 | (uint32_t(mip) & 0xFF) << 20 | (uint32_t(slice) & 0xFFFFF);
    }
    int CubemapFace() const { return int32_t(packedTarget) >> 28; }
    int MipLevel() const { return int32_t(packedTarget << 4) >> 24; }
    int DepthSlice() const { return int32_t(packedTarget << 12) >> 12; }
};

// Device-side render state objects: interned, one per distinct description.
struct GfxBlendState
{
    uint8_t srcBlend = 1, dstBlend = 0, srcBlendAlpha = 1, dstBlendAlpha = 0;
    uint8_t blendOp = 0, blendOpAlpha = 0;
    uint8_t renderTargetWriteMask = 0xF;
    bool alphaToMask = false;
};
struct GfxDepthState
{
    bool depthWrite = true;
    uint8_t depthFunc = 4;
};
struct GfxStencilState
{
    bool stencilEnable = false;
    uint8_t readMask = 0xFF, writeMask = 0xFF;
    uint8_t stencilFuncFront = 8, stencilPassOpFront = 0, stencilFailOpFront = 0, stencilZFailOpFront = 0;
    uint8_t stencilFuncBack = 8, stencilPassOpBack = 0, stencilFailOpBack = 0, stencilZFailOpBack = 0;
};
struct GfxRasterState
{
    int32_t cullMode = 2; // 0 off, 1 front, 2 back
    float depthBias = 0;
    float slopeScaledDepthBias = 0;
    bool depthClip = true;
};
struct DeviceBlendState { GfxBlendState sourceState; };
struct DeviceDepthState { GfxDepthState sourceState; };
struct DeviceStencilState { GfxStencilState sourceState; };
struct DeviceRasterState { GfxRasterState sourceState; };

// One range of a DrawBuffers call.
struct DrawBuffersRange
{
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0; // 0 means not instanced
};

struct VertexStreamSource
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

// A texture binding of the program value stream (16 bytes).
struct GfxTextureParam
{
    TextureID textureID;
    int32_t bindIndex = 0;
    int32_t samplerIndex = -1;
    int32_t dimension = 0;
};
// A sampler binding (8 bytes).
struct GfxSamplerParam
{
    uint32_t sampler = 0;
    int32_t bindIndex = 0;
};
// Filter, wrap, anisotropy and mip bias of a texture.
struct GfxTextureSamplerSettings
{
    int32_t filterMode = 1;
    int32_t wrapU = 0, wrapV = 0, wrapW = 0;
    int32_t anisoLevel = 1;
    float mipBias = 0;
    int32_t dimension = 2;
    bool hasMips = false;
    int32_t sRGBSampling = 0;
    int32_t samplingMode = 2;
};

// Job fence of the geometry jobs (the completion handle's group).
struct GeometryJobFence
{
    uint32_t id = 0;
};

// Six words of a built-in texture entry.
struct BuiltinTextureEntry
{
    int32_t words[6];
};

// Per-frame counters of the device (seven leading words and the counts).
struct GfxFrameStats
{
    int32_t header[7] = {64, 64, 4, 4, 4, 49152, 0};
    int32_t drawCalls = 0;
    int32_t setPassCalls = 0;
    int32_t triangles = 0;
    int32_t vertices = 0;
    int32_t batches = 0;
};

typedef uint32_t GfxGPUFence;
typedef uint32_t GfxCPUFence;
