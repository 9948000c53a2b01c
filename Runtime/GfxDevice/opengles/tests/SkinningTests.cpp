// GPU skinning through transform feedback on Mesa: pose capacities and the
// bone methods, the generated programs, captured vertices against a CPU
// reference for each method, the queue and its flush, refused requests and
// the skinned-mesh golden image.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/GfxDevice/opengles/tests/DrawHelpers.h"
#include "Runtime/GfxDevice/opengles/tests/GfxDeviceGLESFixture.h"
#include "Runtime/GfxDevice/opengles/tests/GoldenImage.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
using SkinningTest = GfxDeviceGLESTest;

// Column-major 4x4: a rotation about z by `degrees` then a translation.
std::vector<float> Bone(float degrees, float tx, float ty)
{
    const float a = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1};
}

// Source vertex: position, bone indices and weights (two bones).
struct SkinVertex
{
    float position[3];
    float indices[2];
    float weights[2];
};

struct SkinSource
{
    explicit SkinSource(GfxDeviceGLES& device, const std::vector<SkinVertex>& vertices) : device(device)
    {
        GfxBufferDesc desc;
        desc.size = vertices.size() * sizeof(SkinVertex);
        desc.target = kGfxBufferTargetVertex;
        desc.stride = sizeof(SkinVertex);
        source = device.CreateBuffer(desc);
        device.UpdateBuffer(source, vertices.data(), 0);
        desc.size = vertices.size() * 12;
        desc.stride = 12;
        destination = device.CreateBuffer(desc);
        const std::vector<float> untouched(vertices.size() * 3, -7.0f);
        device.UpdateBuffer(destination, untouched.data(), 0);
        ChannelInfoArray channels;
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
        channels.channels[5] = ChannelInfo{0, 12, kVertexFormatFloat, 2};
        channels.channels[6] = ChannelInfo{0, 20, kVertexFormatFloat, 2};
        declaration = device.GetVertexDeclaration(channels);
        stream.buffer = source;
        stream.stride = sizeof(SkinVertex);
        count = int(vertices.size());
    }
    ~SkinSource()
    {
        device.DeleteBuffer(source);
        device.DeleteBuffer(destination);
    }
    bool Skin(TransformFeedbackSkinPoseBuffer* pose, bool flush)
    {
        return SkinOnGPUGLES(device, &stream, 1, pose, destination, count, 2, declaration, kSkinPosition, flush);
    }
    // The captured positions, read back from the destination's GL store.
    std::vector<float> Captured()
    {
        DataBufferGLES* store = static_cast<BufferGLES*>(destination)->store;
        std::vector<float> out(size_t(count) * 3, -99.0f);
        if (store == nullptr)
            return out;
        const void* p = store->Map(0, out.size() * 4, GL_MAP_READ_BIT);
        if (p != nullptr)
            std::memcpy(out.data(), p, out.size() * 4);
        store->Unmap();
        return out;
    }

    GfxDeviceGLES& device;
    GfxBuffer* source = nullptr;
    GfxBuffer* destination = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexStreamSource stream;
    int count = 0;
};

// The CPU reference: the weighted sum of the bones' affine transforms,
// weights normalised by their sum as the program does.
std::vector<float> Reference(const std::vector<SkinVertex>& vertices, const std::vector<float>& bones)
{
    std::vector<float> out;
    for (const SkinVertex& v : vertices)
    {
        const float total = v.weights[0] + v.weights[1];
        float p[3] = {0, 0, 0};
        for (int k = 0; k < 2; ++k)
        {
            const float w = v.weights[k] / total;
            if (k == 1 && w <= 0.0f)
                continue;
            const float* m = &bones[size_t(v.indices[k]) * 16];
            for (int r = 0; r < 3; ++r)
                p[r] += w * (m[r] * v.position[0] + m[4 + r] * v.position[1] + m[8 + r] * v.position[2] + m[12 + r]);
        }
        out.insert(out.end(), p, p + 3);
    }
    return out;
}

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance = 1e-5f)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "float " << i;
}

