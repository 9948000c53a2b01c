#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/tests/TextureTestFixture.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
class VolumeTextureTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npotSupport = 2;
        caps.has3DTextures = true;
        caps.shaderCaps |= 0x400;
        caps.maxTextureSize = 16384;
        caps.maxTextureArraySlices = 2048;
    }
    void TearDown() override
    {
        for (Object* o : m_Objects)
            Object::DestroyAndFree(o);
        RecordingDeviceTest::TearDown();
    }
    template<class T>
    T* New()
    {
        T* t = static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
        t->ResetToDefaults();
        m_Objects.push_back(t);
        return t;
    }

private:
    std::vector<Object*> m_Objects;
};

TEST_F(VolumeTextureTest, CreationChecksAndSizes)
{
    Texture3D& volume = *New<Texture3D>();
    EXPECT_TRUE(volume.InitTexture(2048, 2048, 1, 4, false));
    {
        LogCapture log;
        EXPECT_FALSE(volume.InitTexture(2049, 4, 4, 4, false));
        EXPECT_EQ(log.Count("Texture3D has out of range width / height / depth (2049x4x4, max allowed 2048)"), 1u);
        EXPECT_FALSE(volume.InitTexture(8, 8, 8, 10, false));
        EXPECT_EQ(log.Count("Texture3D does not support compressed formats (format 10)"), 1u);
    }
    ASSERT_TRUE(volume.InitTexture(64, 32, 16, 4, true));
    EXPECT_EQ(volume.GetMipmapCount(), 7);
    EXPECT_EQ(volume.GetDataSize(), Texture3D::ComputeDataSize(64, 32, 16, 4, 7));

    GetGraphicsCaps().npotSupport = 0;
    {
        LogCapture log;
        EXPECT_FALSE(volume.InitTexture(6, 8, 8, 4, false));
        EXPECT_EQ(log.Count("NPOT Texture3D is not supported (6x8x8)"), 1u);
    }

    Texture2DArray& array = *New<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(256, 256, 4, 4, true));
    EXPECT_EQ(array.GetSliceSize(), 349524u);
    EXPECT_EQ(array.GetDataSize(), 1398096u);
    EXPECT_EQ(array.GetData()[0], 0xFF);
    EXPECT_EQ(array.GetData()[1398095], 0xFF);
    EXPECT_TRUE(array.InitTexture(8, 8, 2, 10, false)); // compressed arrays are fine
}

TEST_F(VolumeTextureTest, UploadsAndStoredRoundTrip)
{
    Texture2DArray& array = *New<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(8, 4, 3, 4, true));
    array.GetData()[5] = 42;
    array.Apply(false);
    EXPECT_EQ(device.Count("UploadTexture2DArray"), 1u);
    EXPECT_TRUE(array.IsUploaded());
    EXPECT_EQ(Texture::FindTextureByID(array.GetTextureID()), &array);

    Texture2DArray& read = *New<Texture2DArray>();
    Read(read, Write(array));
    EXPECT_EQ(read.GetDepth(), 3);
    EXPECT_EQ(read.GetMipmapCount(), 4);
    EXPECT_EQ(read.GetSliceSize(), array.GetSliceSize());
    ASSERT_NE(read.GetData(), nullptr);
    EXPECT_EQ(read.GetData()[5], 42);

    Texture3D& volume = *New<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(4, 4, 4, 4, true));
    volume.DiscardReadable();
    volume.Apply(true);
    EXPECT_EQ(device.Count("UploadTexture3D"), 1u);
    EXPECT_EQ(volume.GetData(), nullptr); // no longer readable
    volume.UploadToGfxDevice(); // nothing to upload again
    EXPECT_EQ(device.Count("UploadTexture3D"), 1u);
}

// Each row a stored layout whose fields disagree with its bytes: an error,
// no pixels, nothing uploaded.
TEST_F(VolumeTextureTest, MalformedStoredVolumesLoadWithoutPixels)
{
    Texture3D& source = *New<Texture3D>();
    ASSERT_TRUE(source.InitTexture(4, 4, 4, 4, true));
    const std::vector<uint8_t> good = Write(source);
    // An empty volume ends with its five ints, the data size, the sampling
    // settings, the readable flag, an empty byte block and the stream data.
    Texture3D& probe = *New<Texture3D>();
    const size_t base = Write(probe).size() - (5 * 4 + 4 + 24 + 4 + 4 + 12);
    struct Row
    {
        size_t field; // index of the int after the base
        int32_t value;
    };
    const Row rows[] = {{0, 5000}, {2, -1}, {3, 999}, {4, 9}, {4, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.field);
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + base + row.field * 4, &row.value, 4);
        Texture3D& t = *New<Texture3D>();
        LogCapture log;
        Read(t, bytes);
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_EQ(t.GetData(), nullptr);
        t.AfterLoad(kAfterLoadFromFile);
        EXPECT_FALSE(t.IsUploaded());
    }
}
} // namespace

