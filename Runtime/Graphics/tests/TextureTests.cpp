#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/tests/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
class TextureTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        GetGraphicsCaps().npotSupport = 2;
        GetGraphicsCaps().hasMirrorOnceWrap = true;
        GetGraphicsCaps().maxTextureSize = 16384;
        // Every format samples and filters here.
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = 0xFFFFFFFFu;
    }
    void TearDown() override
    {
        for (Texture2D* t : m_Textures)
            Object::DestroyAndFree(t);
        SetGlobalAnisoLimits(1, 16);
        Texture::SetAnisotropicFilteringMode(1, false);
        RecordingDeviceTest::TearDown();
    }
    Texture2D* NewTexture()
    {
        Texture2D* t = static_cast<Texture2D*>(
            Object::Produce(TypeOf<Texture2D>(), TypeOf<Texture2D>(), 0, kMemBaseObject, kCreateObjectDefault));
        t->ResetToDefaults();
        m_Textures.push_back(t);
        return t;
    }

private:
    std::vector<Texture2D*> m_Textures;
};

TEST_F(TextureTest, SamplerSettingsReachTheDeviceOnlyWhenChanged)
{
    Texture2D* t = NewTexture();
    ASSERT_TRUE(t->InitTexture(8, 8, 4, Texture2D::kMipChain, 1, -1, 0, 2));
    device.ClearEvents();
    t->SetFilterMode(1);
    t->SetAnisoLevel(1);
    t->SetMipMapBias(0.0f);
    t->SetLightmapFormat(0);
    t->SetColorSpace(0);
    t->SetWrapMode(0);
    EXPECT_EQ(device.Count("SetTextureParams"), 0u);
    t->GetSettings().m_WrapU = t->GetSettings().m_WrapV = 1;
    t->SetWrapMode(1);
    EXPECT_EQ(device.Count("SetTextureParams"), 1u);
    EXPECT_EQ(t->GetSettings().m_WrapW, 1);

    struct Case
    {
        const char* name;
        GLTextureSettings settings;
        int anisoMode;
        bool hasMips, nonPowerOfTwo;
        int npotSupport;
        bool mirrorOnce;
        GfxTextureSamplerSettings expected; // filter, wraps, aniso
    };
    auto S = [](int filter, int aniso, int wrapU, int wrapV, int wrapW) {
        GLTextureSettings s;
        s.m_FilterMode = filter, s.m_Aniso = aniso, s.m_WrapU = wrapU, s.m_WrapV = wrapV, s.m_WrapW = wrapW;
        return s;
    };
    auto E = [](int filter, int aniso, int wrapU, int wrapV, int wrapW) {
        GfxTextureSamplerSettings s;
        s.filterMode = filter, s.anisoLevel = aniso, s.wrapU = wrapU, s.wrapV = wrapV, s.wrapW = wrapW;
        return s;
    };
    const Case kCases[] = {
        {"trilinear without mips is bilinear", S(2, 4, 0, 0, 0), 1, false, false, 2, true, E(1, 4, 0, 0, 0)},
        {"aniso 0 is 1 even trilinear", S(2, 0, 0, 0, 0), 1, true, false, 2, true, E(2, 1, 0, 0, 0)},
        {"point filtering has no anisotropy", S(0, 8, 0, 0, 0), 1, true, false, 2, true, E(0, 1, 0, 0, 0)},
        {"above the maximum", S(1, 20, 0, 0, 0), 1, true, false, 2, true, E(1, 16, 0, 0, 0)},
        {"forced mode raises to 9", S(1, 2, 0, 0, 0), 2, true, false, 2, true, E(1, 9, 0, 0, 0)},
        {"mode 0 turns it off", S(1, 8, 0, 0, 0), 0, true, false, 2, true, E(1, 1, 0, 0, 0)},
        {"restricted NPOT clamps", S(1, 1, 0, 2, 0), 1, false, true, 1, true, E(1, 1, 1, 1, 1)},
        {"wrap out of range", S(1, 1, 5, -1, 3), 1, false, false, 2, true, E(1, 1, 3, 0, 3)},
        {"no mirror once", S(1, 1, 3, 0, 3), 1, false, false, 2, false, E(1, 1, 2, 0, 2)},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Texture::SetAnisotropicFilteringMode(c.anisoMode, true);
        GetGraphicsCaps().npotSupport = c.npotSupport;
        GetGraphicsCaps().hasMirrorOnceWrap = c.mirrorOnce;
        const GfxTextureSamplerSettings s = c.settings.MakeSamplerSettings(2, c.hasMips, 0, 2, c.nonPowerOfTwo);
        EXPECT_EQ(s.filterMode, c.expected.filterMode);
        EXPECT_EQ(s.anisoLevel, c.expected.anisoLevel);
        EXPECT_EQ(s.wrapU, c.expected.wrapU);
        EXPECT_EQ(s.wrapV, c.expected.wrapV);
        EXPECT_EQ(s.wrapW, c.expected.wrapW);
        EXPECT_EQ(log.Count() != 0, !c.mirrorOnce);
    }
    // A cube keeps its wraps on a restricted device.
    GetGraphicsCaps().npotSupport = 1;
    EXPECT_EQ(S(1, 1, 0, 0, 0).MakeSamplerSettings(4, false, 0, 2, true).wrapU, 0);

    // The mode is applied to every live texture, once per change.
    device.ClearEvents();
    Texture::SetAnisotropicFilteringMode(2, false);
    const size_t applied = device.Count("SetTextureParams");
    EXPECT_GE(applied, 1u);
    Texture::SetAnisotropicFilteringMode(2, false);
    EXPECT_EQ(device.Count("SetTextureParams"), applied);
}