std::vector<float> Concat(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> all;
    for (const std::vector<float>& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

const std::vector<SkinVertex> kTriangle = {
    {{-0.5f, -0.5f, 0}, {0, 1}, {1, 0}},
    {{0.0f, 0.5f, 0}, {0, 1}, {1, 1}},
    {{0.5f, -0.5f, 0}, {1, 0}, {3, 1}},
};

TEST(SkinningPrograms, MethodsKeysAndShaderText)
{
    GraphicsCapsGLES caps;
    caps.maxVertexUniformComponents = 1024; // (256 - 10) / 3 = 82 bones
    caps.hasUniformBuffers = 1;
    caps.maxUniformBlockSize = 16384; // 341 bones
    struct Case
    {
        uint32_t capacity;
        TFMethodKind kind;
    } cases[] = {{80, kTFMethodUniform}, {82, kTFMethodUniformBuffer}, {88, kTFMethodUniformBuffer},
                 {336, kTFMethodUniformBuffer}, {344, kTFMethodTexture}};
    for (const Case& c : cases)
        EXPECT_EQ(ChooseTFMethodKind(c.capacity, caps), c.kind) << c.capacity;
    caps.hasUniformBuffers = 0;
    EXPECT_EQ(ChooseTFMethodKind(88, caps), kTFMethodTexture);

    EXPECT_NE(SkinningProgramKey(1, 2, 0, 8), SkinningProgramKey(1, 2, 0, 136));
    EXPECT_NE(SkinningProgramKey(1, 2, 0, 8), SkinningProgramKey(1, 2, 0, 8 + (1u << 7)));

    const std::string one = BuildSkinningVertexShader(true, kSkinPosition, 1, kTFMethodUniform, 8);
    EXPECT_NE(one.find("layout(location=1) in highp float in_boneIndices;\n"), std::string::npos);
    EXPECT_NE(one.find(" mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n"), std::string::npos);
    EXPECT_NE(one.find("uniform vec4 bones[max_bone_count*3];\n"), std::string::npos);
    const std::string two =
        BuildSkinningVertexShader(true, kSkinNormal | kSkinTangent, 2, kTFMethodTexture, 16);
    EXPECT_NE(two.find("layout(location=2) in vec2 in_boneIndices;\nlayout(location=3) in vec2 in_boneWeights;\n"
                       "layout(location=4) in vec4 in_tangent;\n"),
              std::string::npos);
    EXPECT_NE(two.find("\tif(normWeights.y > 0.0)\n"), std::string::npos);
    EXPECT_NE(two.find("uniform sampler2D bones;\n"), std::string::npos);
    // Integer indices are declared as the integers the attribute carries.
    EXPECT_NE(SkinningProgramKey(1, 2, 0, 8), SkinningProgramKey(1, 2, 0, 8, kTFBoneIndexUInt));
    EXPECT_NE(SkinningProgramKey(1, 2, 0, 8, kTFBoneIndexInt), SkinningProgramKey(1, 2, 0, 8, kTFBoneIndexUInt));
    EXPECT_NE(BuildSkinningVertexShader(true, kSkinPosition, 4, kTFMethodUniform, 8, kTFBoneIndexUInt)
                  .find("layout(location=1) in uvec4 in_boneIndices;\nlayout(location=2) in vec4 in_boneWeights;\n"),
              std::string::npos);
    EXPECT_NE(BuildSkinningVertexShader(true, kSkinPosition, 1, kTFMethodUniform, 8, kTFBoneIndexInt)
                  .find("layout(location=1) in highp int in_boneIndices;\n"),
              std::string::npos);
    const std::string desktop = BuildSkinningVertexShader(false, kSkinPosition, 4, kTFMethodUniformBuffer, 8);
    EXPECT_EQ(desktop.rfind("#version 150\n\n#extension GL_ARB_explicit_attrib_location : enable\n", 0), 0u);
    EXPECT_NE(desktop.find("\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights.w;\n"),
              std::string::npos);
}

TEST_F(SkinningTest, PoseCapacitiesAndMethodsOnMesa)
{
    ASSERT_TRUE(GetGraphicsCaps().skinningCaps & 1);
    TransformFeedbackSkinPoseBuffer* pose = static_cast<TransformFeedbackSkinPoseBuffer*>(
        m_Device->CreateSkinPoseBuffer());
    ASSERT_NE(pose, nullptr);
    std::vector<float> bones;
    for (int i = 0; i < 1368; ++i)
    {
        const std::vector<float> b = Bone(0, float(i), 0);
        bones.insert(bones.end(), b.begin(), b.end());
    }
    struct Case
    {
        uint32_t bones, capacity;
        TFMethodKind kind;
    } cases[] = {{1, 8, kTFMethodUniform},   {8, 8, kTFMethodUniform},       {9, 16, kTFMethodUniform},
                 {16, 16, kTFMethodUniform}, {1368, 1368, kTFMethodTexture}, {1360, 1360, kTFMethodTexture},
                 {16, 16, kTFMethodTexture}};
    // Mesa: 16384 vertex uniform components give 1362 bones by uniforms and
    // 64 KiB blocks 1365: 1368 is beyond both. A shrinking pose keeps its
    // method.
    ASSERT_EQ(CurrentCapsGLES().maxVertexUniformComponents, 16384u);
    for (const Case& c : cases)
    {
        ASSERT_TRUE(UpdateTFSkinPoseBuffer(*pose, bones.data(), c.bones));
        EXPECT_EQ(pose->boneCapacity, c.capacity) << c.bones;
        ASSERT_NE(pose->method, nullptr);
        EXPECT_EQ(pose->method->kind, c.kind) << c.bones;
    }
    EXPECT_EQ(ChooseTFMethodKind(1360, CurrentCapsGLES()), kTFMethodUniform);
    m_Device->DeleteSkinPoseBuffer(pose);

    // Storage that cannot be had is never written through.
    struct NoStorage : TFMethod
    {
        NoStorage() : TFMethod(kTFMethodUniformBuffer) {}
        float* LockBones(uint32_t) override { return nullptr; }
        void UnlockBones() override { ++unlocks; }
        void BindBones(int32_t) override {}
        void UnbindBones() override {}
        bool SupportsBoneCount(uint32_t) const override { return true; }
        int unlocks = 0;
    };
    TransformFeedbackSkinPoseBuffer failing;
    auto* method = new NoStorage();
    failing.method = method;
    LogCapture log;
    EXPECT_FALSE(UpdateTFSkinPoseBuffer(failing, bones.data(), 4));
    EXPECT_EQ(log.Count("GPU skinning: no storage for 4 bones; the pose is not updated"), 1u);
    EXPECT_EQ(method->unlocks, 0);
}

TEST_F(SkinningTest, CapturedVerticesMatchTheCpuForEachMethod)
{
    const std::vector<float> bones = Concat({Bone(90, 0.25f, 0), Bone(-30, 0, -0.1f)});
    const std::vector<float> expected = Reference(kTriangle, bones);
    for (TFMethodKind kind : {kTFMethodUniform, kTFMethodUniformBuffer, kTFMethodTexture})
    {
        SCOPED_TRACE(kind);
        SkinSource mesh(*m_Device, kTriangle);
        TransformFeedbackSkinPoseBuffer pose;
        pose.method = NewTFMethod(kind);
        ASSERT_TRUE(UpdateTFSkinPoseBuffer(pose, bones.data(), 2));
        ASSERT_EQ(pose.method->kind, kind);
        EXPECT_TRUE(mesh.Skin(&pose, true));
        EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR)) << kind;
        // The bone texture's sampler keeps the vertex stage's default (low)
        // precision: Mesa reads it at half precision.
        ExpectNear(mesh.Captured(), expected, kind == kTFMethodTexture ? 1e-3f : 1e-5f);
    }
    // One program per method kind, all with the same flags and capacity.
    EXPECT_EQ(SkinningProgramCount(), 3u);
}