namespace
{
TEST_F(VolumeTextureTest, CubemapArraysCheckCreateRebuildAndUpload)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.shaderCaps |= 0x2000;
    caps.maxCubeMapSize = 2048;
    caps.maxTextureArraySlices = 12;
    CubemapArray& cubes = *New<CubemapArray>();
    ASSERT_TRUE(cubes.InitTexture(1, 1, 1, 4, true));
    EXPECT_EQ(cubes.GetMipmapCount(), 1);
    EXPECT_EQ(cubes.GetImageCount(), 6);
    ASSERT_EQ(cubes.GetDataSize(), 24u);
    for (uint64_t i = 0; i < 24; ++i)
        EXPECT_EQ(cubes.GetData()[i], 0xFF);
    {
        LogCapture log;
        EXPECT_FALSE(cubes.InitTexture(4, 4, 3, 4, false));
        EXPECT_EQ(log.Count("TextureCubeArray has out of range cubemap count (got 3 max supported 2)"), 1u);
        GetGraphicsCaps().maxCubeMapSize = 16384;
        EXPECT_FALSE(cubes.InitTexture(8192, 8192, 1, 20, false)); // six faces of 1 GiB
        EXPECT_EQ(log.Count("TextureCubeArray is too large; only support up to 2GB sizes"), 1u);
    }
    ASSERT_TRUE(cubes.InitTexture(64, 32, 2, 4, true));
    EXPECT_EQ(cubes.GetDataHeight(), 64);
    EXPECT_EQ(cubes.GetFaceDataSize(), Texture3D::ComputeDataSize(64, 64, 1, 4, 7));
    cubes.Apply(true);
    EXPECT_EQ(device.Count("UploadTextureCubeArray"), 1u);
    EXPECT_TRUE(cubes.IsUploaded());

    // Stored with a size field that disagrees with its bytes: faces come from
    // the layout.
    CubemapArray& read = *New<CubemapArray>();
    Read(read, Write(cubes));
    EXPECT_EQ(read.GetFaceDataSize(), cubes.GetFaceDataSize());
    EXPECT_EQ(read.GetCubemapCount(), 2);

    CubemapArray& compressed = *New<CubemapArray>();
    ASSERT_TRUE(compressed.InitTexture(8, 8, 1, 64, true));
    LogCapture log;
    compressed.RebuildMipMaps();
    EXPECT_EQ(log.Count("Rebuilding mipmaps of compressed CubemapArray textures is not supported"), 1u);

    cubes.DiscardReadable();
    cubes.Apply(false);
    BitmapRef out;
    EXPECT_FALSE(cubes.ExtractImage(out, 0, 0, 0));
}
} // namespace

namespace
{
TEST_F(VolumeTextureTest, SparseTexturesUploadNothingAndReleaseStorageOnce)
{
    SparseTexture& sparse = *New<SparseTexture>();
    sparse.UploadToGfxDevice();
    EXPECT_FALSE(sparse.IsStorageCreated());
    EXPECT_EQ(device.events.size(), 0u);
    sparse.SetStorageCreated(true);
    sparse.UnloadFromGfxDevice(false);
    sparse.UnloadFromGfxDevice(true);
    EXPECT_EQ(device.Count("DeleteTexture"), 1u);

    SparseTexture& read = *New<SparseTexture>();
    std::vector<uint8_t> bytes = Write(sparse);
    Read(read, bytes);
    EXPECT_EQ(read.GetTextureFormat(), 5);
    EXPECT_EQ(read.GetDimension(), 2);
}
} // namespace

namespace
{
TextureID g_ReleasedNative;

TEST_F(VolumeTextureTest, LowerResBlitTextureIsMadeOnceAndReleasesItsNativeEntry)
{
    ScreenManager screen;
    LowerResBlitTexture* blit = screen.GetLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(screen.GetLowerResBlitTexture(), blit);
    EXPECT_EQ(blit->GetHideFlags(), 61u);
    blit->SetSize(640, 360);
    EXPECT_EQ(blit->GetDataWidth(), 640);
    EXPECT_EQ(blit->GetDataHeight(), 360);
    EXPECT_EQ(blit->GetDimension(), 2);
    EXPECT_EQ(blit->GetImageCount(), 1);
    blit->UploadToGfxDevice();
    blit->UnloadFromGfxDevice(true);
    blit->ApplySettings();
    EXPECT_EQ(device.events.size(), 0u);
    BitmapRef out;
    EXPECT_FALSE(blit->ExtractImage(out, 0, 0, 0));

    LowerResBlitTexture::SetReleaseNativeFunction([](TextureID id) { g_ReleasedNative = id; });
    const TextureID id = blit->GetTextureID();
    blit->PrepareForDestroy();
    Object::DestroyAndFree(blit);
    LowerResBlitTexture::SetReleaseNativeFunction(nullptr);
    EXPECT_EQ(g_ReleasedNative, id);
    // A destroyed one is made again.
    LowerResBlitTexture* again = screen.GetLowerResBlitTexture();
    ASSERT_NE(again, nullptr);
    again->PrepareForDestroy();
    Object::DestroyAndFree(again);
}
} // namespace
