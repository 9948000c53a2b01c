#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/tests/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
class RenderTextureTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureSupport = 2;
        caps.hasDepthRenderTextures = false;
        caps.hasShadowSamplingRenderTextures = false;
        caps.hasMultiSampleRenderTextures = true;
        caps.hasMultiSampleAutoResolve = false;
        caps.shaderCaps = 0xFFFFFFFFu;
        for (uint32_t& usage : caps.formatUsage)
            usage = 0xFFFFFFFFu;
    }
    void TearDown() override
    {
        DestroyRenderBufferManager();
        for (RenderTexture* t : m_Textures)
        {
            t->PrepareForDestroy();
            Object::DestroyAndFree(t);
        }
        RecordingDeviceTest::TearDown();
    }
    RenderTexture* NewTexture(int width = 256, int height = 256)
    {
        RenderTexture* t = static_cast<RenderTexture*>(Object::Produce(
            TypeOf<RenderTexture>(), TypeOf<RenderTexture>(), 0, kMemBaseObject, kCreateObjectDefault));
        t->ResetToDefaults();
        t->AfterLoad(kAfterLoadCreated);
        t->SetWidth(width);
        t->SetHeight(height);
        m_Textures.push_back(t);
        return t;
    }

private:
    std::vector<RenderTexture*> m_Textures;
};

bool Logged(const LogCapture& log, const std::string& message)
{
    return log.Count(message) > 0;
}

