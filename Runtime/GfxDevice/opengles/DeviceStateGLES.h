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
};
