// Mesh paths against the plainest peer doing the same bytes or maths, in one
// run: channel conversion of 1 M vertices against memcpy of the source
// bytes; a 1 M-vertex mesh's read with its load checks against memcpy of its
// stored bytes; its upload on Mesa against glBufferData of the same bytes
// (and memcpy of them); CPU skinning of 100 k vertices with 4 bones against
// a glm loop. Each side is warmed up before it is timed; the summary
// prints our time as a ratio of the peer's.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

#include <cstring>
#include <random>
#include <vector>

#include "Classes/RenderingAPI.h"
#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESCreate.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinDeform.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
constexpr uint32_t kConvertVertices = 1u << 20;
constexpr uint32_t kSkinVertices = 100000;
constexpr int kBones = 32;

GfxDeviceGLES* g_Device = nullptr;

std::vector<float> RandomFloats(size_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(count);
    for (float& f : v)
        f = d(rng);
    return v;
}

// One channel of 1 M vertices from float32 into `format`.
struct ConversionCase
{
    int channel;
    int dimension;
    uint8_t format;
};
const ConversionCase kCases[3] = {
    {2, 4, kVertexFormatFloat16}, // tangents to half floats
    {3, 4, kVertexFormatColor},   // colours to bytes
    {0, 3, kVertexFormatFloat},   // positions, same format
};

void BM_ConvertVertexChannels(benchmark::State& state)
{
    const ConversionCase& c = kCases[state.range(0)];
    const std::vector<float> source = RandomFloats(size_t(kConvertVertices) * c.dimension, 7);
    VertexStream srcStream, dstStream;
    ChannelInfo srcChannels[kVertexChannelCount] = {}, dstChannels[kVertexChannelCount] = {};
    srcChannels[c.channel] = ChannelInfo{0, 0, kVertexFormatFloat, uint8_t(c.dimension)};
    dstChannels[c.channel] = ChannelInfo{0, 0, c.format, uint8_t(c.dimension)};
    srcStream.channelMask = dstStream.channelMask = 1u << c.channel;
    srcStream.stride = uint8_t(GetChannelByteSize(srcChannels[c.channel]));
    dstStream.stride = uint8_t(GetChannelByteSize(dstChannels[c.channel]));
    std::vector<uint8_t> out(size_t(kConvertVertices) * dstStream.stride);
    const uint32_t mask = 1u << c.channel;
    auto run = [&] {
        ConvertVertexChannels(kConvertVertices, mask, &srcStream, srcChannels,
                              reinterpret_cast<const uint8_t*>(source.data()), &dstStream, dstChannels, out.data());
    };
    run();
    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size() * sizeof(float)));
}

