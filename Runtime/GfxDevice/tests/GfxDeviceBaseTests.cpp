#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxRenderPass.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
class GfxDeviceBase : public testing::Test
{
protected:
    void SetUp() override { GetGraphicsCaps().Reset(); }
    void TearDown() override { GetGraphicsCaps().Reset(); }
    RecordingGfxDevice device;
};

TEST_F(GfxDeviceBase, QuadIndexBuffers)
{
    GfxBuffer* small = device.GetQuadIndexBuffer(16384);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetSize(), 196608u);
    const uint16_t* i16 = reinterpret_cast<const uint16_t*>(RecordingGfxDevice::BufferData(small));
    const uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(std::memcmp(i16, expected, sizeof(expected)), 0);
    EXPECT_EQ(device.GetQuadIndexBuffer(10), small); // shared and kept

    GetGraphicsCaps().has32BitIndexBuffer = false;
    EXPECT_EQ(device.GetQuadIndexBuffer(16385), nullptr);
    GetGraphicsCaps().has32BitIndexBuffer = true;
    GfxBuffer* big = device.GetQuadIndexBuffer(20000);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetStride(), 4u);
    EXPECT_EQ(big->GetSize(), 20000u * 6 * 4);
    EXPECT_EQ(device.GetQuadIndexBuffer(18000), big);
    const uint32_t* i32 = reinterpret_cast<const uint32_t*>(RecordingGfxDevice::BufferData(big));
    EXPECT_EQ(i32[6 * 19999 + 5], 4u * 19999 + 3);
}

TEST_F(GfxDeviceBase, DefaultVertexBuffersGrowToPowersOfTwo)
{
    uint32_t stride = 0;
    GfxBuffer* b = device.GetDefaultVertexBuffer(1, 5, stride);
    EXPECT_EQ(stride, 28u);
    EXPECT_EQ(b->GetSize(), 8u * 28);
    const float* f = reinterpret_cast<const float*>(RecordingGfxDevice::BufferData(b));
    const float kind1[7] = {0, 0, -1, 1, 0, 0, -1};
    EXPECT_EQ(std::memcmp(f + 7 * 7, kind1, sizeof(kind1)), 0);
    EXPECT_EQ(device.GetDefaultVertexBuffer(1, 8, stride), b);
    b = device.GetDefaultVertexBuffer(0, 0, stride);
    EXPECT_EQ(stride, 16u);
    const uint32_t* w = reinterpret_cast<const uint32_t*>(RecordingGfxDevice::BufferData(b));
    EXPECT_EQ(w[0], 0x00FF0000u);
    EXPECT_EQ(w[1], 0xFF0000FFu);
}

TEST(GfxDeviceHelpers, FlipRectAndFitRect)
{
    RenderSurfaceBase surface = {};
    surface.height = 100;
    surface.backBuffer = true;
    struct Case
    {
        int y, height, expectedY, expectedHeight;
    };
    static const Case kCases[] = {{10, 20, 70, 20}, {90, 20, 0, 10}, {0, 100, 0, 100}, {-10, 20, 90, 20}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.y);
        int x = 5, y = c.y, w = 7, h = c.height;
        FlipRectInSurface(&surface, x, y, w, h);
        EXPECT_EQ(y, c.expectedY);
        EXPECT_EQ(h, c.expectedHeight);
        EXPECT_EQ(x, 5);
    }
    // neither a back buffer nor marked: unchanged
    surface.backBuffer = false;
    int x = 0, y = 10, w = 1, h = 20;
    FlipRectInSurface(&surface, x, y, w, h);
    EXPECT_EQ(y, 10);
    surface.flags = kSurfaceFlipInSurface;
    FlipRectInSurface(&surface, x, y, w, h);
    EXPECT_EQ(y, 70);
    FlipRectInSurface(nullptr, x, y, w, h);

    EXPECT_EQ(FitRectKeepAspect(0, 10, 100, 100), RectInt());
    EXPECT_EQ(FitRectKeepAspect(16, 9, 100, 100), (RectInt{0, 22, 100, 56}));
    EXPECT_EQ(FitRectKeepAspect(9, 16, 100, 100), (RectInt{22, 0, 56, 100}));
}