TEST_F(RenderTextureTest, ValidationRefusesOrShrinksDescriptors)
{
    struct Row
    {
        int width, height, dimension, colorFormat;
        bool valid;
        int expectWidth;
        const char* message;
    };
    const Row rows[] = {
        {0, 256, 2, 0, false, 0, "RenderTexture.Create failed: width & height must be larger than 0"},
        {256, 128, 4, 0, false, 0,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {4096, 4096, 2, 0, true, 2048, nullptr},
        {3000, 3000, 2, 0, false, 0, "RenderTexture.Create failed: requested size is too large."},
        {64, 64, 2, 40, false, 0, "Invalid RenderTextureFormat!"},
        {64, 64, 9, 0, false, 0,
         "Setting unsupported RenderTexture dimension 9 (only 2D, Cube, 3D, 2DArray, CubeArray are supported)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.width);
        LogCapture log;
        RenderTextureDescriptor d;
        d.width = row.width;
        d.height = row.height;
        d.dimension = row.dimension;
        d.colorFormat = row.colorFormat;
        EXPECT_EQ(RenderTexture::ValidateDesc(d, device, GetGraphicsCaps(), nullptr), row.valid);
        if (row.valid)
        {
            EXPECT_EQ(d.width, row.expectWidth);
            EXPECT_EQ(d.height, row.expectWidth);
            EXPECT_EQ(log.Count(), 0u);
        }
        else
            EXPECT_TRUE(Logged(log, row.message)) << (log.Count() ? log.Messages()[0] : "");
    }

    // Unsupported formats, depth corrections and shadow maps.
    GetGraphicsCaps().formatUsage[GetGraphicsFormatForRenderTextureFormat(2, false)] = 0;
    RenderTextureDescriptor half;
    half.colorFormat = 2;
    LogCapture log;
    EXPECT_FALSE(RenderTexture::ValidateDesc(half, device, GetGraphicsCaps(), nullptr));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].rfind("RenderTexture.Create failed: format unsupported - ", 0), 0u);

    GetGraphicsCaps().hasShadowSamplingRenderTextures = true;
    RenderTextureDescriptor shadow;
    shadow.colorFormat = 3;
    shadow.depthFormat = 0;
    log.Clear();
    EXPECT_TRUE(RenderTexture::ValidateDesc(shadow, device, GetGraphicsCaps(), nullptr));
    EXPECT_TRUE(Logged(log, "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                            "Changing to a 16 bit depth buffer."));
    EXPECT_EQ(shadow.depthFormat, 1);
    EXPECT_EQ(shadow.shadowSamplingMode, 0);

    RenderTextureDescriptor randomWrite;
    randomWrite.flags |= kRTRandomWrite;
    randomWrite.memoryless = kRTMemorylessColor;
    log.Clear();
    EXPECT_TRUE(RenderTexture::ValidateDesc(randomWrite, device, GetGraphicsCaps(), nullptr));
    EXPECT_EQ(randomWrite.memoryless, 0u);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(RenderTextureTest, SanitizedLoadedDescriptorsStayInsideTheirTables)
{
    RenderTextureDescriptor d;
    d.width = -5;
    d.antiAliasing = 64;
    d.colorFormat = 1000;
    d.depthFormat = -1;
    d.dimension = 28;
    d.volumeDepth = 0;
    RenderTexture::SanitizeDesc(d);
    EXPECT_EQ(d.width, 1);
    EXPECT_EQ(d.antiAliasing, 32);
    EXPECT_EQ(d.volumeDepth, 1);
    EXPECT_GE(d.colorFormat, 0);
    EXPECT_LT(d.colorFormat, kRenderTextureFormatTableCount);
    EXPECT_GE(d.depthFormat, 0);
    EXPECT_LE(d.depthFormat, 2);
    EXPECT_GE(d.dimension, 2);
    EXPECT_LE(d.dimension, 6);
    d.antiAliasing = 0;
    d.dimension = 4;
    d.width = 64;
    d.height = 8;
    RenderTexture::SanitizeDesc(d);
    EXPECT_EQ(d.antiAliasing, 1);
    EXPECT_EQ(d.height, 64);
}

TEST_F(RenderTextureTest, SettersRefuseInvalidValuesAndChangesWhileCreated)
{
    RenderTexture& t = *NewTexture(64, 64);
    LogCapture log;
    t.SetAntiAliasing(0);
    EXPECT_TRUE(Logged(log, "Invalid antiAliasing value (must be at least 1)"));
    EXPECT_EQ(t.GetDescriptor().antiAliasing, 1);
    t.SetColorFormat(28);
    EXPECT_TRUE(Logged(log, "Invalid RenderTextureFormat!"));
    EXPECT_EQ(t.GetDescriptor().colorFormat, 0);
    const int bits[][2] = {{24, 2}, {16, 1}, {0, 0}, {32, 2}};
    for (const auto& b : bits)
    {
        t.SetDepthBits(b[0]);
        EXPECT_EQ(t.GetDescriptor().depthFormat, b[1]);
    }

    // A whole descriptor with out-of-table values keeps the old ones.
    RenderTextureDescriptor bad = t.GetDescriptor();
    bad.colorFormat = 99;
    bad.depthFormat = 7;
    bad.dimension = 1;
    log.Clear();
    t.SetRenderTextureDesc(bad);
    EXPECT_EQ(t.GetDescriptor().colorFormat, 0);
    EXPECT_EQ(t.GetDescriptor().depthFormat, 2);
    EXPECT_EQ(t.GetDescriptor().dimension, 2);
    EXPECT_EQ(log.Count(), 3u);

    ASSERT_TRUE(t.CreateGPUResources());
    log.Clear();
    t.SetVolumeDepth(1); // the same value: quiet
    EXPECT_EQ(log.Count(), 0u);
    t.SetWidth(64); // no equality test
    EXPECT_TRUE(Logged(log, "Setting width of already created render texture is not supported!"));
    t.SetDimension(4);
    EXPECT_TRUE(Logged(log, "Setting dimension of already created render texture is not supported!"));
    t.SetRenderTextureDesc(RenderTextureDescriptor());
    EXPECT_TRUE(Logged(log, "Setting render texture desc of already created render texture is not supported!"));
    EXPECT_EQ(t.GetDescriptor().width, 64);
}

TEST_F(RenderTextureTest, MemoryEstimates)
{
    EXPECT_EQ(RenderTexture::EstimateMemorySize(256, 256, 1, 0, 2, 2, false), 524288u);
    EXPECT_EQ(RenderTexture::EstimateMemorySize(256, 256, 1, 0, 2, 2, true), 611669u);
    EXPECT_EQ(RenderTexture::EstimateMemorySize(128, 128, 1, 0, 2, 4, false), 458752u);
    // 16384 x 16384 at 16 bytes is 4 GiB: no 32-bit wrap.
    EXPECT_EQ(RenderTexture::EstimateMemorySize(16384, 16384, 1, 11, 0, 2, false), 4ull << 30);

    RenderTexture& t = *NewTexture(256, 256);
    t.SetAntiAliasing(4);
    EXPECT_EQ(t.GetExtraMemoryBytes(), 4u * 524288u);
    const uint64_t before = GetRenderTextureMemoryTotal();
    t.SetAntiAliasing(1);
    ASSERT_TRUE(t.CreateGPUResources());
    EXPECT_EQ(GetRenderTextureMemoryTotal() - before, 524288u);
    t.Release();
    EXPECT_EQ(GetRenderTextureMemoryTotal(), before);
}

TEST_F(RenderTextureTest, ActiveTargetsCreateReleaseAndRecreate)
{
    RenderTexture& empty = *NewTexture(0, 16);
    {
        LogCapture log;
        RenderTexture::MakeActiveTarget(&empty);
        EXPECT_TRUE(Logged(log, "RenderTexture.Create failed: width & height must be larger than 0"));
    }
    EXPECT_FALSE(empty.IsCreated());
    EXPECT_EQ(RenderTexture::FindActiveTarget(), nullptr);

    RenderTexture& t = *NewTexture(64, 32);
    t.SetMipMap(true);
    RenderTexture::MakeActiveTarget(&t, 20);
    ASSERT_TRUE(t.IsCreated());
    EXPECT_EQ(RenderTexture::FindActiveTarget(), &t);
    EXPECT_EQ(device.GetLastRenderTargetSetup().mipLevel, 6); // 64 wide: 7 levels
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 1, 1}));
    EXPECT_TRUE(device.GetInvertProjectionMatrix());
    EXPECT_EQ(Texture::FindTextureByID(t.GetTextureID()), &t);

    {
        LogCapture log;
        t.Release();
        EXPECT_TRUE(Logged(log, "Releasing render texture that is set to be RenderTexture.active!"));
    }
    EXPECT_FALSE(t.IsCreated());
    EXPECT_EQ(RenderTexture::FindActiveTarget(), nullptr);
    EXPECT_EQ(t.GetDescriptor().width, 64);
    ASSERT_TRUE(t.CreateGPUResources());
    EXPECT_EQ(t.GetColorSurface()->width, 64);
    EXPECT_EQ(t.GetColorSurface()->height, 32);

    RenderTexture& other = *NewTexture(16, 16);
    ASSERT_TRUE(other.CreateGPUResources());
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(t.IsCreated());
    EXPECT_FALSE(other.IsCreated());
}

