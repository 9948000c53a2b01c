// Render textures on the OpenGL ES device over Mesa: drawn into, switched
// away from (with the multisample resolve), grabbed into, sampled and read
// back; released while active. Layers of volumes, arrays and cubes uploaded
// through their classes and read back.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/tests/DrawHelpers.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/GfxDevice/opengles/tests/GfxDeviceGLESFixture.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/tests/EngineTestSuite.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
class RenderTextureGLESTest : public EngineTestSuite<GfxDeviceGLESTest>
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        m_Previous = GetGfxDevicePointer();
        m_PreviousUnderlying = GetUnderlyingGfxDevicePointer();
        SetGfxDevice(m_Device);
        SetUnderlyingGfxDevice(m_Device);
    }
    void TearDown() override
    {
        RenderTexture::MakeActiveTarget(nullptr);
        for (RenderTexture* t : m_Textures)
        {
            t->PrepareForDestroy();
            Object::DestroyAndFree(t);
        }
        SetGfxDevice(m_Previous);
        SetUnderlyingGfxDevice(m_PreviousUnderlying);
        GfxDeviceGLESTest::TearDown();
    }
    RenderTexture* NewTarget(int size, int samples)
    {
        RenderTexture* t = static_cast<RenderTexture*>(Object::Produce(
            TypeOf<RenderTexture>(), TypeOf<RenderTexture>(), 0, kMemBaseObject, kCreateObjectDefault));
        t->ResetToDefaults();
        t->AfterLoad(kAfterLoadCreated);
        t->SetWidth(size);
        t->SetHeight(size);
        t->SetAntiAliasing(samples);
        t->SetName("target");
        m_Textures.push_back(t);
        return t;
    }
    // The texture sampled 1:1 with nearest filtering into a fresh target.
    std::vector<uint8_t> Sample(TextureID texture, int size)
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

private:
    GfxDevice* m_Previous = nullptr;
    GfxDevice* m_PreviousUnderlying = nullptr;
    std::vector<RenderTexture*> m_Textures;
};