// Threaded: the main thread records the pose and the skinning with its own
// frame's data; the render thread, holding the context, skins the same.
TEST_F(SkinningTest, ThreadedClientSkinsOnTheRenderThreadAsInDirectMode)
{
    const std::vector<float> bones = Concat({Bone(90, 0.25f, 0), Bone(-30, 0, -0.1f)});
    SkinSource mesh(*m_Device, kTriangle);
    GfxDeviceClient* client = new GfxDeviceClient(true, 0, 1u << 20);
    client->AttachRealDevice(m_Device);
    client->GetWorker()->StartRenderThread();
    void* pose = client->CreateSkinPoseBuffer();
    ASSERT_NE(pose, nullptr);
    {
        std::vector<float> frameBones = bones;
        auto* job = BRUME_NEW(SkinPoseJobData, kMemTempAlloc)();
        job->matrices = frameBones.data();
        job->boneCount = 2;
        job->label = kMemTempAlloc;
        client->UpdateSkinPoseBuffer(pose, job);
        VertexStreamSource streams[1] = {mesh.stream};
        SkinOnGPUArgs args;
        args.streams = streams;
        args.streamCount = 1;
        args.vertexCount = mesh.count;
        args.bonesPerVertex = 2;
        args.declaration = mesh.declaration;
        args.channels = kSkinPosition;
        args.flush = true;
        client->SkinOnGPU(&args, pose, mesh.destination);
        client->DeleteSkinPoseBuffer(pose);
    } // the frame's bones and streams are gone before the render thread runs
    client->WaitForRenderThreadIdle();
    client->AcquireThreadOwnership();
    ExpectNear(mesh.Captured(), Reference(kTriangle, bones));
    delete client;
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
}