TEST_F(RenderTextureTest, MultisampledTexturesResolveWhenLeft)
{
    RenderTexture& t = *NewTexture(32, 32);
    t.SetAntiAliasing(4);
    ASSERT_TRUE(t.CreateGPUResources());
    ASSERT_NE(t.GetResolvedColorSurface(), nullptr);
    EXPECT_EQ(t.GetColorSurface()->samples, 4);
    // The sampled texture is the resolve surface.
    EXPECT_EQ(t.GetResolvedColorSurface()->textureID, t.GetTextureID());
    RenderTexture::MakeActiveTarget(&t);
    device.ClearEvents();
    RenderTexture::MakeActiveTarget(nullptr);
    EXPECT_EQ(device.Count("ResolveColorSurface"), 1u);
}

TEST_F(RenderTextureTest, GenerateMipsAndGrabPixelsChecks)
{
    RenderTexture& t = *NewTexture(64, 64);
    LogCapture log;
    t.GenerateMips();
    EXPECT_TRUE(Logged(log, "RenderTexture.GenerateMips failed: render texture is not rendered into yet, or does not "
                            "have a color surface."));
    t.SetMipMap(true);
    ASSERT_TRUE(t.CreateGPUResources());
    log.Clear();
    t.GenerateMips();
    EXPECT_TRUE(Logged(log, "RenderTexture.GenerateMips failed:  mipmaps for this render texture are generated "
                            "automatically (set autoGenerateMips to false to disable that behavior)."));

    device.ClearEvents();
    const int grabs = GetRenderTextureGrabCount();
    t.GrabPixels(-10, -20, 100, 100);
    const auto events = device.Events("GrabIntoRenderTexture");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(GetRenderTextureGrabCount(), grabs + 1);
    // (x, y, width, height) after the negative origin and the size limit.
    ASSERT_GE(events[0].args.size(), 4u);
    const size_t n = events[0].args.size();
    EXPECT_EQ(events[0].args[n - 4], 0);
    EXPECT_EQ(events[0].args[n - 3], 0);
    EXPECT_EQ(events[0].args[n - 2], 64);
    EXPECT_EQ(events[0].args[n - 1], 64);
    // A huge negative origin leaves nothing to grab.
    t.GrabPixels(-2147483647 - 1, 0, 10, 10);
    EXPECT_EQ(device.Count("GrabIntoRenderTexture"), 1u);
}

