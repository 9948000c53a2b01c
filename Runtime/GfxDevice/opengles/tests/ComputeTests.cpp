// Compute on Mesa at ES 3.1: a dispatch writing a storage buffer, uniform
// sizes, barriers issued only after shader writes, counter slots handed over
// between buffers, random-write slots and ranges outside buffers refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Classes/RenderingAPI.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class ComputeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetShellRenderingAPI(0); // the context level with compute
        m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
        ASSERT_NE(m_Device, nullptr);
        ASSERT_GE(m_Device->GetBackendLevel(), 3);
    }
    void TearDown() override
    {
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        if (m_Program != nullptr)
            m_Device->DestroyComputeProgram(m_Program);
        delete m_Device;
        SetShellRenderingAPI(0);
    }
    GfxBuffer* Buffer(uint32_t bytes, uint32_t target = 0x4)
    {
        GfxBufferDesc desc;
        desc.size = bytes;
        desc.target = target;
        desc.stride = 4;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Device->UpdateBuffer(buffer, nullptr, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }
    // out[i] = i * 2 + add over 16 invocations.
    ComputeProgram* Program()
    {
        static const char kText[] = "#version 310 es\n"
                                    "layout(local_size_x = 16) in;\n"
                                    "layout(std430, binding = 0) buffer Out { uint values[]; };\n"
                                    "uniform uint add;\n"
                                    "void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * 2u + "
                                    "add; }\n";
        m_Program = m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kText), sizeof(kText) - 1,
                                                   "Test");
        return m_Program;
    }
    int32_t AddLocation()
    {
        return m_Device->Api().glGetUniformLocation(AsComputeProgramGLES(m_Program)->program, "add");
    }
    std::vector<uint32_t> Read(GfxBuffer* buffer, size_t count, size_t offset = 0)
    {
        std::vector<uint32_t> values(count, 0xEEEEEEEEu);
        m_Device->GetComputeBufferData(buffer, values.data(), count * 4, offset);
        return values;
    }

    GfxDeviceGLES* m_Device = nullptr;
    std::vector<GfxBuffer*> m_Buffers;
    ComputeProgram* m_Program = nullptr;
};

TEST_F(ComputeTest, DispatchWritesAStorageBufferAndUniformsKeepToTheirSize)
{
    ASSERT_NE(Program(), nullptr);
    GfxBuffer* out = Buffer(64);
    ComputeUniformGLES add;
    add.type = 2;
    add.location = AddLocation();
    LogCapture log;
    const uint32_t values[5] = {100, 7, 7, 7, 7};
    ComputeUniformGLES vec4 = add;
    vec4.columns = 4;
    // 20 bytes for a uint4: the excess is dropped; 12 bytes: nothing is set.
    m_Device->SetComputeUniformGLES(m_Program, vec4, 12, values);
    EXPECT_EQ(log.Count("ComputeShader: Trying to set uniform with 3 elements whereas 4 were expected. Could not set "
                        "uniform."),
              1u);
    m_Device->SetComputeUniformGLES(m_Program, add, 8, values);
    EXPECT_EQ(log.Count("ComputeShader: Trying to set uniform with 2 elements whereas only 1 were expected. The "
                        "excess data is being discarded."),
              1u);
    ASSERT_TRUE(m_Device->BindComputeBuffer(out, 0, -1, 0, true, true));
    m_Device->DispatchComputeProgram(m_Program, 1, 1, 1);
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 16; ++i)
        expected.push_back(i * 2 + 100);
    EXPECT_EQ(Read(out, 16), expected);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));

    // Reads past the buffer are refused and copy nothing.
    std::vector<uint32_t> untouched(4, 0xEEEEEEEEu);
    EXPECT_EQ(Read(out, 4, 60), untouched);
    EXPECT_EQ(Read(out, 17), std::vector<uint32_t>(17, 0xEEEEEEEEu));
    EXPECT_EQ(log.Count("GetComputeBufferData: 16 bytes at 60 are outside a buffer of 64 bytes"), 1u);
    EXPECT_EQ(Read(out, 1, 60), std::vector<uint32_t>{130});
}