// Meshes store bone indices as integers: the program reads them as stored,
// whatever their width, with no float copy.
TEST_F(SkinningTest, IntegerBoneIndicesAreReadAsStored)
{
    const std::vector<float> bones = Concat({Bone(90, 0.25f, 0), Bone(-30, 0, -0.1f), Bone(15, 0.4f, 0.3f)});
    std::vector<SkinVertex> vertices = kTriangle;
    const uint32_t indices[3][2] = {{2, 1}, {0, 2}, {1, 0}};
    for (size_t v = 0; v < vertices.size(); ++v)
        for (int k = 0; k < 2; ++k)
            vertices[v].indices[k] = float(indices[v][k]);
    const std::vector<float> expected = Reference(vertices, bones);
    struct Case
    {
        VertexFormat format;
        uint32_t size;
    };
    const Case cases[] = {{kVertexFormatUInt8, 1}, {kVertexFormatUInt16, 2}, {kVertexFormatUInt32, 4},
                          {kVertexFormatSInt32, 4}};
    TransformFeedbackSkinPoseBuffer pose;
    ASSERT_TRUE(UpdateTFSkinPoseBuffer(pose, bones.data(), 3));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // position, two float weights, two indices of the case's width
        constexpr uint32_t kStride = 28;
        std::vector<uint8_t> bytes(vertices.size() * kStride, 0);
        for (size_t v = 0; v < vertices.size(); ++v)
        {
            std::memcpy(&bytes[v * kStride], vertices[v].position, 12);
            std::memcpy(&bytes[v * kStride + 12], vertices[v].weights, 8);
            for (int k = 0; k < 2; ++k)
                std::memcpy(&bytes[v * kStride + 20 + k * c.size], &indices[v][k], c.size); // little-endian
        }
        SkinSource mesh(*m_Device, kTriangle);
        GfxBufferDesc desc = mesh.source->GetDesc();
        desc.size = bytes.size();
        desc.stride = kStride;
        GfxBuffer* source = m_Device->CreateBuffer(desc);
        m_Device->UpdateBuffer(source, bytes.data(), 0);
        ChannelInfoArray channels;
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
        channels.channels[5] = ChannelInfo{0, 20, uint8_t(c.format), 2};
        channels.channels[6] = ChannelInfo{0, 12, kVertexFormatFloat, 2};
        const VertexStreamSource stream{source, kStride};
        EXPECT_TRUE(SkinOnGPUGLES(*m_Device, &stream, 1, &pose, mesh.destination, 3, 2,
                                  m_Device->GetVertexDeclaration(channels), kSkinPosition, true));
        EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
        ExpectNear(mesh.Captured(), expected);
        m_Device->DeleteBuffer(source);
    }
}

