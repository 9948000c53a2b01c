// The device's dynamic vertex buffer on Mesa: a quad chunk drawn through a
// GLSL program matches its golden image.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/tests/DrawHelpers.h"
#include "Runtime/GfxDevice/opengles/tests/GfxDeviceGLESFixture.h"
#include "Runtime/GfxDevice/opengles/tests/GoldenImage.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/ColorRGBAf.h"

namespace
{
using DynamicVBOTest = GfxDeviceGLESTest;

struct ColoredVertex
{
    float x, y;
    uint8_t rgba[4];
};
static_assert(sizeof(ColoredVertex) == 12, "packed vertex");

TEST_F(DynamicVBOTest, QuadChunkOfEightVerticesMatchesItsGolden)
{
    static const char kText[] =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in highp vec4 _glesVertex;\nin lowp vec4 _glesColor;\nout lowp vec4 tint;\n"
        "void main() { tint = _glesColor; gl_Position = _glesVertex; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "in lowp vec4 tint;\nout mediump vec4 color;\n"
        "void main() { color = tint; }\n"
        "#endif\n";
    GpuProgramHolder holder;
    GpuProgramCode code{reinterpret_cast<const uint8_t*>(kText), sizeof(kText) - 1};
    auto* program = static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(code, holder));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    VertexChannelsInfo channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat, 2};
    channels.channels[3] = ChannelInfo{0, 8, kVertexFormatUNorm8, 4};
    VertexDeclaration* declaration = m_Device->GetVertexDeclaration(channels);

    ClearedTarget(16, ColorRGBAf(0, 0, 0, 1));
    UseProgramWithoutValues(*m_Device, program);

    // Two clockwise quads without indices: the left half red with a blue
    // corner, a green square in the upper right.
    const ColoredVertex quads[8] = {
        {-1, -1, {255, 0, 0, 255}},    {-1, 1, {255, 0, 0, 255}},     {0, 1, {0, 0, 255, 255}},
        {0, -1, {255, 0, 0, 255}},     {0.25f, 0.25f, {0, 255, 0, 255}}, {0.25f, 0.75f, {0, 255, 0, 255}},
        {0.75f, 0.75f, {0, 255, 0, 255}}, {0.75f, 0.25f, {0, 255, 0, 255}},
    };
    DynamicVBO& vbo = m_Device->GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(sizeof(ColoredVertex), 8, 0, 0, kPrimitiveQuads, &chunk));
    std::memcpy(chunk.vertexData, quads, sizeof(quads));
    vbo.ReleaseChunk(chunk, 8, 0);
    const GfxFrameStats before = m_Device->GetFrameStats();
    vbo.DrawChunk(chunk, declaration, 8, 0);
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls - before.drawCalls, 1);
    EXPECT_EQ(m_Device->GetFrameStats().triangles - before.triangles, 4);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));

    ExpectTargetMatchesGolden(*m_Device, 16, "quad-chunk");
    m_Device->DestroyGpuProgram(program);
}
} // namespace
