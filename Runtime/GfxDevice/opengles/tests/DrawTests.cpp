// Drawing through the device on Mesa: programs with built-in matrices,
// vertex declarations, buffer writes and frame statistics.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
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
