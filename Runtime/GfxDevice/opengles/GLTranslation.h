#pragma once

// Engine formats and enumerations to GL enums, filled once for the final
// context level and the capabilities seen at start-up.

#include "Runtime/GfxDevice/opengles/GLHeaders.h"

#include <cstdint>

constexpr int kGraphicsFormatCountGLES = 147;

struct GLFormatDesc
{
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    uint32_t flags; // bit 0: allocate with immutable storage
};

struct GLVertexFormatDesc
{
    GLenum type;
    bool integer;
    bool normalized;
};

class GLTranslation
{
public:
    void Init(uint32_t level);
    const GLFormatDesc& GetFormatDesc(uint32_t format) const;
    const GLVertexFormatDesc& GetVertexFormatDesc(uint32_t format) const;
    GLenum GetLabelIdentifier(uint32_t kind) const;
    // 0 draw, 1 read.
    GLenum GetFramebufferTarget(uint32_t index) const { return m_FramebufferTargets[index & 1]; }
    // 2 to 7, or -1 for a target that is no texture dimension.
    int GetTextureDimension(GLenum target) const;
    // The graphics format of a texture made outside the device; 8 when unknown.
    int GetInternalFormatGraphicsFormat(GLenum internalFormat) const;
    // The dimension a GLSL sampler type samples, or -1.
    int GetSamplerDimension(GLenum samplerType) const;
    bool IsMultisampleSampler(GLenum samplerType) const { return samplerType == GL_SAMPLER_2D_MULTISAMPLE; }

private:
    GLFormatDesc m_Formats[kGraphicsFormatCountGLES] = {};
    GLVertexFormatDesc m_VertexFormats[13] = {};
    GLenum m_FramebufferTargets[2] = {GL_FRAMEBUFFER, GL_FRAMEBUFFER};
};

// Default GL target of a texture dimension (2 to 7), 0 for others.
GLenum GetDefaultTextureTargetGLES(int dimension);