TEST_F(RenderTextureTest, StoredFormRoundTrips)
{
    RenderTexture& t = *NewTexture(128, 64);
    t.SetMipMap(true);
    t.SetColorFormat(2);
    t.SetDimension(5);
    t.SetVolumeDepth(3);
    RenderTexture& read = *NewTexture();
    Read(read, Write(t));
    read.AfterLoad(kAfterLoadFromFile);
    const RenderTextureDescriptor& d = read.GetDescriptor();
    EXPECT_EQ(d.width, 128);
    EXPECT_EQ(d.height, 64);
    EXPECT_EQ(d.colorFormat, 2);
    EXPECT_EQ(d.dimension, 5);
    EXPECT_EQ(d.volumeDepth, 3);
    EXPECT_NE(d.flags & kRTMipMap, 0u);
    EXPECT_EQ(read.GetMipmapCount(), 8);
    EXPECT_EQ(read.GetImageCount(), 3);
}

// The pool's edge cases as one sequence.
TEST_F(RenderTextureTest, TemporaryPoolHandsOutReusesAndAges)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* a = pool.GetTempBufferLegacy(256, 256, 24, 0, 1, 0, 1, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetName(), "TempBuffer 1 256x256");
    EXPECT_TRUE(a->IsCreated());
    pool.ReleaseTempBuffer(a);
    EXPECT_EQ(pool.GetTempBufferLegacy(256, 256, 24, 0, 1, 0, 1, 0), a);

    // Any other field makes another texture, with the next number.
    RenderTexture* b = pool.GetTempBufferLegacy(256, 256, 24, 0, 1, 0, 1, 1);
    ASSERT_NE(b, a);
    EXPECT_STREQ(b->GetName(), "TempBuffer 2 256x256");

    // Released one after the other: the next request gets the later one.
    RenderTexture* c = pool.GetTempBufferLegacy(256, 256, 24, 0, 1, 0, 1, 0);
    ASSERT_NE(c, a);
    pool.ReleaseTempBuffer(a);
    pool.ReleaseTempBuffer(c);
    EXPECT_EQ(pool.GetTempBufferLegacy(256, 256, 24, 0, 1, 0, 1, 0), c);
    pool.ReleaseTempBuffer(c);
    pool.ReleaseTempBuffer(c); // twice: still one waiting entry
    EXPECT_EQ(pool.GetWaitingTextureCount(), 2);

    // Fifteen collections keep a waiting texture, the sixteenth destroys it.
    const int aID = a->GetInstanceID();
    for (int i = 0; i < 15; ++i)
        pool.GarbageCollect(15);
    EXPECT_NE(Object::FindObjectByInstanceId(aID), nullptr);
    pool.GarbageCollect(15);
    EXPECT_EQ(Object::FindObjectByInstanceId(aID), nullptr);
    EXPECT_EQ(pool.GetWaitingTextureCount(), 0);

    pool.ReleaseTempBuffer(b);
    pool.GarbageCollect(0);
    EXPECT_EQ(pool.GetWaitingTextureCount(), 0);

    // Requests that cannot be met and releases that are refused.
    EXPECT_EQ(pool.GetTempBufferLegacy(0, 0, 0, 0, 1, 0, 1, 0), nullptr); // no camera renders
    EXPECT_EQ(pool.GetTempBufferLegacy(64, 32, 0, 0, 1, 0x1, 1, 0), nullptr);
    EXPECT_EQ(pool.GetTempBufferLegacy(64, 64, 0, 0, 1, 0, 0, 0), nullptr);
    pool.ReleaseTempBuffer(nullptr);
    LogCapture log;
    pool.ReleaseTempBuffer(NewTexture(8, 8));
    EXPECT_TRUE(Logged(log, "Attempting to release a non-temporary RenderTexture as a temporary texture."));
    EXPECT_EQ(pool.GetInUseTextureCount(), 0);

    // Device buffers by size, target and mode.
    GfxBuffer* buffer = pool.GetTempGfxBuffer(256, 128, 0);
    ASSERT_NE(buffer, nullptr);
    pool.ReleaseTempGfxBuffer(buffer);
    EXPECT_EQ(pool.GetTempGfxBuffer(256, 128, 0), buffer);
    pool.ReleaseTempGfxBuffer(buffer);
    pool.Cleanup();
}
} // namespace