TEST_F(SkinningTest, JobsWaitForTheFlushAndBadRequestsAreRefused)
{
    const std::vector<float> bones = Concat({Bone(0, 1, 0), Bone(0, 0, 1)});
    SkinSource first(*m_Device, kTriangle);
    SkinSource second(*m_Device, kTriangle);
    TransformFeedbackSkinPoseBuffer pose;
    ASSERT_TRUE(UpdateTFSkinPoseBuffer(pose, bones.data(), 2));
    EXPECT_TRUE(first.Skin(&pose, false));
    EXPECT_EQ(QueuedSkinningJobCount(), 1u);
    EXPECT_EQ(first.Captured()[0], -7.0f); // nothing ran yet
    EXPECT_TRUE(second.Skin(&pose, true));
    EXPECT_EQ(QueuedSkinningJobCount(), 0u);
    ExpectNear(first.Captured(), Reference(kTriangle, bones));
    ExpectNear(second.Captured(), Reference(kTriangle, bones));

    LogCapture log;
    VertexStreamSource five[5];
    for (VertexStreamSource& s : five)
        s = first.stream;
    EXPECT_FALSE(SkinOnGPUGLES(*m_Device, five, 5, &pose, first.destination, 3, 2, first.declaration,
                               kSkinPosition, false));
    EXPECT_EQ(log.Count("GPU skinning: 5 vertex streams (at most 4)"), 1u);
    EXPECT_EQ(QueuedSkinningJobCount(), 0u);
    // A pose that was never updated has no method: nothing to run.
    TransformFeedbackSkinPoseBuffer empty;
    EXPECT_FALSE(first.Skin(&empty, true));
}

TEST_F(SkinningTest, SkinnedMeshMatchesItsGolden)
{
    // The triangle bent by two bones through the device's slots, then drawn.
    const std::vector<float> bones = Concat({Bone(20, -0.2f, 0), Bone(-45, 0.3f, 0.2f)});
    SkinSource mesh(*m_Device, kTriangle);
    void* pose = m_Device->CreateSkinPoseBuffer();
    auto* job = BRUME_NEW(SkinPoseJobData, kMemTempAlloc)();
    job->matrices = bones.data();
    job->boneCount = 2;
    job->label = kMemTempAlloc;
    m_Device->UpdateSkinPoseBuffer(pose, job); // frees the job data
    SkinOnGPUArgs args;
    args.streams = &mesh.stream;
    args.streamCount = 1;
    args.vertexCount = 3;
    args.bonesPerVertex = 2;
    args.declaration = mesh.declaration;
    m_Device->SkinOnGPU(&args, pose, mesh.destination);

    static const char kText[] =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in highp vec4 _glesVertex;\n"
        "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "out mediump vec4 color;\n"
        "void main() { color = vec4(0.2, 0.8, 0.4, 1.0); }\n"
        "#endif\n";
    GpuProgramHolder holder;
    GpuProgramCode code{reinterpret_cast<const uint8_t*>(kText), sizeof(kText) - 1};
    auto* program = static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(code, holder));
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    ChannelInfoArray channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
    VertexDeclaration* declaration = m_Device->GetVertexDeclaration(channels);
    ClearedTarget(16, ColorRGBAf(0, 0, 0, 1));
    UseProgramWithoutValues(*m_Device, program);
    VertexStreamSource skinned;
    skinned.buffer = mesh.destination;
    skinned.stride = 12;
    DrawBuffersRange range;
    range.vertexCount = 3;
    GfxRasterState twoSided;
    twoSided.cullMode = 0;
    m_Device->SetRasterState(m_Device->CreateRasterState(twoSided));
    m_Device->DrawBuffers(nullptr, 0, &skinned, 1, &range, 1, declaration);
    EXPECT_EQ(m_Device->Api().glGetError(), GLenum(GL_NO_ERROR));
    ExpectTargetMatchesGolden(*m_Device, 16, "skinned-mesh");
    m_Device->DestroyGpuProgram(program);
    m_Device->DeleteSkinPoseBuffer(pose);
}
} // namespace
