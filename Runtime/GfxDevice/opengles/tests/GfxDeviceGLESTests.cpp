#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/RenderingAPI.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NativeResourceMap.h"
#include "Runtime/GfxDevice/opengles/GLContextTable.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/tests/GfxDeviceGLESFixture.h"
#include "Runtime/GfxDevice/opengles/GLTranslation.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTextureGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "PlatformDependent/iPhonePlayer/GLESDisplay.h"
#include "platform/opengles/EAGLContext.h"

namespace
{

TEST_F(GfxDeviceGLESTest, StartsAtTheLevelTheShellAskedFor)
{
    EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(m_Device->GetBackendLevel(), int(kGLContextLevelES30));
    EXPECT_EQ(GetGraphicsCaps().gles.glesLevel, int(kGLContextLevelES30));
    // The main context is registered under handle 1 and is both current and main.
    GLContextTable& contexts = *m_Device->Contexts();
    EXPECT_EQ(contexts.Current(), contexts.Main());
    EXPECT_EQ(contexts.Current()->handle, GLContextTable::kMainContext);
    EXPECT_TRUE(m_Device->Api().cacheValid);
}

// One frame: a target with depth cleared whole, then a second one cleared
// inside a scissor rectangle.
void RecordClearFrame(GfxDevice& device, const GfxRenderTargetSetup& first, const GfxRenderTargetSetup& second)
{
    device.BeginFrame();
    device.SetRenderTargetsChecked(first);
    device.SetViewport(RectInt{0, 0, 64, 64});
    device.Clear(kClearAll, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    device.SetRenderTargetsChecked(second);
    device.Clear(kClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    device.SetScissorRect(RectInt{2, 2, 8, 8});
    device.Clear(kClearColor, ColorRGBAf(1, 1, 0, 1), 1.0f, 0);
    device.DisableScissor();
    device.EndFrame();
}

TEST_F(GfxDeviceGLESTest, FrameReplayedOnTheRenderThreadReadsBackAsInDirectMode)
{
    RenderSurfaceHandle directColor = Color(64, 64, 1, true);
    RenderSurfaceHandle directOther = Color(16, 16, 1, true);
    RenderSurfaceHandle depth = Depth(64, 64, 1);
    RecordClearFrame(*m_Device, Target(directColor, depth), Target(directOther, nullptr));
    const std::vector<uint8_t> expectedColor = ReadBack(directColor);
    const std::vector<uint8_t> expectedOther = ReadBack(directOther);
    const uint8_t golden[4] = {51, 102, 153, 255};
    ASSERT_TRUE(AllPixelsAre(expectedColor, golden));
    // Blue outside the scissor rectangle, yellow inside.
    EXPECT_EQ(255, expectedOther[2]);
    EXPECT_EQ(255, expectedOther[(3 * 16 + 3) * 4]);
    EXPECT_EQ(0, expectedOther[(3 * 16 + 3) * 4 + 2]);

    // The render thread takes the context; the main thread only records,
    // into surfaces the client hands out before the real ones exist. The
    // depth surface is one the device made directly.
    GfxDeviceClient* client = new GfxDeviceClient(true, 0, 1u << 20);
    client->AttachRealDevice(m_Device);
    client->GetWorker()->StartRenderThread();
    EXPECT_EQ(nullptr, GetCurrentGLESContext());
    RenderSurfaceHandle threadedColor = client->CreateRenderColorSurface(client->CreateTextureID(), 64, 64, 1, 1, 2,
                                                                         kFormatR8G8B8A8_UNorm, 0);
    RenderSurfaceHandle threadedOther = client->CreateRenderColorSurface(client->CreateTextureID(), 16, 16, 1, 1, 2,
                                                                         kFormatR8G8B8A8_UNorm, 0);
    RecordClearFrame(*client, Target(threadedColor, depth), Target(threadedOther, nullptr));
    client->WaitForRenderThreadIdle();
    // Taken back for the read and kept for the rest of the test.
    client->AcquireThreadOwnership();
    EXPECT_NE(nullptr, GetCurrentGLESContext());
    EXPECT_EQ(0u, threadedColor->flags & kSurfaceCreateFailed);
    EXPECT_EQ(expectedColor, ReadBack(client->RealSurfaceNow(threadedColor)));
    EXPECT_EQ(expectedOther, ReadBack(client->RealSurfaceNow(threadedOther)));
    client->DestroyRenderSurface(threadedColor);
    client->DestroyRenderSurface(threadedOther);
    delete client;
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GfxDeviceGLESTest, RenderTargetClearedThroughTheDeviceReadsBackExactly)
{
    RenderSurfaceHandle color = Color(256, 256, 1, true);
    RenderSurfaceHandle depth = Depth(256, 256, 1);
    ASSERT_EQ(color->flags & kSurfaceCreateFailed, 0u);
    m_Device->SetRenderTargets(Target(color, depth));
    m_Device->Clear(kClearAll, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    const uint8_t golden[4] = {51, 102, 153, 255};
    const std::vector<uint8_t> pixels = ReadBack(color);
    EXPECT_TRUE(AllPixelsAre(pixels, golden)) << int(pixels[0]) << "," << int(pixels[1]) << "," << int(pixels[2])
                                              << "," << int(pixels[3]);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));

    // A second target and back: one framebuffer per distinct attachment set.
    RenderSurfaceHandle other = Color(16, 16, 1, true);
    const size_t cached = m_Device->Framebuffers().CachedCount();
    m_Device->SetRenderTargets(Target(other, nullptr));
    m_Device->Clear(kClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    m_Device->SetRenderTargets(Target(color, depth));
    EXPECT_EQ(m_Device->Framebuffers().CachedCount(), cached + 1);
    const uint8_t red[4] = {255, 0, 0, 255};
    EXPECT_TRUE(AllPixelsAre(ReadBack(other), red));
    EXPECT_TRUE(AllPixelsAre(ReadBack(color), golden));
}

TEST_F(GfxDeviceGLESTest, SettingTheSameTargetTwiceDoesNothing)
{
    RenderSurfaceHandle color = Color(8, 8, 1, true);
    m_Device->SetRenderTargets(Target(color, nullptr));
    const int changes = m_Device->RenderTargetChanges();
    m_Device->SetRenderTargets(Target(color, nullptr));
    EXPECT_EQ(m_Device->RenderTargetChanges(), changes);
    GfxRenderTargetSetup forced = Target(color, nullptr);
    forced.flags = kFlagForceSetRT;
    m_Device->SetRenderTargets(forced);
    EXPECT_EQ(m_Device->RenderTargetChanges(), changes + 1);
    EXPECT_FALSE(m_Device->Framebuffers().LoadPending());
}

TEST_F(GfxDeviceGLESTest, MultisampledTargetResolvesByFramebufferBlit)
{
    RenderSurfaceHandle multisampled = Color(32, 32, 4, false);
    RenderSurfaceHandle resolved = Color(32, 32, 1, true);
    EXPECT_EQ(multisampled->samples, 4);
    EXPECT_NE(AsGLES(multisampled)->renderbuffer, 0u);
    m_Device->SetRenderTargets(Target(multisampled, nullptr));
    m_Device->Clear(kClearColor, ColorRGBAf(0.0f, 1.0f, 0.2f, 1.0f), 1.0f, 0);
    m_Device->ResolveColorSurface(multisampled, resolved);
    const uint8_t green[4] = {0, 255, 51, 255};
    EXPECT_TRUE(AllPixelsAre(ReadBack(resolved), green));
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GfxDeviceGLESTest, DestroyingTheActiveTargetFallsBackToTheBackBuffer)
{
    RenderSurfaceHandle color = Color(8, 8, 1, true);
    const TextureID id = color->textureID;
    m_Device->SetRenderTargets(Target(color, nullptr));
    m_Device->Clear(kClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    const size_t cached = m_Device->Framebuffers().CachedCount();
    LogCapture capture;
    m_Device->DestroyRenderSurface(m_Surfaces.back());
    m_Surfaces.pop_back();
    EXPECT_EQ(capture.Count("RenderTexture warning: Destroying active render texture. Switching to main context."), 1u);
    EXPECT_EQ(m_Device->Framebuffers().CachedCount(), cached - 1);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), m_Device->GetBackBufferColorSurface());
    EXPECT_EQ(GetTextureGLES(id), nullptr);
}

TEST_F(GfxDeviceGLESTest, RenderStatesAreInterned)
{
    GfxBlendState blend;
    blend.srcBlend = 5;
    blend.dstBlend = 10;
    DeviceBlendState* a = m_Device->CreateBlendState(blend);
    EXPECT_EQ(m_Device->CreateBlendState(blend), a);
    blend.dstBlend = 1;
    EXPECT_NE(m_Device->CreateBlendState(blend), a);

    GfxRasterState raster;
    raster.depthBias = 2;
    EXPECT_EQ(m_Device->CreateRasterState(raster), m_Device->CreateRasterState(raster));

    // Depth comparison 0 keeps the test on with ALWAYS.
    GfxDepthState depth;
    depth.depthFunc = 0;
    depth.depthWrite = true;
    m_Device->SetDepthState(m_Device->CreateDepthState(depth));
    GLDispatch& api = m_Device->Api();
    EXPECT_EQ(api.GetInteger(GL_DEPTH_FUNC), GL_ALWAYS);
    EXPECT_EQ(api.glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(api.GetInteger(GL_DEPTH_WRITEMASK), GL_TRUE);

    // A blend state writing no colour applies the no-colour state.
    GfxBlendState noWrites;
    noWrites.renderTargetWriteMask = 0;
    m_Device->SetBlendState(m_Device->CreateBlendState(noWrites));
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0] | mask[1] | mask[2] | mask[3], GL_FALSE);

    // A global depth bias applies an adjusted state once.
    m_Device->SetGlobalDepthBias(1.0f, 2.0f);
    m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState()));
    GLfloat units = 0, factor = 0;
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    EXPECT_EQ(units, 1.0f);
    EXPECT_EQ(factor, 2.0f);
    EXPECT_EQ(api.glIsEnabled(GL_POLYGON_OFFSET_FILL), GL_TRUE);
}

