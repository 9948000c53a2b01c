// Drawing through the device on Mesa: programs with built-in matrices,
// vertex declarations, buffer writes, frame statistics, double-wide stereo,
// debug names, native objects and plug-in texture updates.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/GfxDevice/opengles/tests/GfxDeviceGLESFixture.h"
#include "Runtime/GfxDevice/opengles/tests/DrawHelpers.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/ColorRGBAf.h"

namespace
{
using DrawTest = GfxDeviceGLESTest;

TEST(DrawStatistics, PrimitiveCountsNeverGoNegative)
{
    struct Case
    {
        GfxPrimitiveType topology;
        uint32_t n;
        uint32_t primitives;
    } cases[] = {
        {kPrimitiveTriangles, 7, 2}, {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveTriangleStrip, 1, 0},
        {kPrimitiveTriangleStrip, 0, 0}, {kPrimitiveQuads, 5, 2}, {kPrimitiveQuads, 7, 2},
        {kPrimitiveQuads, 8, 4}, {kPrimitiveLines, 5, 2}, {kPrimitiveLineStrip, 0, 0},
        {kPrimitiveLineStrip, 1, 0}, {kPrimitiveLineStrip, 4, 3}, {kPrimitivePoints, 9, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountPrimitivesGLES(c.topology, c.n), c.primitives) << int(c.topology) << " " << c.n;
}

TEST_F(DrawTest, TriangleThroughAProgramWithBuiltinMatrices)
{
    TriangleScene scene(*m_Device);
    RenderSurfaceHandle color = Color(32, 32, 1, true);
    m_Device->SetRenderTargets(Target(color, nullptr));
    m_Device->SetViewport(RectInt{0, 0, 32, 32});
    m_Device->Clear(kClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    const GfxFrameStats before = m_Device->GetFrameStats();
    scene.Draw(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    const GfxFrameStats& after = m_Device->GetFrameStats();
    EXPECT_EQ(after.drawCalls - before.drawCalls, 1);
    EXPECT_EQ(after.triangles - before.triangles, 1);
    EXPECT_EQ(after.vertices - before.vertices, 3);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));

    const std::vector<uint8_t> pixels = ReadBack(color);
    auto at = [&](int x, int y) { return &pixels[size_t(y * 32 + x) * 4]; };
    // The world matrix halves the triangle: the centre is covered, the
    // corners of the target are not.
    const uint8_t orange[4] = {255, 128, 0, 255};
    const uint8_t black[4] = {0, 0, 0, 255};
    EXPECT_TRUE(scene.Ready());
    EXPECT_EQ(std::memcmp(at(16, 12), orange, 4), 0);
    EXPECT_EQ(std::memcmp(at(1, 1), black, 4), 0);
    EXPECT_EQ(std::memcmp(at(30, 30), black, 4), 0);

    // A null declaration draws nothing and counts nothing.
    const int calls = after.drawCalls;
    DrawBuffersRange range;
    range.vertexCount = 3;
    m_Device->DrawBuffers(nullptr, 0, nullptr, 0, &range, 1, nullptr);
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls, calls);
}

TEST_F(DrawTest, BufferWritesStayInsideTheBuffer)
{
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetVertex;
    desc.stride = 16;
    struct Case
    {
        uint32_t mode;
        uint64_t offset, size;
        bool valid;
    } cases[] = {
        {1, 0, 64, true}, {1, 16, 0, true}, {2, 0, 32, true}, {2, 32, 32, true},
        {1, 65, 0, false}, {1, 32, 33, false}, {2, ~uint64_t(0), 2, false}, {3, 0, 16, false},
    };
    for (const Case& c : cases)
    {
        desc.mode = c.mode;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Device->UpdateBuffer(buffer, nullptr, 0);
        LogCapture capture;
        void* pointer = m_Device->BeginBufferWrite(buffer, c.offset, c.size);
        EXPECT_EQ(pointer != nullptr, c.valid) << c.mode << " " << c.offset << " " << c.size;
        if (pointer != nullptr)
        {
            const uint64_t length = c.size == 0 ? 64 - c.offset : c.size;
            std::memset(pointer, 0xAB, size_t(length));
            // Claiming more than was reserved writes only the reserved range.
            m_Device->EndBufferWrite(buffer, length + 1000);
        }
        else if (c.mode != 3)
        {
            EXPECT_EQ(capture.Count("Illegal offset/size in BeginBufferWrite()"), 1u);
        }
        m_Device->DeleteBuffer(buffer);
    }
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace

namespace
{
TEST_F(DrawTest, DoubleWideStereoDrawsEachEyeInItsViewport)
{
    TriangleScene scene(*m_Device);
    RenderSurfaceHandle color = Color(32, 32, 1, true);
    m_Device->SetRenderTargets(Target(color, nullptr));
    m_Device->SetViewport(RectInt{0, 0, 32, 32});
    m_Device->SetStereoViewport(0, RectInt{0, 0, 16, 32});
    m_Device->SetStereoViewport(1, RectInt{16, 0, 16, 32});
    m_Device->SetSinglePassStereo(1);
    const uint8_t orange[4] = {255, 128, 0, 255};
    const uint8_t black[4] = {0, 0, 0, 255};
    struct Case
    {
        int eyeMask;
        int draws;
        bool left, right;
    } cases[] = {{3, 2, true, true}, {1, 1, true, false}, {2, 1, false, true}};
    for (const Case& c : cases)
    {
        m_Device->Clear(kClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        m_Device->SetStereoEyeMask(c.eyeMask);
        const int calls = m_Device->GetFrameStats().drawCalls;
        scene.Draw(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
        EXPECT_EQ(m_Device->GetFrameStats().drawCalls - calls, c.draws) << c.eyeMask;
        const std::vector<uint8_t> pixels = ReadBack(color);
        auto at = [&](int x, int y) { return &pixels[size_t(y * 32 + x) * 4]; };
        // Each eye's half-size triangle sits in the middle of its half.
        EXPECT_EQ(std::memcmp(at(8, 12), c.left ? orange : black, 4), 0) << c.eyeMask;
        EXPECT_EQ(std::memcmp(at(24, 12), c.right ? orange : black, 4), 0) << c.eyeMask;
        EXPECT_EQ(std::memcmp(at(16, 12), black, 4), 0) << c.eyeMask;
    }
    m_Device->SetStereoEyeMask(3);
    m_Device->SetSinglePassStereo(0);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
}

// Plug-in side of a texture update: answers 2 x 2 texels for event 7.
struct PluginUpload
{
    static inline int events = 0;
    static inline PluginTextureUpdate seen{};
    static inline const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    static void Callback(int eventID, void* data)
    {
        PluginTextureUpdate* update = static_cast<PluginTextureUpdate*>(data);
        events = events * 10 + eventID;
        if (eventID == 7)
        {
            seen = *update;
            update->texData = const_cast<uint8_t*>(texels);
        }
    }
};

TEST_F(DrawTest, NamesNativeObjectsAndPluginUploads)
{
    GLDispatch& api = m_Device->Api();
    auto label = [&](uint32_t kind, GLuint name) {
        char text[32] = {};
        GLsizei length = 0;
        api.GetObjectLabel(kind, name, sizeof(text), &length, text);
        return std::string(text, size_t(length));
    };
    ASSERT_TRUE(CurrentCapsGLES().hasDebugLabels);
    RenderSurfaceHandle textured = Color(2, 2, 1, true);
    RenderSurfaceHandle plain = Color(2, 2, 1, false);
    m_Device->SetRenderSurfaceName(textured, "Target");
    m_Device->SetRenderSurfaceName(plain, "Plain");
    const TextureGLES* record = GetTextureGLES(textured->textureID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(label(7, record->name), "Target");
    EXPECT_EQ(label(8, AsGLES(plain)->renderbuffer), "Plain");
    m_Device->SetTextureName(textured->textureID, "Renamed");
    EXPECT_EQ(label(7, record->name), "Renamed");

    GfxBufferDesc desc;
    desc.size = 16;
    desc.target = kGfxBufferTargetVertex;
    desc.stride = 4;
    GfxBuffer* buffer = m_Device->CreateBuffer(desc);
    const uint8_t bytes[16] = {};
    m_Device->UpdateBuffer(buffer, bytes, 0);
    m_Device->SetBufferName(buffer, "Vertices");
    const GLuint store = static_cast<BufferGLES*>(buffer)->store->name;
    EXPECT_EQ(label(0, store), "Vertices");
    EXPECT_EQ(m_Device->GetNativeBufferPointer(buffer), reinterpret_cast<void*>(uintptr_t(store)));
    EXPECT_EQ(m_Device->GetNativeBufferPointer(nullptr), nullptr);
    EXPECT_EQ(m_Device->GetNativeTexturePointer(textured->textureID), intptr_t(record->name));
    LogCapture log;
    EXPECT_EQ(m_Device->GetNativeTexturePointer(TextureID(0x100000)), 0);
    EXPECT_EQ(log.Count("Resource ID out of range in GetResource: 1048576 (max is 1048575)"), 1u);

    // The plug-in learns the texture's shape, its texels reach level 0 and
    // it hears about the end of the update.
    PluginTextureUpdate update{};
    update.textureID = textured->textureID.m_ID;
    m_Device->UpdateTextureFromCallback(&PluginUpload::Callback, &update);
    EXPECT_EQ(PluginUpload::events, 78);
    EXPECT_EQ(PluginUpload::seen.width, 2u);
    EXPECT_EQ(PluginUpload::seen.height, 2u);
    EXPECT_EQ(PluginUpload::seen.bytesPerPixel, 4u);
    EXPECT_EQ(ReadBack(textured), std::vector<uint8_t>(PluginUpload::texels, PluginUpload::texels + 16));
    m_Device->DeleteBuffer(buffer);
    EXPECT_EQ(api.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawTest, TexturesTheShellMadeAreRegisteredAndForgotten)
{
    // A 2 x 2 texture made outside the device.
    GLDispatch& api = m_Device->Api();
    const uint8_t texels[16] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
    GLuint name = 0;
    api.glGenTextures(1, &name);
    api.glBindTexture(GL_TEXTURE_2D, name);
    api.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 2, 2);
    api.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    m_Device->ResyncWithPlatformContext();

    const TextureID id = m_Device->CreateTextureID();
    m_Device->RegisterNativeTexture(id, intptr_t(name));
    const TextureGLES* record = GetTextureGLES(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, name);
    EXPECT_EQ(m_Device->GetNativeTexturePointer(id), intptr_t(name));
    // The device copies from it like from its own textures.
    TextureGLES* shape = GetTextureGLES(id);
    shape->width = shape->height = 2;
    shape->format = kFormatR8G8B8A8_UNorm;
    RenderSurfaceHandle target = Color(2, 2, 1, true);
    m_Device->CopyTexture(id, target->textureID);
    EXPECT_EQ(ReadBack(target), std::vector<uint8_t>(texels, texels + 16));

    m_Device->UnregisterNativeTexture(id);
    EXPECT_EQ(GetTextureGLES(id), nullptr);
    EXPECT_EQ(glIsTexture(name), GL_TRUE); // still the shell's
    api.glDeleteTextures(1, &name);
    m_Device->ResyncWithPlatformContext();
    EXPECT_EQ(api.glGetError(), GLenum(GL_NO_ERROR));
}

int g_Finishes = 0;
void GL_APIENTRY CountFinish()
{
    ++g_Finishes;
}

TEST_F(DrawTest, FlaggedDriversFinishOnceBeforeTheFirstUploadOfAFrame)
{
    GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    const uint8_t flagged = caps.finishBeforeTextureUpload;
    caps.finishBeforeTextureUpload = 1;
    m_Device->Api().glFinish = &CountFinish;
    g_Finishes = 0;
    const uint8_t texels[16] = {};
    const TextureID a = m_Device->CreateTextureID();
    const TextureID b = m_Device->CreateTextureID();
    m_Device->BeginFrame();
    m_Device->UploadTexture2D(a, 2, texels, sizeof(texels), 2, 2, kFormatR8G8B8A8_UNorm, 1, 0, 0);
    m_Device->UploadTexture2D(b, 2, texels, sizeof(texels), 2, 2, kFormatR8G8B8A8_UNorm, 1, 0, 0);
    EXPECT_EQ(g_Finishes, 1);
    m_Device->EndFrame();
    m_Device->BeginFrame();
    m_Device->UploadTextureSubData2D(a, texels, sizeof(texels), 0, 0, 0, 2, 2, kFormatR8G8B8A8_UNorm, 0);
    EXPECT_EQ(g_Finishes, 2);
    m_Device->EndFrame();
    m_Device->Api().glFinish = &glFinish;
    caps.finishBeforeTextureUpload = flagged;
    m_Device->DeleteTexture(a);
    m_Device->DeleteTexture(b);
}

TEST_F(DrawTest, ConstantBufferBindingsMoveToTheBuffersOfTheirNewKeys)
{
    ConstantBufferSetGLES& buffers = m_Device->State().constantBufferSet;
    const uint64_t declared = ConstantBufferSetGLES::MakeKey(64, 21);
    const uint64_t instanced = ConstantBufferSetGLES::MakeKey(4096, 21);
    const uint64_t other = ConstantBufferSetGLES::MakeKey(16, 22);
    const float zeros[16] = {};
    m_Device->UpdateConstantBuffer(21, zeros, 64);
    m_Device->UpdateConstantBuffer(22, zeros, 16);
    buffers.SetBinding(buffers.Find(declared), 3);
    buffers.SetBinding(buffers.Find(other), 4);
    const uint64_t before[2] = {declared, other};
    const uint64_t after[2] = {instanced, other}; // the second is unchanged
    m_Device->SetConstantBufferBindings(before, after, 2, 64);
    ASSERT_GE(buffers.Find(instanced), 0);
    EXPECT_EQ(buffers.Get(buffers.Find(instanced))->binding, 3);
    EXPECT_EQ(buffers.Get(buffers.Find(instanced))->size, 4096u);
    EXPECT_EQ(buffers.Get(buffers.Find(declared))->binding, -1);
    EXPECT_EQ(buffers.Get(buffers.Find(other))->binding, 4);
    EXPECT_EQ(m_Device->InstancingArraySize(), 64u);
    // Back to the declared layout.
    m_Device->SetConstantBufferBindings(after, before, 2, 0);
    EXPECT_EQ(buffers.Get(buffers.Find(declared))->binding, 3);
    EXPECT_EQ(m_Device->InstancingArraySize(), 0u);
}
} // namespace