namespace
{
// Sizes below 1 follow the target of the camera being rendered; every
// texture handed out gets its surfaces' update on the device.
TEST_F(RenderTextureTest, CameraRelativeSizesAndSurfaceUpdates)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    const bool ownManager = GetRenderManagerPtr() == nullptr;
    if (ownManager)
        CreateRenderManager();
    int cameraStandIn = 0;
    GetRenderManager().SetCurrentCamera(reinterpret_cast<Camera*>(&cameraStandIn), 640, 360);
    struct Row
    {
        int width, height, expectedWidth, expectedHeight;
    };
    const Row rows[] = {
        {0, 0, 640, 360},
        {-2, -2, 320, 180},
        {256, -4, 640, 90},            // both sides follow the camera
        {INT_MIN, -1, 1, 360},         // divisor negated without overflow, never below 1
        {-1000, -1000, 1, 1},
    };
    for (const Row& row : rows)
    {
        RenderTexture* t = pool.GetTempBufferLegacy(row.width, row.height, 0, 0, 1, 0, 1, 0);
        ASSERT_NE(t, nullptr) << row.width << "x" << row.height;
        EXPECT_EQ(t->GetDataWidth(), row.expectedWidth) << row.width << "x" << row.height;
        EXPECT_EQ(t->GetDataHeight(), row.expectedHeight) << row.width << "x" << row.height;
        pool.ReleaseTempBuffer(t);
    }
    RenderTextureDescriptor cube;
    cube.width = cube.height = 0;
    cube.dimension = 4;
    EXPECT_EQ(pool.GetTempBuffer(cube), nullptr);

    // Colour and depth surfaces, on creation and on reuse.
    device.ClearEvents();
    RenderTexture* t = pool.GetTempBufferLegacy(64, 64, 24, 0, 1, 0, 1, 0);
    ASSERT_NE(t, nullptr);
    pool.ReleaseTempBuffer(t);
    ASSERT_EQ(pool.GetTempBufferLegacy(64, 64, 24, 0, 1, 0, 1, 0), t);
    std::vector<std::vector<int64_t>> updates;
    for (const RecordingGfxDevice::Event& e : device.events)
        if (e.name == "SetRenderSurfaceTextureSettings")
            updates.push_back(e.args);
    const int64_t color = int64_t(intptr_t(t->GetColorSurface()));
    const int64_t depth = int64_t(intptr_t(t->GetDepthSurface()));
    const std::vector<std::vector<int64_t>> expected = {{color, 0, 1, 0, 1000}, {depth, 0, 1, 0, 1000},
                                                        {color, 0, 1, 0, 1000}, {depth, 0, 1, 0, 1000}};
    EXPECT_EQ(updates, expected);
    pool.ReleaseTempBuffer(t);

    GetRenderManager().SetCurrentCamera(nullptr, 0, 0);
    EXPECT_EQ(pool.GetTempBufferLegacy(0, 0, 0, 0, 1, 0, 1, 0), nullptr);
    pool.Cleanup();
    if (ownManager)
        DestroyRenderManager();
}

// The player loop's collection does nothing before the pool is used, then
// ages what waits in it.
TEST_F(RenderTextureTest, PerFrameCollectionAgesWaitingTextures)
{
    GarbageCollectTemporaryRenderTextures(15);
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* t = pool.GetTempBufferLegacy(32, 32, 0, 0, 1, 0, 1, 0);
    ASSERT_NE(t, nullptr);
    pool.ReleaseTempBuffer(t);
    GarbageCollectTemporaryRenderTextures(0);
    EXPECT_EQ(pool.GetWaitingTextureCount(), 0);
}
} // namespace