TEST_F(GfxDeviceGLESTest, TextureStorageSkipsMipsBelowTheBlockSize)
{
    GLDispatch& api = m_Device->Api();
    struct Row
    {
        uint32_t format;
        int levels;
    };
    static const Row kRows[] = {
        {120, 9},  // ETC2 RGB: 4x4 blocks are the smallest size
        {129, 11}, // ASTC 4x4 keeps them all
        {8, 11},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.format);
        GLuint name = api.GenTexture();
        EXPECT_EQ(api.TextureStorage(name, GL_TEXTURE_2D, row.format, 11, 1, 1024, 1024, 1), row.levels);
        api.DeleteTexture(name);
        EXPECT_EQ(name, kGLNoName);
    }
    EXPECT_EQ(api.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GfxDeviceGLESTest, VertexChannelsBecomeConsecutiveAttributes)
{
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetVertex;
    GfxBuffer* buffer = m_Device->CreateBuffer(desc);
    std::vector<uint8_t> bytes(64, 1);
    m_Device->UpdateBuffer(buffer, bytes.data(), 0);
    ChannelInfoArray channels = {};
    channels.channels[0] = {0, 0, kVertexFormatFloat, 3};
    channels.channels[3] = {0, 12, kVertexFormatColor, 4};
    const VertexStreamSource streams[1] = {{buffer, 16}};
    GLDispatch& api = m_Device->Api();
    api.SetVertexAttrib(5, 0, 0, 4, 16, 0); // an array left enabled by an earlier draw
    BindVertexAttributes(0x9, channels, streams, 1, 2, 0);
    // Channel 3 is attribute 1, at the base vertex's offset; attribute 5 is
    // disabled again.
    EXPECT_EQ(api.enabledAttributeMask, 0x3u);
    EXPECT_EQ(api.vertexAttributes[1].offset, 12u + 2u * 16u);
    EXPECT_EQ(api.vertexAttributes[1].components, 4);

    // Past the device's limit the attribute is reported and skipped.
    GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    const uint32_t maximum = caps.maxVertexAttribs;
    caps.maxVertexAttribs = 1;
    const LogPrintHook previous = GetLogPrintHook();
    static std::vector<std::string> s_Lines;
    s_Lines.clear();
    SetLogPrintHook([](LogType, const char* format, va_list arguments) {
        char line[256];
        vsnprintf(line, sizeof(line), format, arguments);
        s_Lines.push_back(line);
        return false;
    });
    BindVertexAttributes(0x9, channels, streams, 1, 0, 0);
    SetLogPrintHook(previous);
    caps.maxVertexAttribs = maximum;
    ASSERT_EQ(s_Lines.size(), 1u);
    EXPECT_EQ(s_Lines[0], "OpenGL warning: Trying to bind too many vertex attributes (got 1 max is 1).\n");
    m_Device->DeleteBuffer(buffer);
}