TEST_F(TextureTest, InitTextureSizesMipsAndStore)
{
    LogCapture log;
    Texture2D* t = NewTexture();
    EXPECT_TRUE(t->InitTexture(16384, 1, 63, 0, 1, 1, 0, 2));
    EXPECT_FALSE(t->InitTexture(16385, 1, 63, 0, 1, 1, 0, 2));
    EXPECT_FALSE(t->InitTexture(-1, 1, 63, 0, 1, 1, 0, 2));
    EXPECT_EQ(log.Count("Texture has out of range width / height"), 2u);
    EXPECT_FALSE(t->InitTexture(4, 4, 37, 0, 1, 1, 0, 2));
    EXPECT_EQ(log.Count("Invalid texture format (37) for Texture2D"), 1u);
    EXPECT_EQ(t->GetDataWidth(), 16384); // a refused call leaves the texture as it was

    // A mip count above the chain leaves 1; -1 with the chain flag derives it.
    ASSERT_TRUE(t->InitTexture(8, 4, 4, 0, 1, 5, 0, 2));
    EXPECT_EQ(t->GetMipmapCount(), 1);
    ASSERT_TRUE(t->InitTexture(8, 4, 4, Texture2D::kMipChain, 1, -1, 0, 2));
    EXPECT_EQ(t->GetMipmapCount(), 4);
    const SharedTextureData* store = t->GetTextureData();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetImageSize(), CalculateImageMipMapSize(8, 4, 4, 4));
    EXPECT_EQ(store->GetDataSize(), store->GetImageSize() + 4); // one more pixel
    EXPECT_EQ(store->GetData()[0], 0xCD);
    // A given mip count is stored in full even without the chain flag.
    ASSERT_TRUE(t->InitTexture(8, 8, 4, Texture2D::kDontInitializePixels, 1, 3, 0, 2));
    EXPECT_EQ(t->GetTextureData()->GetImageSize(), 256u + 64u + 16u);

    // Crunched: the flag picks the twin; a crunched format sets the flag.
    ASSERT_TRUE(t->InitTexture(8, 8, 10, Texture2D::kCrunched, 1, 1, 0, 2));
    EXPECT_EQ(t->GetTextureFormat(), 28);
    ASSERT_TRUE(t->InitTexture(8, 8, 28, 0, 1, 1, 0, 2));
    EXPECT_NE(t->GetCreationFlags() & Texture2D::kCrunched, 0u);
    EXPECT_EQ(t->GetTextureData()->GetImageSize(), 0u);

    // Device sizes without NPOT support.
    GetGraphicsCaps().npotSupport = 0;
    EXPECT_EQ(Texture2D::GetGPUTextureSize(100, false, 4), 128);
    EXPECT_EQ(Texture2D::GetGPUTextureSize(6, false, 45), 8);
    GetGraphicsCaps().npotSupport = 1;
    EXPECT_EQ(Texture2D::GetGPUTextureSize(6, false, 45), 8);
    EXPECT_EQ(Texture2D::GetGPUTextureSize(12, true, 4), 16);
}

