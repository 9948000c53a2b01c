#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/DefaultTextureRecords.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/tests/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class GeneratedTexturesTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.has3DTextures = false;
        caps.shaderCaps &= ~(0x400u | 0x2000u);
        caps.npotSupport = 2;
        caps.maxTextureSize = 16384;
        for (uint32_t& usage : caps.formatUsage)
            usage = 0xFFFFFFFFu;
    }
    void TearDown() override
    {
        CleanupGeneratedTextures();
        dynamic_array<Object*> textures(kMemTempAlloc);
        LiveTextures(textures, false);
        for (Object* o : textures)
        {
            o->PrepareForDestroy();
            Object::DestroyAndFree(o);
        }
        RecordingDeviceTest::TearDown();
    }
    const BuiltinTextureEntry& Slot(int i) { return device.GetBuiltinParamValues().textures[i]; }
    static const uint8_t* Pixels(const Texture2D* t) { return t->GetTextureData()->GetData(); }
};

TEST_F(GeneratedTexturesTest, SlotsDefaultsAndMissingDimensions)
{
    InitializeGeneratedTextures();
    ASSERT_NE(GetWhiteTexture(), nullptr);
    struct Row
    {
        int slot;
        const Texture* texture;
        int dimension;
    };
    const Row rows[] = {
        {0, GetWhiteTexture(), 2},       {1, GetBlackTexture(), 2},      {8, GetBlackCubeTexture(), 4},
        {9, GetBlackTexture(), 2},       {12, GetWhiteTexture(), 2},     {20, GetBlackCubeTexture(), 4},
        {16, nullptr, 0}, // no 3D textures: no 3D dither mask
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.slot);
        EXPECT_EQ(Slot(row.slot).words[0], row.texture != nullptr ? int32_t(row.texture->GetTextureID().m_ID) : 0);
        EXPECT_EQ(Slot(row.slot).words[1], row.dimension);
    }
    for (int i = 0; i <= 20; ++i)
        if (i != 16)
            EXPECT_NE(Slot(i).words[0], 0) << i;
    EXPECT_EQ(Slot(21).words[0], 0);
    EXPECT_EQ(GetGeneratedTexture("bump")->GetName(), std::string("BrumeNormalMap"));

    // Defaults: none for 3D, 2D arrays and cube arrays on this device; 1
    // borrows 2D's texture, its record keeps none.
    EXPECT_FALSE(GetDefaultTextureID(3).IsValid());
    EXPECT_FALSE(GetDefaultTextureID(5).IsValid());
    EXPECT_FALSE(GetDefaultTextureID(6).IsValid());
    EXPECT_TRUE(GetDefaultTextureID(4).IsValid());
    EXPECT_EQ(GetDefaultTextureID(1), GetDefaultTextureID(2));
    EXPECT_EQ(GetDefaultTextureRecord(1, false).textureID, 0);
    EXPECT_EQ(GetDefaultTextureRecord(0, true).textureID, int32_t(GetDefaultTextureID(2).m_ID));

    // Dither layers hold 0-7, then 9-16 set pixels.
    const Texture2D* mask = static_cast<const Texture2D*>(GetGeneratedTexture("_DitherMaskLOD2D"));
    ASSERT_NE(mask, nullptr);
    const int expected[16] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int k = 0; k < 16; ++k)
    {
        int set = 0;
        for (int j = 0; j < 16; ++j)
            set += Pixels(mask)[k * 16 + j] == 255;
        EXPECT_EQ(set, expected[k]) << k;
    }

    // Once only.
    const size_t uploads = device.Count("UploadTexture2D");
    InitializeGeneratedTextures();
    EXPECT_EQ(device.Count("UploadTexture2D"), uploads);
}

TEST_F(GeneratedTexturesTest, AttenuationFormats)
{
    GetGraphicsCaps().attenuationTextureFormat = 17;
    InitializeGeneratedTextures();
    const Texture2D* half = GetAttenuationTexture();
    ASSERT_EQ(half->GetTextureFormat(), 17);
    ASSERT_EQ(half->GetDataWidth(), 1024);
    const uint16_t* texels = reinterpret_cast<const uint16_t*>(Pixels(half));
    EXPECT_FLOAT_EQ(HalfToFloat(texels[0]), 1.0f);
    EXPECT_EQ(texels[4 * 100], texels[4 * 100 + 3]);
    EXPECT_NEAR(HalfToFloat(texels[4 * 100]), 1.0f / (1.0f + 25.0f * 100.0f / 1024.0f), 1e-3);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(texels[4 * 1023 + c], 0);
    TearDown();

    SetUp();
    GetGraphicsCaps().attenuationTextureFormat = 4;
    LogCapture log;
    InitializeGeneratedTextures();
    EXPECT_EQ(log.Count("TextureFormat 4 is not supported as attenuation texture, falling back to Alpha8"), 1u);
    EXPECT_EQ(GetAttenuationTexture()->GetTextureFormat(), 1);
    EXPECT_EQ(Pixels(GetAttenuationTexture())[0], 255);
}
} // namespace
