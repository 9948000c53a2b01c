#pragma once

// The engine's blend and stencil states and their GL translations.

#include "Runtime/GfxDevice/opengles/GLHeaders.h"

#include <cstdint>

#include "Runtime/GfxDevice/opengles/GLDispatch.h"

struct BlendTargetGLES
{
    uint8_t writeMask; // bit 3 red, 2 green, 1 blue, 0 alpha
    uint8_t srcColor, dstColor, srcAlpha, dstAlpha;
    uint8_t colorOp, alphaOp;
};

struct BlendStateGLES
{
    BlendTargetGLES targets[8];
    uint8_t perTargetBlending;
    uint8_t alphaToCoverage;
};

struct TranslatedBlendStateGLES
{
    BlendStateGLES source;
    struct Target
    {
        uint16_t srcColor, dstColor, srcAlpha, dstAlpha, colorOp, alphaOp;
        uint16_t opKinds; // bit 0 min/max, bit 1 advanced
    } targets[8];
    uint8_t blendEnable;
};

struct TranslatedStencilStateGLES
{
    StencilStateGLES source;
    uint16_t frontCompare, frontPass, frontFail, frontDepthFail;
    uint16_t backCompare, backPass, backFail, backDepthFail;
};

void TranslateBlendStateGLES(TranslatedBlendStateGLES& out, const BlendStateGLES& in);
void TranslateDepthStencilStateGLES(TranslatedStencilStateGLES& out, const StencilStateGLES& in);

GLenum GetGLCompareFunction(uint32_t index);
GLenum GetGLStencilOperation(uint32_t index);
GLenum GetGLBlendFactor(uint32_t index);
GLenum GetGLBlendOperation(uint32_t index);
GLenum GetGLPrimitive(uint32_t index);