TEST_F(TextureTest, SharedStoreLookupAndCopyOnWrite)
{
    SharedTextureData empty(kMemTexture, 4, 4, 4, 84, 1, 3, true, false);
    EXPECT_EQ(empty.GetDataSize(), 0u);
    EXPECT_EQ(empty.GetImage(0, 0).pixels, nullptr);

    SharedTextureData six(kMemTexture, 2, 2, 4, 20, 6, 2, false, true);
    EXPECT_EQ(six.GetDataSize(), 124u);
    struct Case
    {
        int image, mip;
        bool ok;
        int width;
        uint64_t offset;
    };
    static const Case kCases[] = {
        {0, 0, true, 2, 0}, {5, 1, true, 1, 116}, {6, 0, false, 0, 0}, {-1, 0, false, 0, 0}, {0, 2, false, 0, 0},
    };
    for (const Case& c : kCases)
    {
        BitmapRef ref;
        EXPECT_EQ(six.GetImage(ref, c.image, c.mip), c.ok) << c.image << " " << c.mip;
        if (c.ok)
        {
            EXPECT_EQ(ref.width, c.width);
            EXPECT_EQ(ref.pixels, six.GetData() + c.offset);
        }
    }
    SharedTextureData tall(kMemTexture, 4, 2, 4, CalculateImageMipMapSize(4, 2, 4, 3), 1, 3, false, true);
    EXPECT_EQ(tall.GetImage(0, 2).width, 1);
    EXPECT_EQ(tall.GetImage(0, 2).height, 1);
    SharedTextureData compressed(kMemTexture, 4, 4, 10, 8, 1, 1, false, true);
    EXPECT_EQ(compressed.GetImage(0, 0).pixels, nullptr);

    // Two textures share one store until one of them writes.
    Texture2D* a = NewTexture();
    Texture2D* b = NewTexture();
    ASSERT_TRUE(a->InitTexture(2, 2, 4, 0, 1, 1, 0, 2));
    ASSERT_TRUE(b->InitTexture(2, 2, 4, 0, 1, 1, 0, 2));
    SharedTextureData* shared = const_cast<SharedTextureData*>(a->GetTextureData());
    ASSERT_TRUE(b->SetSharedTextureData(shared));
    EXPECT_EQ(shared->GetRefCount(), 2);
    BitmapRef image;
    ASSERT_TRUE(b->GetWritableImage(image, 0, 0));
    image.pixels[0] = 7;
    EXPECT_NE(b->GetTextureData(), a->GetTextureData());
    EXPECT_EQ(a->GetTextureData()->GetData()[0], 0xCD);
    SharedTextureData other(kMemTexture, 4, 4, 4, 64, 1, 1, false, true);
    EXPECT_FALSE(a->SetSharedTextureData(&other));
}