std::vector<uint8_t> Pattern(int size)
{
    std::vector<uint8_t> out(size_t(size) * size * 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t(i * 37 + 11);
    return out;
}

TEST_F(RenderTextureGLESTest, DrawnIntoThenReadBackAndSampled)
{
    constexpr int kSize = 8;
    const std::vector<uint8_t> pattern = Pattern(kSize);
    const TextureID source = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(source, 2, pattern.data(), int(pattern.size()), kSize, kSize, kFormatR8G8B8A8_UNorm, 1,
                              0, 0);
    RenderTexture& target = *NewTarget(kSize, 1);
    {
        TexturedQuadScene scene(*m_Device);
        ASSERT_TRUE(scene.Ready());
        RenderTexture::MakeActiveTarget(&target);
        ASSERT_TRUE(target.IsCreated());
        EXPECT_EQ(RenderTexture::FindActiveTarget(), &target);
        m_Device->Clear(kClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        scene.Draw(source);
    }
    RenderTexture::MakeActiveTarget(nullptr);
    EXPECT_EQ(ReadBack(target.GetColorSurface()), pattern);
    EXPECT_EQ(Sample(target.GetTextureID(), kSize), pattern);
    m_Device->DeleteTexture(source);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTextureGLESTest, FourSamplesAreResolvedOnLeaving)
{
    RenderTexture& target = *NewTarget(8, 4);
    RenderTexture::MakeActiveTarget(&target);
    ASSERT_TRUE(target.IsCreated());
    EXPECT_EQ(target.GetColorSurface()->samples, 4);
    m_Device->Clear(kClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    RenderTexture::MakeActiveTarget(nullptr);
    const uint8_t green[4] = {0, 255, 0, 255};
    EXPECT_TRUE(AllPixelsAre(Sample(target.GetTextureID(), 8), green));
}

TEST_F(RenderTextureGLESTest, GrabPixelsCopiesTheCurrentTarget)
{
    RenderTexture& target = *NewTarget(8, 1);
    ClearedTarget(8, ColorRGBAf(0, 0, 1, 1));
    target.GrabPixels(-4, 0, 100, 100); // clamped to the texture
    const uint8_t blue[4] = {0, 0, 255, 255};
    EXPECT_TRUE(AllPixelsAre(ReadBack(target.GetColorSurface()), blue));
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTextureGLESTest, ReleasingTheActiveTargetAndReleaseAll)
{
    RenderTexture& active = *NewTarget(8, 1);
    RenderTexture& other = *NewTarget(16, 1);
    ASSERT_TRUE(other.CreateGPUResources());
    RenderTexture::MakeActiveTarget(&active);
    {
        LogCapture log;
        active.Release();
        EXPECT_EQ(log.Count("Releasing render texture that is set to be RenderTexture.active!"), 1u);
    }
    EXPECT_FALSE(active.IsCreated());
    EXPECT_EQ(RenderTexture::FindActiveTarget(), nullptr);
    // The same texture again.
    RenderTexture::MakeActiveTarget(&active);
    ASSERT_TRUE(active.IsCreated());
    m_Device->Clear(kClearColor, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(active.IsCreated());
    EXPECT_FALSE(other.IsCreated());
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace


namespace
{
// Layers of volumes, arrays and cubes uploaded through their classes read
// back from the GL texture equal to the class's buffer.
class LayeredTextureGLESTest : public RenderTextureGLESTest
{
protected:
    // RGBA bytes of one layer (cube face: target 0x8515 + face) of level 0.
    std::vector<uint8_t> ReadLayer(TextureID texture, int layer, int face, int width, int height)
    {
        GLDispatch& api = m_Device->Api();
        const TextureGLES* record = GetTextureGLES(texture);
        EXPECT_NE(record, nullptr);
        std::vector<uint8_t> pixels(size_t(width) * height * 4, 0xEE);
        if (record == nullptr)
            return pixels;
        GLuint framebuffer = 0;
        api.glGenFramebuffers(1, &framebuffer);
        const GLContextObject previous = api.GetFramebufferBinding(1);
        api.BindFramebuffer(1, framebuffer, previous.context);
        if (face >= 0)
            api.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                       GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), record->name, 0);
        else
            api.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, record->name, 0, layer);
        api.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        api.BindFramebuffer(1, previous.name, previous.context);
        api.glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
    template<class T>
    T* Make()
    {
        T* t = static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
        t->ResetToDefaults();
        m_Objects.push_back(t);
        return t;
    }
    void TearDown() override
    {
        for (Object* o : m_Objects)
        {
            o->PrepareForDestroy();
            Object::DestroyAndFree(o);
        }
        RenderTextureGLESTest::TearDown();
    }
    static void Fill(uint8_t* data, uint64_t size)
    {
        for (uint64_t i = 0; i < size; ++i)
            data[i] = uint8_t(i * 29 + 3);
    }
    static std::vector<uint8_t> Slice(const uint8_t* data, uint64_t offset, int width, int height)
    {
        return std::vector<uint8_t>(data + offset, data + offset + uint64_t(width) * height * 4);
    }

private:
    std::vector<Object*> m_Objects;
};

TEST_F(LayeredTextureGLESTest, LayersReadBackAsStored)
{
    // A volume's slice 2, keeping the buffer readable.
    Texture3D& volume = *Make<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(4, 4, 4, 4, false));
    Fill(volume.GetData(), volume.GetDataSize());
    volume.Apply(false);
    ASSERT_TRUE(volume.IsUploaded());
    EXPECT_EQ(ReadLayer(volume.GetTextureID(), 2, -1, 4, 4), Slice(volume.GetData(), 2 * 64, 4, 4));

    // An array's slice 1 of three, with mips: slices are a whole chain apart.
    Texture2DArray& array = *Make<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(8, 4, 3, 4, true));
    Fill(array.GetData(), array.GetDataSize());
    array.Apply(false);
    EXPECT_EQ(ReadLayer(array.GetTextureID(), 1, -1, 8, 4), Slice(array.GetData(), array.GetSliceSize(), 8, 4));

    // Face 3 of the second cube of a cube array: layer 6 + 3. The player's
    // ES 3.0 context has no cube arrays, so the class refuses them there.
    CubemapArray& cubes = *Make<CubemapArray>();
    if ((GetGraphicsCaps().shaderCaps & 0x2000) != 0)
    {
        ASSERT_TRUE(cubes.InitTexture(4, 4, 2, 4, false));
        Fill(cubes.GetData(), cubes.GetDataSize());
        cubes.Apply(false);
        EXPECT_EQ(ReadLayer(cubes.GetTextureID(), 9, -1, 4, 4),
                  Slice(cubes.GetData(), 9 * cubes.GetFaceDataSize(), 4, 4));
    }
    else
    {
        LogCapture log;
        EXPECT_FALSE(cubes.InitTexture(4, 4, 2, 4, false));
        EXPECT_EQ(log.Count("TextureCubeArray is not supported on this platform/GPU"), 1u);
    }

    // Face 4 of a cube.
    Cubemap& cube = *Make<Cubemap>();
    ASSERT_TRUE(cube.InitTexture(4, 4, 4, 0, 1));
    BitmapRef face;
    for (int f = 0; f < 6; ++f)
    {
        ASSERT_TRUE(cube.GetWritableImage(face, f, 0));
        Fill(face.pixels, 64);
        face.pixels[0] = uint8_t(f);
    }
    cube.Apply(false, false);
    const uint8_t* faces = cube.GetTextureData()->GetData();
    EXPECT_EQ(ReadLayer(cube.GetTextureID(), 0, 4, 4, 4), Slice(faces, 4 * 64, 4, 4));
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
