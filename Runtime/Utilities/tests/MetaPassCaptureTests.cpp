// Meta-pass capture on the recording device: the pass drawn twice (the
// second time in wireframe) under a unit orthographic projection into a
// pooled texture, the device state put back, the image read and the
// post-process run on it.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/MetaPass.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/tests/TextureTestFixture.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Utilities/MetaPassCapture.h"

namespace
{
struct Draw
{
    uint32_t flags;
    int mode;
    bool wireframe;
    bool srgb;
    float projection00;
};
std::vector<Draw> g_Draws;
RecordingGfxDevice* g_Device = nullptr;
int g_PostProcessed = 0;

void RecordDraw(uint32_t flags, Object*, int mode)
{
    g_Draws.push_back({flags, mode, g_Device->GetWireframe(), g_Device->GetSRGBWrite(),
                       g_Device->GetProjectionMatrix().Get(0, 0)});
}

void RecordPostProcess(void* pixels, int width, int height)
{
    EXPECT_EQ(0x5A, *static_cast<uint8_t*>(pixels));
    g_PostProcessed += width * height;
}

class MetaPassCaptureTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureSupport = 2;
        for (uint32_t& usage : caps.formatUsage)
            usage = 0xFFFFFFFFu;
        device.readbackSucceeds = true;
        device.readbackByte = 0x5A;
        g_Device = &device;
        g_Draws.clear();
        g_PostProcessed = 0;
        SetMetaPassFunctions(&RecordDraw, &RecordPostProcess);
    }
    void TearDown() override
    {
        SetMetaPassFunctions(nullptr, nullptr);
        DestroyRenderBufferManager();
        RecordingDeviceTest::TearDown();
    }
};

TEST_F(MetaPassCaptureTest, DrawsTwiceReadsBackAndRestoresTheDevice)
{
    std::vector<uint8_t> pixels(8 * 4 * 4, 0);
    ImageReference image(8, 4, 8 * 4, kTexFormatRGBA32, pixels.data());
    Matrix4x4f projection;
    projection.SetOrtho(-5, 5, -5, 5, 0.1f, 100);
    device.SetProjectionMatrix(projection);
    device.SetSRGBWrite(false);

    ASSERT_TRUE(CaptureMetaPass(0, nullptr, 3, image, true));
    // Albedo: sRGB writes, a transparent clear, the unit square, then the
    // same pass in wireframe.
    ASSERT_EQ(2u, g_Draws.size());
    EXPECT_FALSE(g_Draws[0].wireframe);
    EXPECT_TRUE(g_Draws[1].wireframe);
    for (const Draw& d : g_Draws)
    {
        EXPECT_EQ(3u, d.flags);
        EXPECT_TRUE(d.srgb);
        EXPECT_FLOAT_EQ(2.0f, d.projection00); // 2 / (right - left) over 0..1
    }
    const std::vector<RecordingGfxDevice::Event> clears = device.Events("Clear");
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ((std::vector<int64_t>{7, 0, 0, 0, 0, 1000, 0}), clears.front().args);
    EXPECT_EQ((std::vector<int64_t>{0, 0, 8, 4, 0, 0}), device.Events("ReadbackImage").at(0).args);
    EXPECT_EQ(1u, device.Count("BeginFrame"));
    EXPECT_EQ(1u, device.Count("EndFrame"));
    EXPECT_EQ(32, g_PostProcessed);
    // Put back: the flag, the wireframe state, the projection; the pooled
    // texture waits for reuse.
    EXPECT_FALSE(device.GetSRGBWrite());
    EXPECT_FALSE(device.GetWireframe());
    EXPECT_FLOAT_EQ(projection.Get(0, 0), device.GetProjectionMatrix().Get(0, 0));
    EXPECT_EQ(0, GetRenderBufferManager().GetInUseTextureCount());
    EXPECT_EQ(1, GetRenderBufferManager().GetWaitingTextureCount());
}

TEST_F(MetaPassCaptureTest, EmissionInsideAFrameAndFailedReadbacks)
{
    std::vector<uint8_t> pixels(4 * 4 * 8, 0);
    ImageReference image(4, 4, 4 * 8, kTexFormatRGBAHalf, pixels.data());
    device.BeginFrame();
    device.SetSRGBWrite(true);
    device.readbackSucceeds = false;
    EXPECT_FALSE(CaptureMetaPass(1, nullptr, 0, image, false));
    ASSERT_EQ(2u, g_Draws.size());
    EXPECT_FALSE(g_Draws[0].srgb);
    EXPECT_EQ(1, g_Draws[0].mode);
    // An opaque clear; the frame it was given stays open.
    EXPECT_EQ(1000, device.Events("Clear").front().args[4]);
    EXPECT_EQ(1u, device.Count("BeginFrame"));
    EXPECT_EQ(0u, device.Count("EndFrame"));
    EXPECT_TRUE(device.GetSRGBWrite());
    EXPECT_EQ(0, g_PostProcessed);
    EXPECT_EQ(0, GetRenderBufferManager().GetInUseTextureCount());
    device.EndFrame();

    // No texture for an empty image: nothing drawn.
    g_Draws.clear();
    ImageReference empty(0, 0, 0, kTexFormatRGBA32, nullptr);
    EXPECT_FALSE(CaptureMetaPass(0, nullptr, 0, empty, true));
    EXPECT_TRUE(g_Draws.empty());
}
} // namespace