TEST_F(GfxDeviceBase, StereoEyeDrawDecision)
{
    struct Case
    {
        int mode, mask, eye;
        bool second, expected;
    };
    static const Case kCases[] = {
        {0, 0, 0, false, true}, {1, 1, 0, false, true}, {1, 1, 0, true, false},
        {1, 1, 1, false, false}, {1, 1, 1, true, true}, {1, 3, 1, false, true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.mask << " " << c.eye << " " << c.second);
        device.SetSinglePassStereo(c.mode);
        EXPECT_EQ(device.ShouldDrawStereoEye(c.eye, c.mask, c.second), c.expected);
    }
}

TEST_F(GfxDeviceBase, RenderTargetsRefuseWrongSurfaceKinds)
{
    LogCapture log;
    RenderSurfaceHandle color = device.CreateRenderColorSurface(TextureID(20), 64, 64, 1, 1, 2, 8, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(TextureID(21), 64, 64, 1, 1, 2, 92, 0);
    GfxRenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = depth;
    device.SetRenderTargetsChecked(setup);
    setup.color[0] = color;
    setup.depth = color;
    device.SetRenderTargetsChecked(setup);
    setup.depth = depth;
    setup.colorCount = 9; // the setup holds 8 slots
    device.SetRenderTargetsChecked(setup);
    setup.colorCount = -1;
    device.SetRenderTargetsChecked(setup);
    EXPECT_EQ(device.Count("SetRenderTargets"), 0u);
    EXPECT_EQ(log.Count("SetRenderTargets: Cannot set a depth surface as a color render target"), 1u);
    EXPECT_EQ(log.Count("SetRenderTargets: Cannot set a color surface as a depth render target"), 1u);
    setup.colorCount = 1;
    setup.cubemapFace = 3;
    device.SetRenderTargetsChecked(setup);
    EXPECT_EQ(device.Count("SetRenderTargets"), 1u);
    EXPECT_EQ(device.GetActiveCubeFace(), 3);

    // creation failure is marked; destroying a back buffer does nothing
    device.failSurfaceCreation = true;
    RenderSurfaceHandle failed = device.CreateRenderColorSurface(TextureID(22), 8, 8, 1, 1, 2, 8, 0x2000);
    EXPECT_NE(failed->flags & kSurfaceCreateFailed, 0u);
    EXPECT_EQ(failed->storeAction, kRenderBufferStoreStore); // no memoryless surfaces
    RenderSurfaceHandle back = device.GetBackBufferColorSurface();
    device.DestroyRenderSurface(back);
    EXPECT_EQ(back, device.GetBackBufferColorSurface());
    for (RenderSurfaceHandle s : {color, depth, failed})
        device.DestroyRenderSurface(s);
    EXPECT_EQ(device.Count("DestroyRenderSurfacePlatform"), 3u);
}

// A pass over color attachments of 64x64 plus a depth attachment.
struct PassFixture
{
    explicit PassFixture(GfxDevice& d) : device(d)
    {
        for (int i = 0; i < 3; ++i)
            surfaces[i] = device.CreateRenderColorSurface(TextureID(30 + i), 64, 64, 1, 1, 2, 8, 0);
        depth = device.CreateRenderDepthSurface(TextureID(40), 64, 64, 1, 1, 2, 92, 0);
    }
    ~PassFixture()
    {
        for (RenderSurfaceHandle& s : surfaces)
            device.DestroyRenderSurface(s);
        device.DestroyRenderSurface(depth);
    }
    void Attach(RenderSurfaceHandle s, uint32_t load, uint32_t store)
    {
        GfxRenderPassAttachment a;
        a.surface = s;
        a.loadAction = load;
        a.storeAction = store;
        a.clearColor[0] = 0.5f;
        desc.attachments.push_back(a);
    }
    void Sub(std::initializer_list<int32_t> colors, std::initializer_list<int32_t> inputs = {})
    {
        GfxSubPass sub;
        for (int32_t c : colors)
            sub.colors.push_back(c);
        for (int32_t i : inputs)
            sub.inputs.push_back(i);
        desc.subPasses.push_back(sub);
    }
    GfxDevice& device;
    RenderSurfaceHandle surfaces[3];
    RenderSurfaceHandle depth;
    GfxRenderPassDesc desc;
};

TEST_F(GfxDeviceBase, RenderPassActionsPerSubPass)
{
    PassFixture pass(device);
    // 0: cleared, used in sub-passes 0 and 2, store don't care
    pass.Attach(pass.surfaces[0], kRenderBufferLoadClear, kRenderBufferStoreDontCare);
    // 1: written in 0, read as input in 1, store don't care
    pass.Attach(pass.surfaces[1], kRenderBufferLoadDontCare, kRenderBufferStoreDontCare);
    pass.Sub({0, 1});
    pass.Sub({2}, {1});
    pass.Sub({0});
    pass.Attach(pass.surfaces[2], kRenderBufferLoadLoad, kRenderBufferStoreResolve);
    device.BeginRenderPassChecked(pass.desc);
    ASSERT_EQ(device.GetCurrentSubPassIndex(), 0);
    EXPECT_EQ(device.GetSubPassColorLoadAction(0, 0), kRenderBufferLoadClear);
    EXPECT_EQ(device.GetSubPassColorStoreAction(0, 0), kRenderBufferStoreStore);
    EXPECT_EQ(device.GetSubPassColorLoadAction(2, 0), kRenderBufferLoadLoad);
    EXPECT_EQ(device.GetSubPassColorStoreAction(2, 0), kRenderBufferStoreDontCare);
    EXPECT_EQ(device.GetSubPassColorStoreAction(0, 1), kRenderBufferStoreStore); // read as input later
    EXPECT_EQ(device.GetSubPassColorStoreAction(1, 0), kRenderBufferStoreStore); // resolve stores in the pass
    // sub-pass 0 set its targets with the emulation flag and cleared the color
    ASSERT_EQ(device.Count("Clear"), 1u);
    EXPECT_EQ(device.Events("Clear")[0].args[0], int64_t(kClearColor));
    EXPECT_EQ(device.GetLastRenderTargetSetup().flags, uint32_t(kFlagRenderPassEmulation));

    device.NextSubPassChecked();
    // the input attachment is published as the first frame-buffer input
    EXPECT_EQ(GetGlobalShaderTexture(device.GetFrameBufferInputName(0)), TextureID(31));
    device.NextSubPassChecked();
    LogCapture log;
    device.NextSubPassChecked();
    EXPECT_EQ(log.Count("NextSubPass: Already at the last subpass"), 1u);
    EXPECT_EQ(device.GetCurrentSubPassIndex(), 2);
    device.EndRenderPassChecked(0);
    EXPECT_EQ(device.GetCurrentSubPassIndex(), -1);
    EXPECT_EQ(log.Count("Error: Attempting to resolve a render surface that isn't antialiased."), 0u);
    EXPECT_EQ(log.Count("Error: Attempting to resolve render surface with no resolve target specified."), 1u);
    device.EndRenderPassChecked(0);
    EXPECT_EQ(log.Count("EndRenderPass: Not inside a renderpass"), 1u);
}

TEST_F(GfxDeviceBase, RenderPassRefusals)
{
    PassFixture pass(device);
    RenderSurfaceHandle half = device.CreateRenderColorSurface(TextureID(50), 32, 32, 1, 1, 2, 8, 0);
    RenderSurfaceHandle empty = device.CreateRenderColorSurface(TextureID(51), 0, 0, 1, 1, 2, 8, 0);
    struct Case
    {
        const char* message;
        std::function<void(PassFixture&)> build;
    };
    const std::vector<Case> cases = {
        {"BeginRenderPass: No attachments specified", [](PassFixture&) {}},
        {"BeginRenderPass: No subpasses specified",
         [](PassFixture& p) { p.Attach(p.surfaces[0], 0, 0); }},
        {"BeginRenderPass: Attachment resolutions must match: (64x64) vs (32x32) in attachment 1",
         [half](PassFixture& p) {
             p.Attach(p.surfaces[0], 0, 0);
             p.Attach(half, 0, 0);
             p.Sub({0});
         }},
        {"BeginRenderPass: Cannot use depth surface as color attachment",
         [](PassFixture& p) {
             p.Attach(p.depth, 0, 0);
             p.Sub({0});
         }},
        {"BeginRenderPass: Cannot use color surface as depth attachment",
         [](PassFixture& p) {
             p.Attach(p.surfaces[0], 0, 0);
             p.Sub({0});
             p.desc.depthAttachmentIndex = 0;
         }},
        // indexes outside the attachment array are refused instead of read
        {"BeginRenderPass: Color attachment index 3 out of range",
         [](PassFixture& p) {
             p.Attach(p.surfaces[0], 0, 0);
             p.Sub({3});
         }},
        {"BeginRenderPass: Input attachment index -1 out of range",
         [](PassFixture& p) {
             p.Attach(p.surfaces[0], 0, 0);
             p.Sub({0}, {-1});
         }},
        {"BeginRenderPass: Depth attachment index 4 out of range",
         [](PassFixture& p) {
             p.Attach(p.surfaces[0], 0, 0);
             p.Sub({0});
             p.desc.depthAttachmentIndex = 4;
         }},
        {"BeginRenderPass: Too many attachments in a subpass",
         [](PassFixture& p) {
             p.Attach(p.surfaces[0], 0, 0);
             p.Sub({0, 0, 0, 0, 0, 0, 0, 0, 0});
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        PassFixture p(device);
        c.build(p);
        LogCapture log;
        EXPECT_FALSE(ValidateRenderPass(p.desc));
        EXPECT_EQ(log.Count(c.message), 1u);
        device.BeginRenderPassChecked(p.desc);
        EXPECT_EQ(device.GetCurrentSubPassIndex(), -1);
    }
    // a zero-sized attachment is not compared
    PassFixture ok(device);
    ok.Attach(ok.surfaces[0], 0, 0);
    ok.Attach(empty, 0, 0);
    ok.Sub({0});
    EXPECT_TRUE(ValidateRenderPass(ok.desc));
    LogCapture log;
    device.NextSubPassChecked();
    EXPECT_EQ(log.Count("NextSubPass: Not inside a renderpass"), 1u);
    device.DestroyRenderSurface(half);
    device.DestroyRenderSurface(empty);
}

Matrix4x4f Projection(float n, float f)
{
    // z row maps -n to -w and -f to +w, w = -z
    Matrix4x4f m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -(f + n) / (f - n), -2 * f * n / (f - n), 0, 0, -1, 0);
    return m;
}

float ClipDepth(const Matrix4x4f& m, float z)
{
    const float clipZ = m.Get(2, 2) * z + m.Get(2, 3);
    const float clipW = m.Get(3, 2) * z + m.Get(3, 3);
    return clipZ / clipW;
}

TEST_F(GfxDeviceBase, ProjectionConversion)
{
    const Matrix4x4f p = Projection(1, 10);
    device.SetProjectionMatrix(p);
    EXPECT_EQ(std::memcmp(device.GetProjectionMatrix().m_Data, p.m_Data, 64), 0);
    EXPECT_NEAR(ClipDepth(device.GetDeviceProjectionMatrix(), -1), 0.0f, 1e-5f);
    EXPECT_NEAR(ClipDepth(device.GetDeviceProjectionMatrix(), -10), 1.0f, 1e-5f);
    EXPECT_EQ(device.GetChangedBits() & 2, 2u);

    GetGraphicsCaps().usesReversedZBuffer = true;
    device.SetProjectionMatrix(p);
    EXPECT_NEAR(ClipDepth(device.GetDeviceProjectionMatrix(), -1), 1.0f, 1e-5f);
    EXPECT_NEAR(ClipDepth(device.GetDeviceProjectionMatrix(), -10), 0.0f, 1e-5f);

    // native depth range: reversed depth negates the z row, invert is not applied
    Matrix4x4f native = p;
    device.CalculateDeviceProjection(native, true, true);
    EXPECT_EQ(native[2], -p[2]);
    EXPECT_EQ(native[14], -p[14]);
    EXPECT_EQ(native[5], p[5]);
    GetGraphicsCaps().usesReversedZBuffer = false;

    // inverting twice with true flips once; false flips back
    device.SetProjectionMatrix(p);
    const float y = device.GetDeviceProjectionMatrix()[5];
    device.SetInvertProjectionMatrix(true);
    device.SetInvertProjectionMatrix(true);
    EXPECT_EQ(device.GetDeviceProjectionMatrix()[5], -y);
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kShaderVecProjectionParams].x, -1.0f);
    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(device.GetDeviceProjectionMatrix()[5], y);
}

