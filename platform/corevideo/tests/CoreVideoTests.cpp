#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/corevideo/CVOpenGLESTextureCache.h"
#include "platform/corevideo/CVPixelBuffer.h"
#include "platform/opengles/EAGLContext.h"

namespace
{
TEST(CVPixelBuffer, RowsAreAlignedAndBadRequestsRefused)
{
    const size_t live = CVPixelBuffer::LiveBytes();
    int32_t status = 1;
    CVPixelBuffer* buffer = CVPixelBuffer::Create(3, 2, kCVPixelFormat32BGRA, status);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(status, kCVSuccess);
    EXPECT_EQ(buffer->BytesPerRow(), 64u);
    EXPECT_EQ(CVPixelBuffer::LiveBytes() - live, 128u);
    struct Case
    {
        size_t width, height;
        uint32_t format;
        int32_t status;
    } cases[] = {{0, 4, kCVPixelFormat32BGRA, kCVErrorInvalidArgument},
                 {4, 0, kCVPixelFormat32BGRA, kCVErrorInvalidArgument},
                 {1u << 20, 4, kCVPixelFormat32BGRA, kCVErrorInvalidArgument},
                 {4, 4, 0x52474241u, kCVErrorInvalidPixelFormat}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CVPixelBuffer::Create(c.width, c.height, c.format, status), nullptr);
        EXPECT_EQ(status, c.status) << c.width << "x" << c.height;
    }
    CVPixelBuffer::Release(buffer);
    EXPECT_EQ(CVPixelBuffer::LiveBytes(), live);
}

TEST(CVOpenGLESTextureCache, TexturesTakeTheBuffersPixels)
{
    EAGLContext* context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(context));
    int32_t status = 1;
    EXPECT_EQ(CVOpenGLESTextureCache::Create(nullptr, status), nullptr);
    EXPECT_EQ(status, kCVErrorNoContext);
    CVOpenGLESTextureCache* cache = CVOpenGLESTextureCache::Create(context, status);
    ASSERT_NE(cache, nullptr);
    CVPixelBuffer* buffer = CVPixelBuffer::Create(2, 2, kCVPixelFormat32BGRA, status);
    ASSERT_NE(buffer, nullptr);
    // Blue, green, red, alpha per pixel; the second row after the row padding.
    const uint8_t row0[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    const uint8_t row1[8] = {0, 0, 255, 255, 10, 20, 30, 40};
    std::memcpy(buffer->BaseAddress(), row0, 8);
    std::memcpy(buffer->BaseAddress() + buffer->BytesPerRow(), row1, 8);

    EXPECT_EQ(cache->CreateTextureFromImage(buffer, GL_TEXTURE_2D, GL_RGBA, 3, 2, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0,
                                            status),
              nullptr); // wider than the buffer
    EXPECT_EQ(status, kCVErrorInvalidArgument);
    CVOpenGLESTexture* texture =
        cache->CreateTextureFromImage(buffer, GL_TEXTURE_2D, GL_RGBA, 2, 2, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, status);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Target(), uint32_t(GL_TEXTURE_2D));
    EXPECT_EQ(cache->LiveTextures(), 1u);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->Name(), 0);
    std::vector<uint8_t> rgba(16, 0xEE);
    glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    EXPECT_EQ(rgba, (std::vector<uint8_t>{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 30, 20, 10, 40}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const GLuint name = texture->Name();
    CVOpenGLESTextureCache::Release(cache); // deletes the texture it still held
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
    CVPixelBuffer::Release(buffer);
    EAGLContext::Destroy(context);
}
} // namespace
