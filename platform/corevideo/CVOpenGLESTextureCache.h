#pragma once

// OpenGL ES textures made from pixel buffers. A texture takes the buffer's
// pixels when it is made (uploaded as GL_BGRA_EXT); GPU writes into it never
// reach the buffer, since nothing here reads them back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/corevideo/CVPixelBuffer.h"

class EAGLContext;

class CVOpenGLESTexture
{
public:
    uint32_t Name() const { return m_Name; }
    uint32_t Target() const { return m_Target; }

private:
    friend class CVOpenGLESTextureCache;
    CVOpenGLESTexture(uint32_t name, uint32_t target) : m_Name(name), m_Target(target) {}
    uint32_t m_Name;
    uint32_t m_Target;
};

class CVOpenGLESTextureCache
{
public:
    // Null (status kCVErrorNoContext) without a context.
    static CVOpenGLESTextureCache* Create(EAGLContext* context, int32_t& status);
    // Deletes the textures the cache still holds; their context (or one
    // sharing with it) must be current.
    static void Release(CVOpenGLESTextureCache* cache);

    // A texture of `target` over plane 0 of the buffer. The size must not
    // exceed the buffer's and the format must be GL_BGRA_EXT with unsigned
    // bytes; the cache's context (or one sharing with it) must be current.
    CVOpenGLESTexture* CreateTextureFromImage(CVPixelBuffer* buffer, uint32_t target, int32_t internalFormat,
                                              int32_t width, int32_t height, uint32_t format, uint32_t type,
                                              size_t plane, int32_t& status);
    // Deletes the texture (as the platform does when its last reference goes).
    void ReleaseTexture(CVOpenGLESTexture* texture);
    void Flush() { ++m_Flushes; }

    EAGLContext* Context() const { return m_Context; }
    size_t LiveTextures() const { return m_Textures.size(); }
    uint64_t Flushes() const { return m_Flushes; }

private:
    explicit CVOpenGLESTextureCache(EAGLContext* context) : m_Context(context) {}
    EAGLContext* m_Context;
    std::vector<CVOpenGLESTexture*> m_Textures;
    uint64_t m_Flushes = 0;
};
