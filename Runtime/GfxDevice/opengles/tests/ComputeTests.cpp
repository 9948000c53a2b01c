// Compute on Mesa at ES 3.1 and 3.2: dispatches, uniform sizes, barriers
// issued only after shader writes, counter slots handed over between buffers,
// resolved program resources, constant buffers, images and buffer textures,
// indirect draws; random-write slots and ranges outside buffers refused.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Classes/RenderingAPI.h"
#include "Runtime/GfxDevice/ComputeResources.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/GfxDevice/opengles/tests/DrawHelpers.h"
#include "Runtime/GfxDevice/opengles/tests/GfxDeviceGLESFixture.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class ComputeTest : public GfxDeviceGLESTest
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
        GfxDeviceGLESTest::TearDown();
    }
    GfxBuffer* Buffer(uint32_t bytes, uint32_t target = 0x4, uint32_t id = 0)
    {
        GfxBufferDesc desc;
        desc.size = bytes;
        desc.target = target;
        desc.stride = 4;
        desc.computeBufferID = id;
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
    void Resolve(ComputeProgramResources& resources, dynamic_array<ComputeConstantBufferLayout>* layouts,
                 uint32_t flags = 0)
    {
        ComputeResolveRequest request;
        request.resources = &resources;
        request.layouts = layouts;
        request.flags = flags;
        m_Device->ResolveComputeProgramResources(m_Program, &request);
    }
    std::vector<uint32_t> Read(GfxBuffer* buffer, size_t count, size_t offset = 0)
    {
        std::vector<uint32_t> values(count, 0xEEEEEEEEu);
        m_Device->GetComputeBufferData(buffer, values.data(), count * 4, offset);
        return values;
    }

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
    m_Device->SetComputeUniform(m_Program, vec4, 12, values);
    EXPECT_EQ(log.Count("ComputeShader: Trying to set uniform with 3 elements whereas 4 were expected. Could not set "
                        "uniform."),
              1u);
    m_Device->SetComputeUniform(m_Program, add, 8, values);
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

namespace
{
ComputeProgram* MakeProgram(GfxDeviceGLES& device, const char* text)
{
    return device.CreateComputeProgram(reinterpret_cast<const uint8_t*>(text), std::strlen(text), "Test");
}

template <typename Entry> const Entry* Named(const dynamic_array<Entry>& entries, const char* name)
{
    const int32_t id = ShaderPropertyName::IdFromString(name);
    for (const Entry& entry : entries)
        if (entry.name == id)
            return &entry;
    return nullptr;
}
} // namespace

TEST_F(ComputeTest, ResolvedResourcesDescribeTheProgramAndUpdatesKeepTheEntries)
{
    static const char kText[] = "#version 310 es\n"
                                "layout(local_size_x = 8, local_size_y = 4) in;\n"
                                "uniform float scale;\n"
                                "uniform mat2x3 shape;\n"
                                "layout(std140) uniform Params { vec4 tint; float gain; };\n"
                                "layout(std430, binding = 1) buffer Out { float values[]; };\n"
                                "layout(binding = 0, offset = 4) uniform atomic_uint Out_counter;\n"
                                "layout(rgba8, binding = 2) writeonly uniform highp image2D Result;\n"
                                "uniform highp sampler2D Source;\n"
                                "void main() {\n"
                                "  uint i = atomicCounterIncrement(Out_counter);\n"
                                "  values[i] = scale * tint.x * gain + shape[1].z + texelFetch(Source, ivec2(0), 0).x;\n"
                                "  imageStore(Result, ivec2(gl_GlobalInvocationID.xy), tint);\n"
                                "}\n";
    m_Program = MakeProgram(*m_Device, kText);
    ASSERT_NE(m_Program, nullptr);
    ComputeProgramResources resources;
    dynamic_array<ComputeConstantBufferLayout> layouts(kMemTempAlloc);
    Resolve(resources, &layouts);

    EXPECT_EQ(resources.threadGroupSize[0], 8u);
    EXPECT_EQ(resources.threadGroupSize[1], 4u);
    EXPECT_EQ(resources.threadGroupSize[2], 1u);
    const ComputeUniformDesc* scale = Named(resources.uniforms, "scale");
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->type, 0u);
    EXPECT_EQ(scale->columns * scale->rows * scale->arraySize, 1u);
    // The matrix is set through the setter of its own shape.
    const ComputeUniformDesc* shape = Named(resources.uniforms, "shape");
    ASSERT_NE(shape, nullptr);
    const float values[6] = {1, 2, 3, 4, 5, 6};
    m_Device->SetComputeUniform(m_Program, *shape, sizeof(values), values);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));

    const ComputeConstantBufferEntry* params = Named(resources.constantBuffers, "Params");
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->size, 32);
    ASSERT_EQ(layouts.size(), 1u);
    ASSERT_EQ(layouts[0].members.size(), 2u);
    const ComputeConstantBufferMember* gain = Named(layouts[0].members, "gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->offset, 16);
    const ComputeStorageEntry* out = Named(resources.storageBuffers, "Out");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->binding, 1);
    EXPECT_EQ(out->counterBinding, 0);
    EXPECT_EQ(out->counterOffset, 4);
    const ComputeBindingEntry* result = Named(resources.bindings, "Result");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->binding, 2);
    const ComputeTextureEntry* source = Named(resources.textures, "Source");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->dimension, 2);

    // An update keeps the lists, takes the program's bindings and drops
    // bindings the program no longer has; layouts already filled stay.
    resources.textures[0].unit = 9;
    resources.bindings.push_back(ComputeBindingEntry{ShaderPropertyName::IdFromString("Gone"), 5});
    layouts[0].members.pop_back();
    Resolve(resources, &layouts, ComputeResolveRequest::kUpdateExisting);
    EXPECT_EQ(resources.textures.size(), 1u);
    EXPECT_EQ(resources.textures[0].unit, source->unit);
    EXPECT_EQ(resources.bindings.size(), 1u);
    EXPECT_EQ(Named(resources.bindings, "Gone"), nullptr);
    EXPECT_EQ(resources.storageBuffers[0].counterBinding, -1);
    EXPECT_EQ(resources.constantBuffers.size(), 1u);
    EXPECT_EQ(layouts[0].members.size(), 1u);
}

