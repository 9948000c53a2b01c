#pragma once

// The GL side of a texture identifier, kept in the process-wide resource
// map (identifiers up to 0xFFFFF).

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLHeaders.h"

struct TextureGLES
{
    GLuint name = 0; // 0: not created yet
    uint64_t writeStamp = 0;
    GLenum target = GL_TEXTURE_2D;
    uint32_t format = 8;
    uint32_t width = 1, height = 1, depth = 1;
    uint32_t mipCount = 1;
    GLenum internalFormat = 0;
    GLuint viewName = 0;
};

// floor(log2 of the largest extent) + 1.
int MipCountForSize(int width, int height, int depth);

// Null when absent; an identifier out of range is logged as such.
TextureGLES* GetTextureGLES(TextureID id);
// The record of the identifier, made with the defaults when missing, with a
// GL name and the target when it had none. Null only out of range.
TextureGLES* GetOrCreateTextureGLES(GLenum target, TextureID id);
// Stores (or with null clears) the record of an identifier; the caller owns it.
void SetTextureGLES(TextureID id, TextureGLES* record);
// Frees the record of the identifier and clears its entry.
void ReleaseTextureGLES(TextureID id);

// Uploads every level of every slice the data holds (slices `sliceStride`
// bytes apart) in the format the device samples, and sets the record's
// format, size and mip count. Levels past the data are left empty and
// logged. Answers the bytes uploaded.
uint64_t UploadTextureLevelsGLES(TextureGLES& record, uint32_t format, const uint8_t* data, uint64_t dataSize,
                                 uint64_t sliceStride, int width, int height, int depth, int mipCount);