TEST_F(ComputeTest, BarriersFollowShaderWrites)
{
    ASSERT_NE(Program(), nullptr);
    GfxBuffer* buffer = Buffer(64);
    DeviceStateGLES& state = m_Device->State();
    struct Step
    {
        bool written;
        uint32_t barriers; // issued by the dispatch
        uint32_t bits;
    } steps[] = {
        {false, 0, 0},       // never written: nothing to wait for
        {false, 0, 0},       //
        {true, 0, 0},        // the write itself needs no barrier
        {false, 1, 0x2000},  // reading what the last dispatch wrote
        {false, 0, 0x2000},  // already waited for
    };
    for (const Step& s : steps)
    {
        const uint32_t before = state.barriersIssued;
        ASSERT_TRUE(m_Device->BindComputeBuffer(buffer, 0, -1, 0, true, s.written));
        m_Device->DispatchComputeProgram(m_Program, 1, 1, 1);
        EXPECT_EQ(state.barriersIssued - before, s.barriers) << "step " << (&s - steps);
        if (s.barriers != 0)
            EXPECT_EQ(state.lastBarrierBits, s.bits);
    }
    // A CPU write after a shader write waits for the buffer-update bit.
    const uint32_t before = state.barriersIssued;
    ASSERT_TRUE(m_Device->BindComputeBuffer(buffer, 0, -1, 0, true, true));
    const uint32_t data[16] = {};
    m_Device->SetComputeBufferData(buffer, data, sizeof(data), 0);
    EXPECT_EQ(state.barriersIssued - before, 1u);
    EXPECT_EQ(state.lastBarrierBits, uint32_t(GL_BUFFER_UPDATE_BARRIER_BIT));
    EXPECT_EQ(BarrierIndexGLES(GL_SHADER_STORAGE_BARRIER_BIT), kBarrierShaderStorage);
    EXPECT_EQ(BarrierBitGLES(kBarrierCommand), uint32_t(GL_COMMAND_BARRIER_BIT));
}

TEST_F(ComputeTest, CounterSlotsAreHandedOverAndBoundedToTheCounterBuffer)
{
    GfxBuffer* first = Buffer(16, 0x14);
    GfxBuffer* second = Buffer(16, 0x14);
    GfxBuffer* counts = Buffer(16);
    m_Device->SetComputeBufferCounterValue(first, 5);
    m_Device->SetComputeBufferCounterValue(second, 9);
    ASSERT_TRUE(m_Device->BindComputeBuffer(first, kNoBufferBinding, 0, 1020, false, false));
    EXPECT_EQ(static_cast<BufferGLES*>(first)->gpu.atomicSlot, 255);
    // The second takes slot 255: the first's counter is saved before.
    m_Device->SetComputeBufferCounterValue(first, 6); // also written into the slot it owns
    ASSERT_TRUE(m_Device->BindComputeBuffer(second, kNoBufferBinding, 0, 1020, false, false));
    EXPECT_EQ(static_cast<BufferGLES*>(first)->gpu.atomicSlot, -1);
    m_Device->CopyComputeBufferCount(first, counts, 0);
    m_Device->CopyComputeBufferCount(second, counts, 4);
    EXPECT_EQ(Read(counts, 2), (std::vector<uint32_t>{6, 9}));

    LogCapture log;
    for (int32_t offset : {1024, -4, 2})
        EXPECT_FALSE(m_Device->BindComputeBuffer(first, kNoBufferBinding, 0, offset, false, false)) << offset;
    EXPECT_EQ(log.Count("Compute buffer counter offset 1024 is outside the 1024-byte counter buffer"), 1u);
    m_Device->CopyComputeBufferCount(second, counts, 13);
    EXPECT_EQ(log.Count("CopyComputeBufferCount: offset 13 is outside a buffer of 16 bytes"), 1u);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ComputeTest, RandomWriteSlots)
{
    GfxBuffer* buffer = Buffer(16);
    LogCapture log;
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTargets());
    m_Device->SetRandomWriteTargetTexture(8, m_Device->CreateTextureID());
    m_Device->SetRandomWriteTargetBuffer(-1, buffer);
    EXPECT_EQ(log.Count("Random write target index out of bounds"), 2u);
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTargets());
    m_Device->SetRandomWriteTargetTexture(3, m_Device->CreateTextureID());
    m_Device->SetRandomWriteTargetBuffer(3, buffer);
    EXPECT_EQ(m_Device->State().maxRandomWriteIndex, 3);
    EXPECT_EQ(m_Device->State().randomWriteTextures[3], TextureID());
    m_Device->ClearRandomWriteTargets();
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTargets());
    EXPECT_EQ(m_Device->State().randomWriteBuffers[3], nullptr);
}

TEST(ComputeLevels, NoComputeProgramsWithoutCompute)
{
    SetShellRenderingAPI(3); // the player's ES 3.0 level
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    ASSERT_NE(device, nullptr);
    const char text[] = "#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() {}\n";
    EXPECT_EQ(device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(text), sizeof(text) - 1, "T"), nullptr);
    delete device;
    SetShellRenderingAPI(0);
}
} // namespace
