#include "platform/corevideo/CVOpenGLESTextureCache.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <new>

#include "platform/opengles/EAGLContext.h"

CVOpenGLESTextureCache* CVOpenGLESTextureCache::Create(EAGLContext* context, int32_t& status)
{
    if (context == nullptr)
    {
        status = kCVErrorNoContext;
        return nullptr;
    }
    CVOpenGLESTextureCache* cache = new (std::nothrow) CVOpenGLESTextureCache(context);
    status = cache != nullptr ? kCVSuccess : kCVErrorAllocationFailed;
    return cache;
}

void CVOpenGLESTextureCache::Release(CVOpenGLESTextureCache* cache)
{
    if (cache == nullptr)
        return;
    while (!cache->m_Textures.empty())
        cache->ReleaseTexture(cache->m_Textures.back());
    delete cache;
}

CVOpenGLESTexture* CVOpenGLESTextureCache::CreateTextureFromImage(CVPixelBuffer* buffer, uint32_t target,
                                                                  int32_t internalFormat, int32_t width,
                                                                  int32_t height, uint32_t format, uint32_t type,
                                                                  size_t plane, int32_t& status)
{
    // One plane of BGRA bytes, no larger than the buffer: the upload reads
    // exactly the buffer's rows.
    if (buffer == nullptr || plane != 0 || target != GL_TEXTURE_2D || width <= 0 || height <= 0 ||
        size_t(width) > buffer->Width() || size_t(height) > buffer->Height() || format != GL_BGRA_EXT ||
        type != GL_UNSIGNED_BYTE)
    {
        status = kCVErrorInvalidArgument;
        return nullptr;
    }
    if (EAGLContext::CurrentContext() == nullptr)
    {
        status = kCVErrorNoContext;
        return nullptr;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLint previousAlignment = 4, previousRowLength = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &previousRowLength);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(buffer->BytesPerRow() / 4));
    // The BGRA extension takes its own format as the internal format.
    (void)internalFormat;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, buffer->BaseAddress());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, previousRowLength);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    if (glGetError() != GL_NO_ERROR)
    {
        glDeleteTextures(1, &name);
        status = kCVErrorInvalidArgument;
        return nullptr;
    }
    CVOpenGLESTexture* texture = new (std::nothrow) CVOpenGLESTexture(name, target);
    if (texture == nullptr)
    {
        glDeleteTextures(1, &name);
        status = kCVErrorAllocationFailed;
        return nullptr;
    }
    m_Textures.push_back(texture);
    status = kCVSuccess;
    return texture;
}

void CVOpenGLESTextureCache::ReleaseTexture(CVOpenGLESTexture* texture)
{
    const auto found = std::find(m_Textures.begin(), m_Textures.end(), texture);
    if (found == m_Textures.end())
        return;
    m_Textures.erase(found);
    if (EAGLContext::CurrentContext() != nullptr)
        glDeleteTextures(1, &texture->m_Name);
    delete texture;
}
