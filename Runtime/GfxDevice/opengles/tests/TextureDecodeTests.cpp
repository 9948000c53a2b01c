// Block formats Mesa samples itself, drawn 1:1 with nearest sampling and read
// back, against the engine's CPU decoders; and a texture of the 2D class
// uploaded through the device and read back equal to its store.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/tests/DrawHelpers.h"
#include "Runtime/GfxDevice/opengles/tests/GfxDeviceGLESFixture.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/tests/EngineTestSuite.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
class TextureDecodeTest : public GfxDeviceGLESTest
{
protected:
    // Draws the texture over a size x size target and reads it back.
    std::vector<uint8_t> DrawAndRead(TextureID texture, int size)
    {
        TexturedQuadScene scene(*m_Device);
        EXPECT_TRUE(scene.Ready());
        ClearedTarget(size, ColorRGBAf(0, 0, 0, 0));
        scene.Draw(texture);
        std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
        ImageReference image(size, size, size * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(m_Device->ReadbackImage(image, 0, 0, size, size, 0, 0));
        return pixels;
    }
};

// Blocks from a fixed generator: every ETC mode turns up among 64.
std::vector<uint8_t> Blocks(size_t bytes, uint32_t seed)
{
    std::vector<uint8_t> out(bytes);
    for (uint8_t& b : out)
    {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return out;
}

TEST_F(TextureDecodeTest, MesaSamplesBlockFormatsAsTheCpuDecodesThem)
{
    struct Case
    {
        const char* name;
        GraphicsFormat format;
        int maxDifference;
    };
    // EAC is decoded with the 8-bit rule here and in 11 bits by the GPU
    // (measured: at most 2 apart); ASTC through the codec's LDR profile.
    static const Case kCases[] = {
        {"ETC2 RGB", 120, 0},       {"ETC2 punch-through", 122, 0}, {"ETC2 RGBA", 124, 0},
        {"EAC R", 125, 2},          {"EAC RG", 127, 2},             {"ASTC 4x4", 130, 1},
        {"ASTC 8x8", 136, 1},
    };
    constexpr int kSize = 32;
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(GetGraphicsCaps().IsFormatSupported(c.format, kUsageSample, 0));
        const uint64_t bytes = ComputeImageSize(kSize, kSize, c.format);
        const std::vector<uint8_t> blocks = Blocks(bytes, c.format);
        const TextureID texture = m_Device->CreateTextureID();
        m_Device->UploadTexture2D(texture, 2, blocks.data(), int(bytes), kSize, kSize, c.format, 1, 0, 0);
        const std::vector<uint8_t> gpu = DrawAndRead(texture, kSize);
        m_Device->DeleteTexture(texture);

        std::vector<uint8_t> cpu(size_t(kSize) * kSize * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(GetTextureFormat(c.format), 4, kSize, kSize, blocks.data(), bytes,
                                                  kSize, kSize, cpu.data()));
        // Single-channel formats sample as (r, 0, 0, 1), two-channel as (r, g, 0, 1),
        // as the CPU decoders write them.
        int worst = 0, differing = 0;
        for (size_t i = 0; i < cpu.size(); ++i)
        {
            const int d = std::abs(int(cpu[i]) - int(gpu[i]));
            worst = std::max(worst, d);
            differing += d != 0;
        }
        EXPECT_LE(worst, c.maxDifference) << differing << " channel values differ";
    }
}

TEST_F(TextureDecodeTest, PvrtcIsDecompressedOnUploadAsTheCpuDecodesIt)
{
    // The linear form: the sRGB one would be sampled through the sRGB curve.
    ASSERT_FALSE(GetGraphicsCaps().IsFormatSupported(117, kUsageSample, 0));
    constexpr int kSize = 16;
    const std::vector<uint8_t> blocks = Blocks(ComputeImageSize(kSize, kSize, 117), 7);
    const TextureID texture = m_Device->CreateTextureID();
    testing::internal::CaptureStdout();
    m_Device->UploadTexture2D(texture, 2, blocks.data(), int(blocks.size()), kSize, kSize, 117, 1, 0, 0);
    testing::internal::GetCapturedStdout();
    const std::vector<uint8_t> gpu = DrawAndRead(texture, kSize);
    m_Device->DeleteTexture(texture);
    std::vector<uint8_t> cpu(size_t(kSize) * kSize * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(32, 4, kSize, kSize, blocks.data(), blocks.size(), kSize, kSize,
                                              cpu.data()));
    EXPECT_EQ(cpu, gpu);
}

TEST_F(TextureDecodeTest, ATwelveByTwelveEtc2ChainUploadsEveryLevel)
{
    const uint64_t chain = CalculateMipMapChainSize(12, 12, 45);
    ASSERT_EQ(chain, 120u);
    const std::vector<uint8_t> blocks = Blocks(chain, 12);
    const TextureID texture = m_Device->CreateTextureID();
    LogCapture log;
    m_Device->UploadTexture2D(texture, 2, blocks.data(), int(chain), 12, 12, 120, 4, 0, 0);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(log.Count(), 0u);
    const std::vector<uint8_t> gpu = DrawAndRead(texture, 12);
    m_Device->DeleteTexture(texture);
    std::vector<uint8_t> cpu(12 * 12 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(45, 4, 12, 12, blocks.data(), 72, 12, 12, cpu.data()));
    EXPECT_EQ(cpu, gpu);
}

class Texture2DOnMesaTest : public EngineTestSuite<TextureDecodeTest>
{
};

TEST_F(Texture2DOnMesaTest, UploadedPixelsReadBackAsStored)
{
    GfxDevice* previous = GetGfxDevicePointer();
    GfxDevice* previousUnderlying = GetUnderlyingGfxDevicePointer();
    SetGfxDevice(m_Device);
    SetUnderlyingGfxDevice(m_Device);
    for (int32_t format : {4, 3, 63, 62})
    {
        SCOPED_TRACE(format);
        Texture2D* texture = static_cast<Texture2D*>(
            Object::Produce(TypeOf<Texture2D>(), TypeOf<Texture2D>(), 0, kMemBaseObject, kCreateObjectDefault));
        texture->ResetToDefaults();
        ASSERT_TRUE(texture->InitTexture(8, 8, format, Texture2D::kMipChain, 1, -1, 0, 2));
        BitmapRef level;
        ASSERT_TRUE(texture->GetWritableImage(level, 0, 0));
        const std::vector<uint8_t> pattern = Blocks(uint64_t(level.rowBytes) * 8, uint32_t(format));
        std::memcpy(level.pixels, pattern.data(), pattern.size());
        texture->Apply(true, false);
        EXPECT_TRUE(texture->IsTextureUploaded());
        const std::vector<uint8_t> gpu = DrawAndRead(texture->GetTextureID(), 8);

        // The store's level 0 widened to RGBA as GL samples it.
        std::vector<uint8_t> expected(8 * 8 * 4);
        const int channels = format == 4 ? 4 : format == 3 ? 3 : format == 62 ? 2 : 1;
        for (int i = 0; i < 64; ++i)
        {
            const uint8_t* p = texture->GetTextureData()->GetData() + i * channels;
            expected[i * 4 + 0] = p[0];
            expected[i * 4 + 1] = channels > 1 ? p[1] : 0;
            expected[i * 4 + 2] = channels > 2 ? p[2] : 0;
            expected[i * 4 + 3] = channels > 3 ? p[3] : 255;
        }
        EXPECT_EQ(expected, gpu);
        Object::DestroyAndFree(texture);
    }
    SetGfxDevice(previous);
    SetUnderlyingGfxDevice(previousUnderlying);
}
} // namespace
