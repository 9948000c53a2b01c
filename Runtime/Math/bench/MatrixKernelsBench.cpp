// The skin-matrix kernel (base x a[i] x b[i]) and the strided vertex
// transform (position, normal, tangent and 8 copied bytes) against plain glm
// loops on the same data. Each iteration times ours, then glm; the counters
// give both per item and their ratio (ours / glm: below 1 is faster).
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

#include <chrono>
#include <cstring>
#include <vector>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MatrixKernels.h"

namespace
{
typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void SetRatio(benchmark::State& state, double ours, double peer, double items)
{
    state.counters["ours_ns"] = ours * 1e9 / items;
    state.counters["glm_ns"] = peer * 1e9 / items;
    state.counters["ratio_time"] = ours / peer;
}

Matrix4x4f MakeMatrix(int i)
{
    Matrix4x4f m;
    for (int k = 0; k < 16; ++k)
        m.m_Data[k] = float((i * 7 + k * 3) % 11) * 0.1f - 0.5f;
    m.m_Data[15] = 1.0f;
    return m;
}

constexpr int kBones = 256;

void BM_MultiplyMatrixArrayWithBase(benchmark::State& state)
{
    std::vector<Matrix4x4f> a(kBones), b(kBones), out(kBones);
    std::vector<glm::mat4> ga(kBones), gb(kBones), gout(kBones);
    for (int i = 0; i < kBones; ++i)
    {
        a[i] = MakeMatrix(i);
        b[i] = MakeMatrix(i + 100);
        std::memcpy(&ga[i], a[i].m_Data, 64);
        std::memcpy(&gb[i], b[i].m_Data, 64);
    }
    const Matrix4x4f base = MakeMatrix(999);
    glm::mat4 gbase;
    std::memcpy(&gbase, base.m_Data, 64);
    double ours = 0, peer = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        MultiplyMatrixArrayWithBase4x4(base, a.data(), b.data(), out.data(), kBones);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        ours += Seconds(start);
        start = Clock::now();
        for (int i = 0; i < kBones; ++i)
            gout[i] = gbase * ga[i] * gb[i];
        benchmark::DoNotOptimize(gout.data());
        benchmark::ClobberMemory();
        peer += Seconds(start);
    }
    SetRatio(state, ours, peer, double(state.iterations()) * kBones);
}
BENCHMARK(BM_MultiplyMatrixArrayWithBase);

constexpr int kVertices = 4096;

struct Vertex
{
    float position[3], normal[3], tangent[4];
    float uv[2];
};

void BM_StridedVertexTransform(benchmark::State& state)
{
    std::vector<Vertex> in(kVertices);
    for (int i = 0; i < kVertices; ++i)
        in[i] = Vertex{{float(i), 1, 2}, {0, 1, 0}, {1, 0, 0, -1}, {0.5f, float(i)}};
    std::vector<uint8_t> out(size_t(kVertices) * 48, 0), gout(size_t(kVertices) * 48, 0);
    const Matrix4x4f m = MakeMatrix(5);
    glm::mat4 gm;
    std::memcpy(&gm, m.m_Data, 64);
    double ours = 0, peer = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        TransformVerticesStrided(in.data(), in.data() + kVertices, in[0].uv, m, out.data(), sizeof(Vertex), 2, 8);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        ours += Seconds(start);
        start = Clock::now();
        uint8_t* dst = gout.data();
        const glm::mat3 gm3(gm);
        for (const Vertex& v : in)
        {
            const glm::vec3 p = glm::vec3(gm * glm::vec4(v.position[0], v.position[1], v.position[2], 1.0f));
            const glm::vec3 n = gm3 * glm::vec3(v.normal[0], v.normal[1], v.normal[2]);
            const glm::vec3 t = gm3 * glm::vec3(v.tangent[0], v.tangent[1], v.tangent[2]);
            std::memcpy(dst, &p, 12);
            std::memcpy(dst + 12, &n, 12);
            std::memcpy(dst + 24, &t, 12);
            std::memcpy(dst + 36, &v.tangent[3], 4);
            std::memcpy(dst + 40, v.uv, 8);
            dst += 48;
        }
        benchmark::DoNotOptimize(gout.data());
        benchmark::ClobberMemory();
        peer += Seconds(start);
    }
    SetRatio(state, ours, peer, double(state.iterations()) * kVertices);
}
BENCHMARK(BM_StridedVertexTransform);
} // namespace