TEST_F(GfxDeviceBase, ViewResetsWorldAndStateRoundTrips)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    device.SetWorldMatrix(world);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    device.SetViewMatrix(view);
    EXPECT_EQ(std::memcmp(device.GetWorldViewMatrix().m_Data, view.m_Data, 64), 0);
    EXPECT_EQ(device.GetBuiltinParamValues().matrices[kShaderMatInvView][14], 5.0f);
    device.SetWorldMatrixAndType(world, 4);
    EXPECT_EQ(device.Events("SetBackfaceMode").back().args[0], 1);
    EXPECT_EQ(device.GetWorldViewMatrix()[14], -2.0f);

    GfxDeviceState saved;
    device.SaveState(saved);
    RecordingGfxDevice other;
    other.CopyStateFrom(device);
    EXPECT_EQ(std::memcmp(other.GetViewMatrix().m_Data, view.m_Data, 64), 0);
    EXPECT_EQ(other.GetWorldMatrix()[12], 1.0f);
}

TEST_F(GfxDeviceBase, RecentVertexDeclarationCache)
{
    ChannelInfoArray keys[5];
    std::memset(keys, 0, sizeof(keys));
    for (int i = 0; i < 5; ++i)
    {
        keys[i].channels[0].dimension = 3;
        keys[i].channels[1].offset = uint8_t(i); // differ in one offset byte
    }
    VertexDeclaration* d[5];
    for (int i = 0; i < 5; ++i)
        d[i] = device.GetRecentVertexDeclaration(keys[i], 2);
    EXPECT_NE(d[0], d[1]);
    device.ClearEvents();
    // keys 1-4 are held (4 was most recent); key 3 sits at position 1
    EXPECT_EQ(device.GetRecentVertexDeclaration(keys[3], 2), d[3]);
    EXPECT_EQ(device.Count("GetVertexDeclaration"), 0u);
    EXPECT_EQ(device.GetRecentVertexDeclaration(keys[0], 2), d[0]); // evicted: asks the device again
    EXPECT_EQ(device.Count("GetVertexDeclaration"), 1u);

    // a channel with dimension 0 marks no stream
    ChannelInfoArray info;
    std::memset(&info, 0, sizeof(info));
    info.channels[2].stream = 3;
    info.channels[0].stream = 1;
    info.channels[0].dimension = 2;
    VertexDeclaration decl(info);
    EXPECT_TRUE(decl.m_StreamUsed[1]);
    EXPECT_FALSE(decl.m_StreamUsed[3]);
    EXPECT_EQ(GetVertexFormatSize(4), 1);
    EXPECT_EQ(GetVertexFormatSize(12), 4);
    EXPECT_EQ(GetVertexFormatSize(13), 0);
}

TEST_F(GfxDeviceBase, DynamicVBOIsCreatedOnceAcrossThreads)
{
    DynamicVBO* seen[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, &seen, t] { seen[t] = &device.GetDynamicVBO(); });
    for (std::thread& t : threads)
        t.join();
    for (DynamicVBO* v : seen)
        EXPECT_EQ(v, seen[0]);
    EXPECT_EQ(device.Count("CreateDynamicVBO"), 1u);
}
} // namespace