TEST_F(TextureTest, SerializedRoundTripUploadsOnce)
{
    Texture2D* source = NewTexture();
    source->SetName("grass");
    ASSERT_TRUE(source->InitTexture(4, 4, 4, Texture2D::kMipChain, 1, -1, 0, 2));
    BitmapRef level;
    ASSERT_TRUE(source->GetWritableImage(level, 0, 0));
    for (int i = 0; i < 64; ++i)
        level.pixels[i] = uint8_t(i);
    source->RebuildMipMap();
    const std::vector<uint8_t> bytes = Write(*source);

    Texture2D* copy = NewTexture();
    device.ClearEvents();
    Read(*copy, bytes);
    ASSERT_NE(copy->GetTextureData(), nullptr);
    EXPECT_EQ(copy->GetMipmapCount(), 3);
    EXPECT_EQ(0, std::memcmp(copy->GetTextureData()->GetData(), source->GetTextureData()->GetData(), 84));
    copy->AfterLoad(kAfterLoadFromFile);
    const auto uploads = device.Events("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args, (std::vector<int64_t>{copy->GetTextureID().m_ID, 2, 84, 4, 4, 8, 3}));
    EXPECT_TRUE(copy->IsTextureUploaded());
    EXPECT_EQ(Texture::FindTextureByID(copy->GetTextureID()), copy);
    // A second texture with the same id does not replace the first.
    Texture::InsertIntoIDMap(copy->GetTextureID(), source);
    EXPECT_EQ(Texture::FindTextureByID(copy->GetTextureID()), copy);
}

// Offsets in a written texture with an empty name.
enum Offset
{
    kWidth = 12, kHeight = 16, kImageSize = 20, kFormat = 24, kMipCount = 28, kReadable = 32, kImageCount = 40,
    kDimension = 44, kByteCount = 80, kData = 84,
};

void Poke(std::vector<uint8_t>& bytes, int offset, int32_t value)
{
    std::memcpy(&bytes[offset], &value, 4);
}

TEST_F(TextureTest, MalformedStoredTexturesLoadWithoutPixels)
{
    Texture2D* source = NewTexture();
    ASSERT_TRUE(source->InitTexture(4, 4, 4, Texture2D::kMipChain, 1, -1, 0, 2));
    const std::vector<uint8_t> good = Write(*source);
    int32_t width;
    std::memcpy(&width, &good[kWidth], 4);
    ASSERT_EQ(width, 4);
    int32_t byteCount;
    std::memcpy(&byteCount, &good[kByteCount], 4);
    ASSERT_EQ(byteCount, 84);

    struct Row
    {
        const char* name;
        void (*patch)(std::vector<uint8_t>&);
    };
    static const Row kRows[] = {
        {"invalid format", [](std::vector<uint8_t>& b) { Poke(b, kFormat, 37); }},
        {"too wide", [](std::vector<uint8_t>& b) { Poke(b, kWidth, 16385); }},
        {"zero height", [](std::vector<uint8_t>& b) { Poke(b, kHeight, 0); }},
        {"mip count 0", [](std::vector<uint8_t>& b) { Poke(b, kMipCount, 0); }},
        {"mip count past the chain", [](std::vector<uint8_t>& b) { Poke(b, kMipCount, 4); }},
        {"image size past the chain", [](std::vector<uint8_t>& b) { Poke(b, kImageSize, 88); }},
        {"wider than its bytes", [](std::vector<uint8_t>& b) { Poke(b, kWidth, 8); }},
        {"two images", [](std::vector<uint8_t>& b) { Poke(b, kImageCount, 2); }},
        {"volume dimension", [](std::vector<uint8_t>& b) { Poke(b, kDimension, 3); }},
        {"more bytes than the image",
         [](std::vector<uint8_t>& b) {
             Poke(b, kByteCount, 84 + 16);
             b.insert(b.begin() + kData + 84, 16, 0xAB);
         }},
        {"fewer bytes than the image",
         [](std::vector<uint8_t>& b) {
             Poke(b, kByteCount, 80);
             b.erase(b.begin() + kData + 80, b.begin() + kData + 84);
         }},
        {"no bytes and nothing streamed",
         [](std::vector<uint8_t>& b) {
             Poke(b, kByteCount, 0);
             b.erase(b.begin() + kData, b.begin() + kData + 84);
         }},
        {"byte count past the end", [](std::vector<uint8_t>& b) { Poke(b, kByteCount, 0x7FFFFFFF); }},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes = good;
        row.patch(bytes);
        Texture2D* t = NewTexture();
        t->SetName("broken");
        LogCapture log;
        device.ClearEvents();
        Read(*t, bytes);
        EXPECT_GE(log.Count(), 1u);
        EXPECT_EQ(t->GetTextureData(), nullptr);
        EXPECT_EQ(t->GetDataWidth(), 0);
        t->AfterLoad(kAfterLoadFromFile);
        EXPECT_EQ(device.Count("UploadTexture2D"), 0u);
    }
    // The untouched bytes still load.
    Texture2D* t = NewTexture();
    Read(*t, good);
    EXPECT_NE(t->GetTextureData(), nullptr);
}

TEST_F(TextureTest, UploadLeavesOutTopLevelsAndDropsUnreadableStores)
{
    Texture2D* t = NewTexture();
    ASSERT_TRUE(t->InitTexture(64, 32, 4, Texture2D::kMipChain, 1, -1, 0, 2));
    Texture::SetMasterTextureLimit(1, false);
    device.ClearEvents();
    t->UploadTexture();
    Texture::SetMasterTextureLimit(0, false);
    auto uploads = device.Events("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[3], 32);
    EXPECT_EQ(uploads[0].args[4], 16);
    EXPECT_EQ(uploads[0].args[6], 6);

    LogCapture log;
    t->Apply(true, true);
    EXPECT_EQ(t->GetTextureData(), nullptr);
    device.ClearEvents();
    t->UnloadFromGfxDevice(false);
    EXPECT_EQ(device.Count("DeleteTexture"), 0u);
    t->UploadTexture();
    EXPECT_EQ(log.Count("No texture data available to upload"), 1u);
}
TEST_F(TextureTest, CubemapsAreSquareSixFacedAndUploadAsCubes)
{
    LogCapture log;
    Cubemap* cube = static_cast<Cubemap*>(
        Object::Produce(TypeOf<Cubemap>(), TypeOf<Cubemap>(), 0, kMemBaseObject, kCreateObjectDefault));
    cube->ResetToDefaults();
    EXPECT_FALSE(cube->InitTexture(4, 8, 4, 0, 1));
    EXPECT_EQ(log.Count("Cubemap faces must be square"), 1u);
    GetGraphicsCaps().npotSupport = 1;
    EXPECT_TRUE(cube->InitTexture(6, 6, 4, 0, 1));
    EXPECT_FALSE(cube->InitTexture(6, 6, 4, Texture2D::kMipChain, 3));
    EXPECT_EQ(log.Count("NPOT Cubemaps are not supported"), 1u);
    GetGraphicsCaps().npotSupport = 2;

    ASSERT_TRUE(cube->InitTexture(4, 4, 4, Texture2D::kMipChain, -1));
    EXPECT_EQ(cube->GetTextureData()->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDimension(), 4);
    device.ClearEvents();
    cube->UploadTexture();
    const auto uploads = device.Events("UploadTextureCube");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args, (std::vector<int64_t>{cube->GetTextureID().m_ID, 6 * 84, 84, 4, 8, 3}));
    EXPECT_EQ(cube->GetSettings().m_WrapU, 1);

    // Round trip, then a stored cube whose store holds one image is refused
    // and a cube upload without six images sends nothing.
    const std::vector<uint8_t> bytes = Write(*cube);
    Cubemap* copy = static_cast<Cubemap*>(
        Object::Produce(TypeOf<Cubemap>(), TypeOf<Cubemap>(), 0, kMemBaseObject, kCreateObjectDefault));
    Read(*copy, bytes);
    ASSERT_NE(copy->GetTextureData(), nullptr);
    EXPECT_EQ(copy->GetTextureData()->GetDataSize(), 6u * 84u + 4u);
    std::vector<uint8_t> oneImage = bytes;
    Poke(oneImage, kImageCount, 1);
    Read(*copy, oneImage);
    EXPECT_EQ(copy->GetTextureData(), nullptr);
    device.ClearEvents();
    copy->UploadTexture();
    EXPECT_EQ(device.Count("UploadTextureCube"), 0u);
    EXPECT_EQ(log.Count("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6"), 1u);
    Object::DestroyAndFree(copy);
    Object::DestroyAndFree(cube);
}
} // namespace