void BM_MemcpyConversionSource(benchmark::State& state)
{
    const ConversionCase& c = kCases[state.range(0)];
    const std::vector<float> source = RandomFloats(size_t(kConvertVertices) * c.dimension, 7);
    std::vector<uint8_t> out(source.size() * sizeof(float));
    std::memcpy(out.data(), source.data(), out.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), source.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

// ---------------------------------------------------------------- upload on Mesa

Mesh* MakeBigMesh()
{
    Mesh* mesh = static_cast<Mesh*>(
        Object::Produce(TypeOf<Mesh>(), TypeOf<Mesh>(), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResizeVertices(kConvertVertices, 0x1 | 0x2 | 0x10);
    const std::vector<float> noise = RandomFloats(mesh->GetVertexData().GetDataSize() / 4, 3);
    std::memcpy(mesh->GetSharedDataForWrite().m_VertexData.GetDataPtr(), noise.data(), noise.size() * 4);
    mesh->MarkDynamic();
    return mesh;
}

void BM_MeshUpload(benchmark::State& state)
{
    Mesh* mesh = MakeBigMesh();
    mesh->SetChannelsDirty(0x13, false);
    mesh->UploadToDevice();
    for (auto _ : state)
    {
        mesh->SetChannelsDirty(0x13, false);
        mesh->UploadToDevice();
        g_Device->Api().glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(mesh->GetVertexData().GetDataSize()));
    Object::DestroyAndFree(mesh);
}

void BM_GLBufferData(benchmark::State& state)
{
    Mesh* mesh = MakeBigMesh();
    const size_t bytes = mesh->GetVertexData().GetDataSize();
    const uint8_t* data = mesh->GetVertexData().GetDataPtr();
    GLDispatch& api = g_Device->Api();
    GLuint name = 0;
    api.glGenBuffers(1, &name);
    api.glBindBuffer(GL_ARRAY_BUFFER, name);
    api.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_DYNAMIC_DRAW);
    for (auto _ : state)
    {
        api.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_DYNAMIC_DRAW);
        api.glFinish();
    }
    api.glDeleteBuffers(1, &name);
    g_Device->InvalidateState();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    Object::DestroyAndFree(mesh);
}

void BM_MemcpyMeshBytes(benchmark::State& state)
{
    Mesh* mesh = MakeBigMesh();
    const size_t bytes = mesh->GetVertexData().GetDataSize();
    std::vector<uint8_t> out(bytes);
    std::memcpy(out.data(), mesh->GetVertexData().GetDataPtr(), bytes);
    for (auto _ : state)
    {
        std::memcpy(out.data(), mesh->GetVertexData().GetDataPtr(), bytes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    Object::DestroyAndFree(mesh);
}

// ---------------------------------------------------------------- read and checks

// The big mesh with a triangle list over all its vertices, as stored.
const dynamic_array<uint8_t>& GetStoredBigMesh()
{
    static dynamic_array<uint8_t> bytes = [] {
        Mesh* mesh = MakeBigMesh();
        std::vector<uint32_t> indices(kConvertVertices - kConvertVertices % 3);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint32_t((i * 7919u) % kConvertVertices);
        mesh->SetIndexFormat(kIndexFormat32);
        mesh->SetIndices32(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, false, 0);
        dynamic_array<uint8_t> stored = WriteStream(*mesh);
        Object::DestroyAndFree(mesh);
        return stored;
    }();
    return bytes;
}

void BM_MeshRead(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = GetStoredBigMesh();
    Mesh* mesh = static_cast<Mesh*>(
        Object::Produce(TypeOf<Mesh>(), TypeOf<Mesh>(), 0, kMemBaseObject, kCreateObjectDefault));
    if (!ReadStream(*mesh, bytes) || mesh->GetVertexCount() != kConvertVertices)
        state.SkipWithError("the stored mesh does not read back");
    for (auto _ : state)
    {
        ReadStream(*mesh, bytes);
        benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    Object::DestroyAndFree(mesh);
}

void BM_MemcpyStoredMesh(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = GetStoredBigMesh();
    std::vector<uint8_t> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// ---------------------------------------------------------------- CPU skinning

struct SkinInput
{
    std::vector<float> vertices; // position, normal, tangent: 10 floats
    std::vector<BoneWeights4> weights;
    std::vector<Matrix4x4f> poses;
};

const SkinInput& GetSkinInput()
{
    static SkinInput input = [] {
        SkinInput in;
        in.vertices = RandomFloats(size_t(kSkinVertices) * 10, 11);
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> bone(0, kBones - 1);
        in.weights.resize(kSkinVertices);
        for (BoneWeights4& w : in.weights)
        {
            w = BoneWeights4{{0.4f, 0.3f, 0.2f, 0.1f}, {bone(rng), bone(rng), bone(rng), bone(rng)}};
        }
        in.poses.resize(kBones);
        const std::vector<float> m = RandomFloats(kBones * 16, 13);
        for (int b = 0; b < kBones; ++b)
        {
            in.poses[b] = Matrix4x4f::identity;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    in.poses[b].Get(r, c) = (r == c ? 1.0f : 0.0f) + 0.2f * m[b * 16 + r * 4 + c];
        }
        return in;
    }();
    return input;
}

void BM_SkinScalar(benchmark::State& state)
{
    const SkinInput& in = GetSkinInput();
    std::vector<float> out(in.vertices.size());
    auto run = [&] {
        SkinVerticesScalar(reinterpret_cast<const uint8_t*>(in.vertices.data()), reinterpret_cast<uint8_t*>(out.data()),
                           kSkinVertices, 40, true, true, 4, in.weights.data(), in.poses.data());
    };
    run();
    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSkinVertices);
}

void BM_SkinGlmLoop(benchmark::State& state)
{
    const SkinInput& in = GetSkinInput();
    std::vector<glm::mat4> poses(kBones);
    for (int b = 0; b < kBones; ++b)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                poses[b][c][r] = in.poses[b].Get(r, c);
    std::vector<float> out(in.vertices.size());
    auto run = [&] {
        for (uint32_t v = 0; v < kSkinVertices; ++v)
        {
            const BoneWeights4& w = in.weights[v];
            const glm::mat4 m = poses[w.boneIndex[0]] * w.weight[0] + poses[w.boneIndex[1]] * w.weight[1] +
                                poses[w.boneIndex[2]] * w.weight[2] + poses[w.boneIndex[3]] * w.weight[3];
            const float* s = &in.vertices[size_t(v) * 10];
            float* d = &out[size_t(v) * 10];
            const glm::vec4 p = m * glm::vec4(s[0], s[1], s[2], 1.0f);
            const glm::vec4 n = m * glm::vec4(s[3], s[4], s[5], 0.0f);
            const glm::vec4 t = m * glm::vec4(s[6], s[7], s[8], 0.0f);
            d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = n.x, d[4] = n.y, d[5] = n.z;
            d[6] = t.x, d[7] = t.y, d[8] = t.z, d[9] = s[9];
        }
    };
    run();
    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSkinVertices);
}

BENCHMARK(BM_ConvertVertexChannels)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyConversionSource)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyStoredMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GLBufferData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyMeshBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinScalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinGlmLoop)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    SetShellRenderingAPI(3);
    g_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    if (g_Device == nullptr)
        return 1;
    GfxDevice* previous = GetGfxDevicePointer();
    SetGfxDevice(g_Device);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("mesh paths / plain peer", {
        {"BM_ConvertVertexChannels", "BM_MemcpyConversionSource"},
        {"BM_MeshRead", "BM_MemcpyStoredMesh"},
        {"BM_MeshUpload", "BM_GLBufferData"},
        {"BM_MeshUpload", "BM_MemcpyMeshBytes"},
        {"BM_SkinScalar", "BM_SkinGlmLoop"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    SetGfxDevice(previous);
    delete g_Device;
    SetShellRenderingAPI(0);
    CleanupEngine();
    RuntimeInitCallbacks::RunCleanup();
    return 0;
}
