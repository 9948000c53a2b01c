// 4x4 products and inverses, quaternion products and vector rotation, each
// against the same operation in glm on the same data; the summary at the end
// prints each as a ratio of glm's time.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Random.h"

namespace
{
constexpr int kCount = 1024; // small enough to stay in cache

struct Data
{
    std::vector<Matrix4x4f> matrices, matrixOut;
    std::vector<glm::mat4> glmMatrices, glmMatrixOut;
    std::vector<Quaternionf> quats, quatOut;
    std::vector<glm::quat> glmQuats, glmQuatOut;
    std::vector<Vector3f> vectors, vectorOut;
    std::vector<glm::vec3> glmVectors, glmVectorOut;

    Data()
    {
        Rand rand(2024);
        auto r = [&rand]() { return rand.GetFloat() * 2.0f - 1.0f; };
        for (int i = 0; i < kCount; ++i)
        {
            const Quaternionf q = EulerToQuaternion(Vector3f(r() * 3, r() * 3, r() * 3), kOrderZXY);
            Matrix4x4f m;
            m.SetTRS(Vector3f(r() * 10, r() * 10, r() * 10), q, Vector3f(1 + r() * 0.5f, 1 + r() * 0.5f, 1 + r()));
            m.Get(3, 0) = r() * 0.1f; // a full matrix, not only affine
            matrices.push_back(m);
            glm::mat4 g;
            std::memcpy(&g, m.m_Data, sizeof(g)); // both column-major
            glmMatrices.push_back(g);

            quats.push_back(q);
            glmQuats.push_back(glm::quat(q.w, q.x, q.y, q.z));
            const Vector3f v(r() * 5, r() * 5, r() * 5);
            vectors.push_back(v);
            glmVectors.push_back(glm::vec3(v.x, v.y, v.z));
        }
        // Outputs touched once here so that timing never meets fresh pages.
        matrixOut = matrices;
        glmMatrixOut = glmMatrices;
        quatOut = quats;
        glmQuatOut = glmQuats;
        vectorOut = vectors;
        glmVectorOut = glmVectors;
    }
};

Data& GetData()
{
    static Data data;
    return data;
}

// One timed pass per iteration: op(i) writes output i for every i.
template <class Output, class Op>
void RunBatch(benchmark::State& state, std::vector<Output>& out, Op op)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            op(i);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Multiply4x4(benchmark::State& state)
{
    Data& d = GetData();
    RunBatch(state, d.matrixOut,
             [&d](int i) { MultiplyMatrices4x4(d.matrices[i], d.matrices[(i + 1) % kCount], d.matrixOut[i]); });
}

void BM_Multiply4x4_glm(benchmark::State& state)
{
    Data& d = GetData();
    RunBatch(state, d.glmMatrixOut,
             [&d](int i) { d.glmMatrixOut[i] = d.glmMatrices[i] * d.glmMatrices[(i + 1) % kCount]; });
}

void BM_InvertFull(benchmark::State& state)
{
    Data& d = GetData();
    RunBatch(state, d.matrixOut, [&d](int i) { d.matrices[i].InvertFull(d.matrixOut[i]); });
}

void BM_InvertFull_glm(benchmark::State& state)
{
    Data& d = GetData();
    RunBatch(state, d.glmMatrixOut, [&d](int i) { d.glmMatrixOut[i] = glm::inverse(d.glmMatrices[i]); });
}

void BM_QuaternionMultiply(benchmark::State& state)
{
    Data& d = GetData();
    RunBatch(state, d.quatOut, [&d](int i) { d.quatOut[i] = d.quats[i] * d.quats[(i + 1) % kCount]; });
}

void BM_QuaternionMultiply_glm(benchmark::State& state)
{
    Data& d = GetData();
    RunBatch(state, d.glmQuatOut, [&d](int i) { d.glmQuatOut[i] = d.glmQuats[i] * d.glmQuats[(i + 1) % kCount]; });
}

void BM_RotateVector(benchmark::State& state)
{
    Data& d = GetData();
    RunBatch(state, d.vectorOut, [&d](int i) { d.vectorOut[i] = RotateVectorByQuat(d.quats[i], d.vectors[i]); });
}

void BM_RotateVector_glm(benchmark::State& state)
{
    Data& d = GetData();
    RunBatch(state, d.glmVectorOut, [&d](int i) { d.glmVectorOut[i] = d.glmQuats[i] * d.glmVectors[i]; });
}
} // namespace

BENCHMARK(BM_Multiply4x4);
BENCHMARK(BM_Multiply4x4_glm);
BENCHMARK(BM_InvertFull);
BENCHMARK(BM_InvertFull_glm);
BENCHMARK(BM_QuaternionMultiply);
BENCHMARK(BM_QuaternionMultiply_glm);
BENCHMARK(BM_RotateVector);
BENCHMARK(BM_RotateVector_glm);

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GetData(); // built before timing
    BenchRatioReporter reporter("engine / glm", {
        {"BM_Multiply4x4", "BM_Multiply4x4_glm"},
        {"BM_InvertFull", "BM_InvertFull_glm"},
        {"BM_QuaternionMultiply", "BM_QuaternionMultiply_glm"},
        {"BM_RotateVector", "BM_RotateVector_glm"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
