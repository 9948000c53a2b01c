#pragma once

// The device's own state: texture units and samplers, the interned render
// state objects and the ones applied to GL, viewport, scissor and sRGB
// write.

#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/TranslatedStatesGLES.h"

class GLDispatch;

struct DepthStateGLES : DeviceDepthState
{
    GLenum glFunction;
};
struct BlendStateObjectGLES : DeviceBlendState
{
    TranslatedBlendStateGLES gl;
};
struct StencilStateObjectGLES : DeviceStencilState
{
    TranslatedStencilStateGLES gl;
};
struct RasterStateGLES : DeviceRasterState
{
};

// Orders descriptions by their bytes: equal descriptions share one object.
template <typename T> struct DescriptionLess
{
    bool operator()(const T& a, const T& b) const;
};

struct TextureUnitGLES
{
    GLuint texture = 0xFFFFFFFFu;
    uint32_t samplerKey = 0xFFFFFFFFu;
    GLenum target = 0;
};

constexpr int kTextureUnitsGLES = 64;
// The GL memory-barrier bits the device tracks, in index order.
constexpr int kTrackedBarrierCount = 13;
constexpr int kRandomWriteSlotsGLES = 8;
constexpr int kAtomicCounterSlotsGLES = 256;
class BufferGLES;
class DataBufferGLES;
constexpr int kSamplerKeysGLES = 512;

struct DeviceStateGLES
{
    GLDispatch* api = nullptr;
    bool builtinsDirty = true;
    ConstantBufferSetGLES constantBufferSet;
    TextureUnitGLES units[kTextureUnitsGLES];
    uint32_t unitsUsed = 0;
    int32_t activeUnit = -1;
    GLuint samplers[kSamplerKeysGLES] = {};
    const DepthStateGLES* depthState = nullptr;
    const StencilStateObjectGLES* stencilState = nullptr;
    const BlendStateObjectGLES* blendState = nullptr;
    const RasterStateGLES* rasterState = nullptr;
    std::map<GfxDepthState, DepthStateGLES, DescriptionLess<GfxDepthState>> depthStates;
    std::map<GfxStencilState, StencilStateObjectGLES, DescriptionLess<GfxStencilState>> stencilStates;
    std::map<BlendStateGLES, BlendStateObjectGLES, DescriptionLess<BlendStateGLES>> blendStates;
    std::map<GfxRasterState, RasterStateGLES, DescriptionLess<GfxRasterState>> rasterStates;
    const DepthStateGLES* defaultDepthState = nullptr;
    const BlendStateObjectGLES* noColorBlendState = nullptr;
    RectInt viewport;
    RectInt scissorRect;
    int32_t stencilRef = -1;
    bool frontFaceFlip = false;
    bool scissorEnabled = false;
    int32_t srgbWrite = -1;
    int32_t targetNotSRGB = -1;
    bool srgbWriteRequested = false;

    // Shader writes need explicit barriers before later use: when each bit
    // was last issued, against the stamps of what was written.
    uint64_t barrierCounter = 1;
    uint64_t lastBarrier[kTrackedBarrierCount] = {};
    uint32_t pendingBarriers = 0;
    uint32_t autoBarriers = 15407;
    // glMemoryBarrier calls made and the bits of the last (statistics).
    uint32_t barriersIssued = 0;
    uint32_t lastBarrierBits = 0;

    TextureID randomWriteTextures[kRandomWriteSlotsGLES] = {};
    BufferGLES* randomWriteBuffers[kRandomWriteSlotsGLES] = {};
    int32_t maxRandomWriteIndex = -1;

    // 256 four-byte counter slots and which buffer's counter each holds.
    DataBufferGLES* atomicCounterBuffer = nullptr;
    BufferGLES* atomicCounterOwners[kAtomicCounterSlotsGLES] = {};
};
