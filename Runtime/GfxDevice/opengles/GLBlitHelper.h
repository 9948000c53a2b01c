#pragma once

// A small program with its own triangle that copies a texture onto the
// current render target, optionally converting linear colour to sRGB.

#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLHeaders.h"

class GfxDeviceGLES;
struct BlendStateObjectGLES;
struct DepthStateGLES;
struct StencilStateObjectGLES;
struct RasterStateGLES;

class GLBlitHelper
{
public:
    // alphaMode 0 writes opaque colour, 1 keeps the texture's alpha. Answers
    // whether a linked program exists afterwards; a second call after
    // success does nothing.
    bool Init(int alphaMode, bool sRGB);
    void Release();

    // Draws the texture over the whole current target; uvOffsetAndScale
    // picks the source region (offset xy, scale zw).
    void Blit(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4]);
    void BlitFull(GfxDeviceGLES& device, TextureID texture);
    // Rectangles in pixels; the destination becomes the viewport for the
    // draw and the viewport and scissor are restored afterwards.
    void BlitRect(GfxDeviceGLES& device, int sourceWidth, int sourceHeight, TextureID texture, const RectInt& source,
                  const RectInt& destination);

    // The stage texts of the helper for a context level.
    static void BuildSources(uint32_t level, int alphaMode, bool sRGB, core::string& vertex, core::string& fragment);

    GLuint program = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLint texLocation = 0;
    GLint uvOffsetAndScaleLocation = 0;
    const DepthStateGLES* depthState = nullptr;
    const StencilStateObjectGLES* stencilState = nullptr;
    const BlendStateObjectGLES* blendState = nullptr;
    const RasterStateGLES* rasterState = nullptr;
};