TEST_F(ComputeTest, ConstantBuffersTexturesAndRandomWritesFeedDispatches)
{
    // First an image write, then a dispatch sampling that image, reading an
    // input buffer and a constant buffer, writing a random-write buffer.
    static const char kWrite[] = "#version 310 es\n"
                                 "layout(local_size_x = 4) in;\n"
                                 "layout(rgba8, binding = 0) writeonly uniform highp image2D Target;\n"
                                 "void main() { imageStore(Target, ivec2(gl_GlobalInvocationID.xy), "
                                 "vec4(float(gl_GlobalInvocationID.x) / 4.0, 0.5, 0.0, 1.0)); }\n";
    static const char kRead[] = "#version 310 es\n"
                                "layout(local_size_x = 4) in;\n"
                                "layout(std140) uniform Params { uint add; };\n"
                                "layout(std430, binding = 1) readonly buffer In { uint source[]; };\n"
                                "layout(std430, binding = 2) writeonly buffer Out { uint values[]; };\n"
                                "uniform highp sampler2D Source;\n"
                                "void main() { uint i = gl_GlobalInvocationID.x;\n"
                                "  values[i] = source[i] + add + uint(texelFetch(Source, ivec2(i, 0), 0).x * 4.0 + "
                                "0.5) * 100u; }\n";
    ComputeProgram* writer = MakeProgram(*m_Device, kWrite);
    m_Program = MakeProgram(*m_Device, kRead);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(m_Program, nullptr);
    ComputeProgramResources resources;
    dynamic_array<ComputeConstantBufferLayout> layouts(kMemTempAlloc);
    Resolve(resources, &layouts);
    ASSERT_EQ(resources.constantBuffers.size(), 1u);
    ASSERT_EQ(resources.textures.size(), 1u);

    RenderSurfaceHandle image = Color(4, 1, 1, true);
    const TextureID imageID = image->textureID;
    m_Device->BindImage(imageID, 0);
    m_Device->DispatchComputeProgram(writer, 1, 1, 1);

    GfxBuffer* constants[1] = {};
    const uint32_t sizes[1] = {16};
    m_Device->CreateComputeConstantBuffers(1, sizes, constants);
    ASSERT_NE(constants[0], nullptr);
    const uint32_t block[4] = {10, 0, 0, 0};
    const uint32_t offsets[1] = {0};
    const int bindings[1] = {resources.constantBuffers[0].binding};
    m_Device->UpdateComputeConstantBuffers(1, constants, 1, sizeof(block), reinterpret_cast<const uint8_t*>(block),
                                           sizes, offsets, bindings);
    LogCapture log;
    const uint32_t pastTheBlock[1] = {8};
    m_Device->UpdateComputeConstantBuffers(1, constants, 1, sizeof(block), reinterpret_cast<const uint8_t*>(block),
                                           sizes, pastTheBlock, bindings);
    EXPECT_EQ(log.Count("Compute constant buffer 0: 16 bytes at 8 are outside the 16-byte data block"), 1u);

    GfxBuffer* input = Buffer(16);
    GfxBuffer* output = Buffer(16);
    const uint32_t source[4] = {0, 1, 2, 3};
    m_Device->SetComputeBufferData(input, source, sizeof(source), 0);
    const int32_t dimensions[1] = {2};
    const int32_t units[1] = {resources.textures[0].unit};
    ComputeTextureSlots textures;
    textures.count = 1;
    textures.textures = &imageID;
    textures.dimensions = dimensions;
    textures.units = units;
    GfxBuffer* inputs[1] = {input};
    GfxBuffer* writes[1] = {output};
    const TextureID noTexture[1] = {};
    const int32_t inputBindings[1] = {1};
    const int32_t writeBindings[1] = {2};
    ComputeBufferSlots buffers;
    buffers.count = 1;
    buffers.buffers = inputs;
    buffers.bindings = inputBindings;
    buffers.randomWriteCount = 1;
    buffers.randomWriteBuffers = writes;
    buffers.randomWriteTextures = noTexture;
    buffers.randomWriteBindings = writeBindings;
    const uint32_t before = m_Device->State().barriersIssued;
    m_Device->UpdateComputeResources(&textures, &buffers, nullptr);
    m_Device->DispatchComputeProgram(m_Program, 1, 1, 1);
    // Sampling what the image write produced waited for it.
    EXPECT_EQ(m_Device->State().barriersIssued - before, 1u);
    EXPECT_NE(m_Device->State().lastBarrierBits & GL_TEXTURE_FETCH_BARRIER_BIT, 0u);
    EXPECT_EQ(Read(output, 4), (std::vector<uint32_t>{10, 111, 212, 313}));

    m_Device->DestroyComputeConstantBuffers(1, constants);
    EXPECT_EQ(constants[0], nullptr);
    m_Device->DestroyComputeProgram(writer);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ComputeTest, BufferTexturesAndSRGBImages)
{
    static const char kText[] = "#version 320 es\n"
                                "layout(local_size_x = 4) in;\n"
                                "uniform highp samplerBuffer Data;\n"
                                "layout(std430, binding = 0) writeonly buffer Out { float values[]; };\n"
                                "void main() { uint i = gl_GlobalInvocationID.x; "
                                "values[i] = texelFetch(Data, int(i)).x * 2.0; }\n";
    m_Program = MakeProgram(*m_Device, kText);
    ASSERT_NE(m_Program, nullptr);
    ComputeProgramResources resources;
    Resolve(resources, nullptr);
    const ComputeBindingEntry* data = Named(resources.bindings, "Data");
    ASSERT_NE(data, nullptr);
    ASSERT_LT(data->binding, 0); // read as a texture

    GfxBuffer* values = Buffer(16);
    GfxBuffer* out = Buffer(16);
    const float source[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    m_Device->SetComputeBufferData(values, source, sizeof(source), 0);
    ASSERT_TRUE(m_Device->BindComputeBuffer(values, data->binding, -1, 0, true, false));
    ASSERT_TRUE(m_Device->BindComputeBuffer(out, 0, -1, 0, true, true));
    m_Device->DispatchComputeProgram(m_Program, 1, 1, 1);
    std::vector<float> doubled(4);
    m_Device->GetComputeBufferData(out, doubled.data(), 16, 0);
    EXPECT_EQ(doubled, (std::vector<float>{1, 3, 5, 7}));
    EXPECT_NE(static_cast<BufferGLES*>(values)->gpu.bufferTexture, 0u);

    // sRGB textures are bound as images through a linear view, and not at
    // all without views.
    RenderSurfaceHandle srgb =
        m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 4, 4, 1, 1, 2, kFormatR8G8B8A8_SRGB, 0);
    m_Surfaces.push_back(srgb);
    const TextureGLES* record = GetTextureGLES(srgb->textureID);
    ASSERT_NE(record, nullptr);
    GLDispatch& api = m_Device->Api();
    auto imageAt = [&](GLuint unit) {
        GLint name = -1;
        api.glGetIntegeri_v(GL_IMAGE_BINDING_NAME, unit, &name);
        return name;
    };
    if (CurrentCapsGLES().hasTextureViews)
    {
        m_Device->BindImage(srgb->textureID, 3);
        ASSERT_NE(record->viewName, 0u);
        EXPECT_EQ(imageAt(3), GLint(record->viewName));
    }
    RenderSurfaceHandle other =
        m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 4, 4, 1, 1, 2, kFormatR8G8B8A8_SRGB, 0);
    m_Surfaces.push_back(other);
    GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    const uint8_t views = caps.hasTextureViews;
    caps.hasTextureViews = 0;
    m_Device->BindImage(other->textureID, 4);
    caps.hasTextureViews = views;
    EXPECT_EQ(imageAt(4), 0);
    EXPECT_EQ(api.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ComputeTest, IndirectDrawsReadTheirArgumentsFromComputeBuffers)
{
    // A full-target triangle from vertex ids alone.
    static const char kText[] = "#version 300 es\n"
                                "#ifdef VERTEX\n"
                                "void main() { gl_Position = vec4(gl_VertexID == 2 ? 3.0 : -1.0, "
                                "gl_VertexID == 1 ? 3.0 : -1.0, 0.0, 1.0); }\n"
                                "#endif\n"
                                "#ifdef FRAGMENT\n"
                                "out mediump vec4 color;\nvoid main() { color = vec4(0.0, 1.0, 0.0, 1.0); }\n"
                                "#endif\n";
    GpuProgramHolder holder;
    GpuProgramCode code{reinterpret_cast<const uint8_t*>(kText), sizeof(kText) - 1};
    GlslGpuProgramGLES* program = static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(code, holder));
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    GfxBuffer* args = Buffer(20, 0x44, 77);
    const uint32_t words[5] = {3, 1, 0, 0, 0};
    m_Device->SetComputeBufferData(args, words, sizeof(words), 0);
    GfxBufferDesc indexDesc;
    indexDesc.size = 6;
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = 2;
    GfxBuffer* indices = m_Device->CreateBuffer(indexDesc);
    const uint16_t triangle[3] = {0, 1, 2};
    m_Device->UpdateBuffer(indices, triangle, 0);
    ChannelInfoArray none;
    std::memset(&none, 0, sizeof(none));
    VertexDeclaration* declaration = m_Device->GetVertexDeclaration(none);
    const TextureID image = m_Device->CreateTextureID();
    RenderSurfaceHandle imageSurface = m_Device->CreateRenderColorSurface(image, 4, 4, 1, 1, 2, kFormatR8G8B8A8_UNorm, 0);
    m_Surfaces.push_back(imageSurface);

    const uint8_t green[4] = {0, 255, 0, 255};
    const uint8_t red[4] = {255, 0, 0, 255};
    struct Case
    {
        const char* draw;
        uint32_t id;
        uint32_t offset;
        bool drawn;
    } cases[] = {
        {"arrays", 77, 0, true},          {"elements", 77, 0, true},       {"buffers", 77, 0, true},
        {"arrays", 78, 0, false},         // unknown identifier
        {"arrays", 77, 8, false},         // arguments past the buffer
        {"elements", 77, 2, false},       // not word-aligned
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        RenderSurfaceHandle target = ClearedTarget(8, ColorRGBAf(1, 0, 0, 1));
        UseProgramWithoutValues(*m_Device, program);
        m_Device->SetRandomWriteTargetTexture(1, image);
        const std::string draw = c.draw;
        if (draw == "arrays")
            m_Device->DrawNullGeometryIndirect(kPrimitiveTriangles, c.id, c.offset);
        else if (draw == "elements")
            m_Device->DrawIndexedNullGeometryIndirect(kPrimitiveTriangles, indices, c.id, c.offset);
        else
            m_Device->DrawBuffersIndirect(nullptr, nullptr, 0, declaration, kPrimitiveTriangles, c.id, c.offset);
        EXPECT_TRUE(AllPixelsAre(ReadBack(target), c.drawn ? green : red)) << c.draw << " " << c.id << " " << c.offset;
        if (c.drawn)
        {
            // Draws bind the random-write textures as images.
            GLint bound = 0;
            m_Device->Api().glGetIntegeri_v(GL_IMAGE_BINDING_NAME, 1, &bound);
            EXPECT_EQ(bound, GLint(GetTextureGLES(image)->name)) << c.draw;
        }
        m_Device->ClearRandomWriteTargets();
    }
    EXPECT_EQ(log.Count("Indirect draw arguments at 8 are outside a buffer of 20 bytes"), 1u);
    EXPECT_EQ(log.Count("Indirect draw arguments at 2 are outside a buffer of 20 bytes"), 1u);
    EXPECT_EQ(m_Device->FindComputeBuffer(77), static_cast<BufferGLES*>(args));
    m_Device->DeleteBuffer(indices);
    m_Device->DestroyGpuProgram(program);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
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