void GL_APIENTRY SkipLink(GLuint) {}

TEST_F(GfxDeviceGLESTest, BlitHelperCopiesATextureAndReportsAFailedLink)
{
    GLBlitHelper& helper = m_Device->BlitHelper();
    ASSERT_TRUE(helper.Init(0, false));
    const GLuint program = helper.program;
    EXPECT_TRUE(helper.Init(1, true)); // a second Init keeps the first program
    EXPECT_EQ(helper.program, program);

    RenderSurfaceHandle source = Color(8, 8, 1, true);
    RenderSurfaceHandle destination = Color(16, 16, 1, true);
    m_Device->SetRenderTargets(Target(source, nullptr));
    m_Device->Clear(kClearColor, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    m_Device->SetRenderTargets(Target(destination, nullptr));
    m_Device->Clear(kClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    helper.BlitFull(*m_Device, source->textureID);
    const uint8_t golden[4] = {51, 102, 153, 255};
    EXPECT_TRUE(AllPixelsAre(ReadBack(destination), golden));

    // A rectangle: the region of the source and the destination viewport,
    // with the viewport put back afterwards.
    const RectInt viewport = m_Device->GetViewport();
    helper.BlitRect(*m_Device, 1024, 512, source->textureID, {0, 0, 512, 256}, {0, 0, 8, 8});
    GLfloat uv[4] = {};
    glGetUniformfv(helper.program, helper.uvOffsetAndScaleLocation, uv);
    EXPECT_EQ(uv[2], 0.5f);
    EXPECT_EQ(uv[3], 0.5f);
    EXPECT_TRUE(m_Device->GetViewport() == viewport);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
    helper.Release();
    EXPECT_EQ(helper.program, 0u);

    // A program that never linked: Init answers false and keeps nothing.
    m_Device->Api().glLinkProgram = &SkipLink;
    LogCapture capture;
    EXPECT_FALSE(helper.Init(0, false));
    EXPECT_EQ(capture.Count("-------- GLSL link failed, no info log provided."), 1u);
    EXPECT_EQ(helper.program, 0u);
    EXPECT_EQ(helper.vertexBuffer, 0u);
    m_Device->Api().glLinkProgram = &glLinkProgram;
}

TEST_F(GfxDeviceGLESTest, TextureUploadCopyAndSwizzle)
{
    GLDispatch& api = m_Device->Api();
    RenderSurfaceHandle source = Color(2, 2, 1, true);
    RenderSurfaceHandle copy = Color(2, 2, 1, true);
    RenderSurfaceHandle swizzled = Color(2, 2, 1, true);
    const TextureGLES* sourceTexture = GetTextureGLES(source->textureID);
    const TextureGLES* copyTexture = GetTextureGLES(copy->textureID);
    ASSERT_TRUE(sourceTexture != nullptr && copyTexture != nullptr);
    const uint8_t texels[16] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    api.UploadTexture(sourceTexture->name, GL_TEXTURE_2D, 0, kFormatR8G8B8A8_UNorm, 0, 2, 2, 1, 16, texels);
    std::vector<uint8_t> pixels = ReadBack(source);
    EXPECT_EQ(std::vector<uint8_t>(texels, texels + 16), pixels);

    ASSERT_NE(GetGraphicsCaps().copyTextureSupport, 0); // this driver copies images
    api.CopyTextureImage({sourceTexture->name, GL_TEXTURE_2D, 0, 0, 0, 0, 0},
                         {copyTexture->name, GL_TEXTURE_2D, 0, 0, 0, 0, 0}, 1, 1, 2, 2, 1);
    EXPECT_EQ(ReadBack(copy), pixels);

    // Red and blue swapped when sampled.
    api.BindTexture(0, sourceTexture->name, GL_TEXTURE_2D);
    api.SetTextureSwizzle(GL_TEXTURE_2D, 2, 1, 0, 3);
    ASSERT_TRUE(m_Device->BlitHelper().Init(1, false));
    m_Device->SetRenderTargets(Target(swizzled, nullptr));
    m_Device->BlitHelper().BlitFull(*m_Device, source->textureID);
    const std::vector<uint8_t> swapped = ReadBack(swizzled);
    ASSERT_EQ(swapped.size(), 16u);
    EXPECT_EQ(swapped[0], 30);
    EXPECT_EQ(swapped[2], 10);
    EXPECT_EQ(swapped[3], 40);
    EXPECT_EQ(api.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GfxDeviceGLESTest, ShellObjectsWrappedAsSurfaces)
{
    GLDispatch& api = m_Device->Api();
    const GLuint renderbuffer = api.CreateRenderbuffer(1, GL_RGBA8, 4, 4);
    RenderSurfaceGLES* wrapped = WrapGLObjectAsRenderSurfaceByGLFormatGLES(nullptr, false, 2, TextureID(), renderbuffer,
                                                                          GL_RGBA8, 0, {4, 4, {}, 0});
    m_Surfaces.push_back(wrapped);
    EXPECT_EQ(wrapped->format, uint32_t(kFormatR8G8B8A8_UNorm));
    m_Device->SetRenderTargets(Target(wrapped, nullptr));
    m_Device->Clear(kClearColor, ColorRGBAf(1, 1, 0, 1), 1.0f, 0);
    const uint8_t yellow[4] = {255, 255, 0, 255};
    EXPECT_TRUE(AllPixelsAre(ReadBack(wrapped), yellow));

    // A texture made by the shell gets an identifier and a record.
    GLuint texture = api.GenTexture();
    const TextureID id = RegisterExternalTextureGLES(nullptr, texture);
    ASSERT_TRUE(id.IsValid());
    const TextureGLES* record = GetTextureGLES(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, texture);
    EXPECT_EQ(record->format, 8u);
    EXPECT_EQ(record->width, 1u);
    EXPECT_FALSE(RegisterExternalTextureGLES(nullptr, 0).IsValid());
    m_Device->DeleteTexture(id);
    EXPECT_EQ(GetTextureGLES(id), nullptr);
}

TEST_F(GfxDeviceGLESTest, FramebuffersAreKeptPerContext)
{
    EAGLContext* second = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3, GetSharedGLESContext());
    ASSERT_NE(second, nullptr);
    RenderSurfaceHandle color = Color(4, 4, 1, true);
    m_Device->SetRenderTargets(Target(color, nullptr));
    m_Device->Clear(kClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    FramebufferManagerGLES& mainFramebuffers = m_Device->Framebuffers();

    // The same target on the second context gets a framebuffer of its own.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(second));
    m_Device->SetCurrentContext(second);
    FramebufferManagerGLES& secondFramebuffers = m_Device->Framebuffers();
    EXPECT_NE(&secondFramebuffers, &mainFramebuffers);
    m_Device->SetRenderTargets(Target(color, nullptr));
    m_Device->Clear(kClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    const GLContextObject framebuffer = secondFramebuffers.GetFramebuffer(Target(color, nullptr));
    EXPECT_EQ(framebuffer.context, second);
    const uint8_t green[4] = {0, 255, 0, 255};
    EXPECT_TRUE(AllPixelsAre(ReadBack(color), green)); // the texture is shared
    const size_t secondCached = secondFramebuffers.CachedCount();

    // Destroyed on the main context: the second context forgets the
    // framebuffer when it is current again.
    ASSERT_TRUE(MakeMainDisplayContextCurrent());
    m_Device->SetCurrentContext(GLContextTable::kMainContext);
    m_Device->SetRenderTargets(mainFramebuffers.DefaultSetup());
    m_Device->DestroyRenderSurface(m_Surfaces.back());
    m_Surfaces.pop_back();
    ASSERT_TRUE(EAGLContext::SetCurrentContext(second));
    m_Device->SetCurrentContext(second);
    EXPECT_EQ(secondFramebuffers.CachedCount(), secondCached - 1);
    ASSERT_TRUE(MakeMainDisplayContextCurrent());
    m_Device->SetCurrentContext(GLContextTable::kMainContext);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
    EAGLContext::Destroy(second);
}

void GL_APIENTRY TileOf64(GLenum, GLenum, GLenum, GLsizei, GLint* value)
{
    *value = 64;
}

TEST_F(GfxDeviceGLESTest, SparseTextureSizesMustBeWholeTiles)
{
    m_Device->Api().glGetInternalformativ = &TileOf64;
    const TextureID id = m_Device->CreateTextureID();
    LogCapture capture;
    const SparseTileSizeGLES tile = CreateSparseTextureGLES(id, 100, 100, kFormatR8G8B8A8_UNorm, 1);
    EXPECT_EQ(tile.width, 1);
    EXPECT_EQ(tile.height, 1);
    EXPECT_EQ(capture.Count("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is "
                            "64x64; trying to create texture of size 100x100"),
              1u);
    EXPECT_FALSE(DestroySparseTextureGLES(id)); // nothing was registered
    m_Device->DeleteTexture(id);
    m_Device->Api().glGetInternalformativ = &glGetInternalformativ;
}

TEST(GfxDeviceGLESCreation, FailsWithoutAPlatformContext)
{
    SetShellRenderingAPI(3);
    EAGLContext::SetUnavailableForTesting(true);
    EAGLContext::SetCurrentContext(nullptr);
    EXPECT_EQ(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x), nullptr);
    EAGLContext::SetUnavailableForTesting(false);
    SetShellRenderingAPI(0);
}

TEST(GfxDeviceGLESCreation, RendererCodesMapToContextLevels)
{
    EXPECT_EQ(ContextLevelForRenderer(kGfxRendererOpenGLES20, 3), uint32_t(kGLContextLevelES20));
    EXPECT_EQ(ContextLevelForRenderer(kGfxRendererOpenGLES3x, 3), uint32_t(kGLContextLevelES30));
    EXPECT_EQ(ContextLevelForRenderer(kGfxRendererOpenGLES3x, 0), uint32_t(kGLContextLevelES31AEP));
    EXPECT_EQ(ContextLevelForRenderer(kGfxRendererOpenGLCore, 3), uint32_t(kGLContextLevelGL45));
    EXPECT_EQ(ContextLevelForRenderer(kGfxRendererMetal, 3), uint32_t(kGLContextLevelNone));
}

TEST(GfxDeviceGLESCreation, InitializeGfxDeviceMakesTheOpenGLESDevice)
{
    SetShellRenderingAPI(3);
    GfxDevice* device = InitializeGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_TRUE(IsGfxDevicePresent());
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevicePresent());
    SetShellRenderingAPI(0);
}
} // namespace
