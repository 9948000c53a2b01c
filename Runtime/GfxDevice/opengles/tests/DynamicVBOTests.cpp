// The device's dynamic vertex buffer on Mesa: a quad chunk drawn through a
// GLSL program matches its golden image.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "PlatformDependent/iPhonePlayer/GLESDisplay.h"
#include "Runtime/GfxDevice/opengles/BufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/opengles/tests/DrawHelpers.h"
#include "Runtime/GfxDevice/opengles/tests/GfxDeviceGLESFixture.h"
#include "Runtime/GfxDevice/opengles/tests/GoldenImage.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/ColorRGBAf.h"

namespace
{
struct ColoredVertex
{
    float x, y;
    uint8_t rgba[4];
};
static_assert(sizeof(ColoredVertex) == 12, "packed vertex");

class DynamicVBOTest : public GfxDeviceGLESTest
{
protected:
    void TearDown() override
    {
        if (m_Program != nullptr)
            m_Device->DestroyGpuProgram(m_Program);
        GfxDeviceGLESTest::TearDown();
    }

    // Two clockwise quads without indices drawn through the device's dynamic
    // vertex buffer: the left half red with a blue corner, a green square in
    // the upper right. Returns the chunk's draw calls.
    int DrawQuadChunk()
    {
        if (m_Program == nullptr)
        {
            GpuProgramCode code{reinterpret_cast<const uint8_t*>(kVertexColorProgramText),
                            sizeof(kVertexColorProgramText) - 1};
            m_Program = static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(code, m_Holder));
        }
        if (m_Program == nullptr || !m_Program->IsSupported())
            return -1;
        ChannelInfoArray channels;
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat, 2};
        channels.channels[3] = ChannelInfo{0, 8, kVertexFormatUNorm8, 4};
        VertexDeclaration* declaration = m_Device->GetVertexDeclaration(channels);
        ClearedTarget(16, ColorRGBAf(0, 0, 0, 1));
        UseProgramWithoutValues(*m_Device, m_Program);
        const ColoredVertex quads[8] = {
            {-1, -1, {255, 0, 0, 255}},       {-1, 1, {255, 0, 0, 255}},        {0, 1, {0, 0, 255, 255}},
            {0, -1, {255, 0, 0, 255}},        {0.25f, 0.25f, {0, 255, 0, 255}}, {0.25f, 0.75f, {0, 255, 0, 255}},
            {0.75f, 0.75f, {0, 255, 0, 255}}, {0.75f, 0.25f, {0, 255, 0, 255}},
        };
        DynamicVBO& vbo = m_Device->GetDynamicVBO();
        DynamicVBOChunkHandle chunk;
        if (!vbo.GetChunk(sizeof(ColoredVertex), 8, 0, 0, kPrimitiveQuads, &chunk))
            return -1;
        std::memcpy(chunk.vertexData, quads, sizeof(quads));
        vbo.ReleaseChunk(chunk, 8, 0);
        const int calls = m_Device->GetFrameStats().drawCalls;
        vbo.DrawChunk(chunk, declaration, 8, 0);
        return m_Device->GetFrameStats().drawCalls - calls;
    }

    GpuProgramHolder m_Holder;
    GlslGpuProgramGLES* m_Program = nullptr;
};

TEST_F(DynamicVBOTest, QuadChunkOfEightVerticesMatchesItsGolden)
{
    const int triangles = m_Device->GetFrameStats().triangles;
    EXPECT_EQ(DrawQuadChunk(), 1);
    EXPECT_EQ(m_Device->GetFrameStats().triangles - triangles, 4);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
    ExpectTargetMatchesGolden(*m_Device, 16, "quad-chunk");
}

TEST_F(DynamicVBOTest, ContextLossReleasesDeviceResourcesAndTheNextFrameIsUnchanged)
{
    ASSERT_EQ(DrawQuadChunk(), 1);
    // Skinning programs and pooled stores to be released.
    ChannelInfoArray channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
    channels.channels[5] = ChannelInfo{0, 0, kVertexFormatFloat, 1};
    GfxBufferDesc desc;
    desc.size = 48;
    desc.target = kGfxBufferTargetVertex;
    desc.stride = 12;
    GfxBuffer* source = m_Device->CreateBuffer(desc);
    GfxBuffer* destination = m_Device->CreateBuffer(desc);
    const float zeros[12] = {};
    m_Device->UpdateBuffer(source, zeros, 0);
    m_Device->UpdateBuffer(destination, zeros, 0);
    TransformFeedbackSkinPoseBuffer pose;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_TRUE(UpdateTFSkinPoseBuffer(pose, identity, 1));
    VertexStreamSource stream{source, 12};
    EXPECT_TRUE(SkinOnGPUGLES(*m_Device, &stream, 1, &pose, destination, 4, 1,
                              m_Device->GetVertexDeclaration(channels), kSkinPosition, true));
    m_Device->DeleteBuffer(source);
    ASSERT_EQ(SkinningProgramCount(), 1u);
    auto pooled = [] {
        size_t held = GetBufferManager().InFlightCount();
        for (uint32_t usage = 0; usage < kDataBufferUsageCount; ++usage)
            held += GetBufferManager().FreeCount(usage);
        return held;
    };
    ASSERT_GT(pooled(), 0u);

    InjectGLESContextLossForTesting();
    EXPECT_TRUE(m_Device->HandleInvalidState());
    EXPECT_EQ(SkinningProgramCount(), 0u);
    EXPECT_EQ(pooled(), 0u);
    // Nothing after the loss reaches what was released (the sanitizers
    // watch): the dynamic buffer is made again and the frame is the same.
    m_Device->DeleteBuffer(destination);
    EXPECT_EQ(DrawQuadChunk(), 1);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
    ExpectTargetMatchesGolden(*m_Device, 16, "quad-chunk");
}
} // namespace
