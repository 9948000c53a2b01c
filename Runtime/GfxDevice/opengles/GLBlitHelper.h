#pragma once

// A small program with its own triangle that copies a texture onto the
// current render target, optionally converting linear colour to sRGB.

#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/GfxDevice/opengles/GLHeaders.h"

class GLBlitHelper
{
public:
    // alphaMode 0 writes opaque colour, 1 keeps the texture's alpha. Answers
    // whether a linked program exists afterwards; a second call after
    // success does nothing.
    bool Init(int alphaMode, bool sRGB);
    void Release();

    // The stage texts of the helper for a context level.
    static void BuildSources(uint32_t level, int alphaMode, bool sRGB, core::string& vertex, core::string& fragment);

    GLuint program = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLint texLocation = 0;
    GLint uvOffsetAndScaleLocation = 0;
};
