// Readback of the current target, texture uploads and golden images of
// frames drawn through the device.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/GfxDevice/opengles/tests/DrawHelpers.h"
#include "Runtime/GfxDevice/opengles/tests/GfxDeviceGLESFixture.h"
#include "Runtime/GfxDevice/opengles/tests/GoldenImage.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/ColorRGBAf.h"

namespace
{
using ReadbackTest = GfxDeviceGLESTest;

// A 4x4 RGBA texture of four colours, bottom row first.
std::vector<uint8_t> FourColourTexels()
{
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255}, blue[4] = {0, 0, 255, 255},
                  white[4] = {255, 255, 255, 255};
    std::vector<uint8_t> texels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint8_t* c = y < 2 ? (x < 2 ? red : green) : (x < 2 ? blue : white);
            texels.insert(texels.end(), c, c + 4);
        }
    return texels;
}

constexpr GraphicsFormat kFormatR8UNorm = 5;
constexpr GraphicsFormat kFormatEtc2RGB = 120;

const char kOutOfBounds[] = "Reading pixels out of bounds of the current active render texture";

TEST_F(ReadbackTest, TriangleMatchesItsGolden)
{
    TriangleScene scene(*m_Device);
    ASSERT_TRUE(scene.Ready());
    RenderSurfaceHandle color = Color(16, 16, 1, true);
    m_Device->SetRenderTargets(Target(color, nullptr));
    m_Device->SetViewport(RectInt{0, 0, 16, 16});
    m_Device->Clear(kClearColor, ColorRGBAf(0.0f, 0.0f, 0.25f, 1.0f), 1.0f, 0);
    scene.Draw(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    ExpectTargetMatchesGolden(*m_Device, 16, "triangle");
}

TEST_F(ReadbackTest, RectanglesOutsideTheTargetOrTheImageAreRefused)
{
    RenderSurfaceHandle color = Color(8, 8, 1, true);
    m_Device->SetRenderTargets(Target(color, nullptr));
    m_Device->Clear(kClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    // A 4x4 image inside a guarded block.
    std::vector<uint8_t> block(4 * 4 * 4 + 64, 0xCD);
    ImageReference image(4, 4, 16, kTexFormatRGBA32, block.data() + 32);
    struct Case
    {
        int x, y, w, h, dx, dy;
    } cases[] = {
        {-1, 0, 2, 2, 0, 0}, {0, 0, 0, 2, 0, 0}, {0, 0, 2, -1, 0, 0}, {7, 0, 2, 2, 0, 0},
        {0, 7, 2, 2, 0, 0},  {0, 0, 2, 2, 3, 0}, {0, 0, 2, 2, 0, 3},  {0, 0, 2, 2, -1, 0},
        {0, 0, 5, 1, 0, 0},  {0x7FFFFFFF, 0, 2, 2, 0, 0},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(m_Device->ReadbackImage(image, c.x, c.y, c.w, c.h, c.dx, c.dy))
            << c.x << " " << c.y << " " << c.w << " " << c.h << " " << c.dx << " " << c.dy;
        EXPECT_EQ(capture.Count(kOutOfBounds), 1u);
    }
    for (uint8_t byte : block)
        ASSERT_EQ(byte, 0xCD);
}

TEST_F(ReadbackTest, SubRectangleLandsInTheRightRowsOfALargerImage)
{
    RenderSurfaceHandle color = Color(8, 8, 1, true);
    m_Device->SetRenderTargets(Target(color, nullptr));
    m_Device->Clear(kClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    // RGBA32 reads straight in, RGB24 through a conversion; rows are padded.
    struct Case
    {
        int32_t format;
        int bytesPerPixel;
    } cases[] = {{kTexFormatRGBA32, 4}, {kTexFormatRGB24, 3}};
    for (const Case& c : cases)
    {
        const int rowBytes = 8 * c.bytesPerPixel + 5;
        std::vector<uint8_t> pixels(size_t(rowBytes) * 8, 0x11);
        ImageReference image(8, 8, rowBytes, c.format, pixels.data());
        ASSERT_TRUE(m_Device->ReadbackImage(image, 1, 1, 4, 2, 2, 3));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const uint8_t* p = &pixels[size_t(y * rowBytes + x * c.bytesPerPixel)];
                const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
                EXPECT_EQ(p[0], inside ? 255 : 0x11) << c.format << " " << x << "," << y;
                EXPECT_EQ(p[1], inside ? 0 : 0x11) << c.format << " " << x << "," << y;
            }
    }
}

TEST_F(ReadbackTest, IncompleteFramebufferAnswersFalse)
{
    RenderSurfaceHandle color = Color(8, 8, 1, true);
    m_Device->SetRenderTargets(Target(color, nullptr));
    m_Device->Clear(kClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    // Deleting the attached texture behind the device's back leaves the
    // framebuffer without attachments.
    TextureGLES* record = GetTextureGLES(color->textureID);
    ASSERT_NE(record, nullptr);
    GLuint name = record->name;
    m_Device->Api().glDeleteTextures(1, &name);
    std::vector<uint8_t> pixels(8 * 8 * 4);
    ImageReference image(8, 8, 32, kTexFormatRGBA32, pixels.data());
    EXPECT_FALSE(m_Device->ReadbackImage(image, 0, 0, 8, 8, 0, 0));
    record->name = 0; // already gone
}

TEST_F(ReadbackTest, MultisampledTargetIsResolvedBeforeReading)
{
    RenderSurfaceHandle color = Color(8, 8, 4, false);
    m_Device->SetRenderTargets(Target(color, nullptr));
    m_Device->Clear(kClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    std::vector<uint8_t> pixels(8 * 8 * 4);
    ImageReference image(8, 8, 32, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 8, 8, 0, 0));
    EXPECT_EQ(pixels[1], 255);
    EXPECT_EQ(pixels[8 * 8 * 4 - 3], 255);
}

TEST_F(ReadbackTest, TexturedQuadMatchesItsGolden)
{
    TexturedQuadScene scene(*m_Device);
    ASSERT_TRUE(scene.Ready());
    const std::vector<uint8_t> texels = FourColourTexels();
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, 2, texels.data(), int(texels.size()), 4, 4, kFormatR8G8B8A8_UNorm, 1, 0, 0);
    RenderSurfaceHandle color = Color(16, 16, 1, true);
    m_Device->SetRenderTargets(Target(color, nullptr));
    m_Device->SetViewport(RectInt{0, 0, 16, 16});
    m_Device->Clear(kClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    scene.Draw(texture);
    ExpectTargetMatchesGolden(*m_Device, 16, "textured-quad");
    m_Device->DeleteTexture(texture);
}

TEST_F(ReadbackTest, EtcTexturedQuadMatchesItsGolden)
{
    TexturedQuadScene scene(*m_Device);
    ASSERT_TRUE(scene.Ready());
    // Four ETC2 RGB blocks in individual mode (8x8 texels): red, green, blue
    // and grey bases, every texel at the first modifier.
    const uint8_t blocks[32] = {0xFF, 0x00, 0x00, 0, 0, 0, 0, 0, 0x00, 0xFF, 0x00, 0, 0, 0, 0, 0,
                                0x00, 0x00, 0xFF, 0, 0, 0, 0, 0, 0x88, 0x88, 0x88, 0, 0, 0, 0, 0};
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, 2, blocks, int(sizeof(blocks)), 8, 8, kFormatEtc2RGB, 1, 0, 0);
    ClearedTarget(16, ColorRGBAf(0, 0, 0, 1));
    scene.Draw(texture);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
    ExpectTargetMatchesGolden(*m_Device, 16, "textured-quad-etc2");
    m_Device->DeleteTexture(texture);
}

TEST_F(ReadbackTest, CopiesNeedCreatedTexturesOfOneBlockSize)
{
    TexturedQuadScene scene(*m_Device);
    ASSERT_TRUE(scene.Ready());
    const std::vector<uint8_t> texels = FourColourTexels();
    const std::vector<uint8_t> black(texels.size(), 0);
    const TextureID source = m_Device->CreateTextureID();
    const TextureID whole = m_Device->CreateTextureID();
    const TextureID single = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(source, 2, texels.data(), int(texels.size()), 4, 4, kFormatR8G8B8A8_UNorm, 1, 0, 0);
    m_Device->UploadTexture2D(whole, 2, black.data(), int(black.size()), 4, 4, kFormatR8G8B8A8_UNorm, 1, 0, 0);
    m_Device->CopyTexture(source, whole);
    ClearedTarget(16, ColorRGBAf(0, 0, 0, 1));
    scene.Draw(whole);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
    ExpectTargetMatchesGolden(*m_Device, 16, "textured-quad");

    LogCapture log;
    m_Device->UploadTexture2D(single, 2, black.data(), 16, 4, 4, kFormatR8UNorm, 1, 0, 0);
    m_Device->CopyTextureRegion(source, 0, 0, 1, 0, 0, 2, 2, single, 0, 0, 1, 0, 0);
    m_Device->CopyTextureElement(m_Device->CreateTextureID(), 0, 0, 1, whole, 0, 0, 1);
    m_Device->CopyTexture(source, m_Device->CreateTextureID());
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal "
                           "formats: src=32856, blockSize=4 ; dst=33321, blockSize=1)");
    EXPECT_EQ(messages[1].rfind("Graphics.CopyTexture could not find source GL texture object.", 0), 0u);
    EXPECT_EQ(messages[2].rfind("Graphics.CopyTexture could not find destination GL texture object.", 0), 0u);
    for (TextureID t : {source, whole, single})
        m_Device->DeleteTexture(t);
}

TEST_F(ReadbackTest, UploadsStopWhereTheirDataEnds)
{
    // Three levels of 4x4 RGBA32 need 64 + 16 + 4 bytes; 70 hold two.
    std::vector<uint8_t> texels(70, 0x80);
    const TextureID texture = m_Device->CreateTextureID();
    LogCapture capture;
    m_Device->UploadTexture2D(texture, 2, texels.data(), int(texels.size()), 4, 4, kFormatR8G8B8A8_UNorm, 3, 0, 0);
    EXPECT_EQ(capture.Count(), 1u);
    const TextureGLES* record = GetTextureGLES(texture);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mipCount, 3u);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
    m_Device->DeleteTexture(texture);
}
} // namespace
