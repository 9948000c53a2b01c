// Set and get of floats and vectors by name id on a material-sized property
// sheet (12 floats, 12 vectors) against std::unordered_map and core::hash_map
// holding the same values; a cached variant choice (SelectSubProgram, with
// its locks) against a std::unordered_map keyed by the keyword set under a
// reader lock, hashed with the same XXH32, on 1 and 4 threads. The summary
// prints each of our times as a ratio to its peer in this run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <shared_mutex>
#include <unordered_map>
#include <vector>


#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/PrismelProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
constexpr int kPerKind = 12;

struct Names
{
    int32_t floats[kPerKind];
    int32_t vectors[kPerKind];
    Names()
    {
        char text[32];
        for (int i = 0; i < kPerKind; ++i)
        {
            std::snprintf(text, sizeof(text), "_BenchFloat%d", i);
            floats[i] = ShaderPropertyName::IdFromString(text);
            std::snprintf(text, sizeof(text), "_BenchVector%d", i);
            vectors[i] = ShaderPropertyName::IdFromString(text);
        }
    }
};

const Names& GetNames()
{
    static const Names names;
    return names;
}

void BM_Sheet_SetGet(benchmark::State& state)
{
    const Names& names = GetNames();
    ShaderPropertySheet sheet(kMemShader);
    for (int i = 0; i < kPerKind; ++i)
    {
        sheet.SetFloat(names.floats[i], 0, float(i));
        sheet.SetVector(names.vectors[i], Vector4f(float(i), 0.0f, 0.0f, 1.0f), 0);
    }
    float sum = 0.0f;
    float v = 0.0f;
    for (auto _ : state)
    {
        v += 1.0f;
        for (int i = 0; i < kPerKind; ++i)
        {
            sheet.SetFloat(names.floats[i], 0, v);
            sheet.SetVector(names.vectors[i], Vector4f(v, v, v, v), 0);
        }
        for (int i = 0; i < kPerKind; ++i)
        {
            sum += sheet.GetFloat(sheet.FindProperty(names.floats[i], kShaderPropFloat));
            sum += sheet.GetVector(sheet.FindProperty(names.vectors[i], kShaderPropVector)).y;
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Sheet_SetGet)->MinWarmUpTime(0.1);

template<class FloatMap, class VectorMap>
void RunMapSetGet(benchmark::State& state, FloatMap& floats, VectorMap& vectors)
{
    const Names& names = GetNames();
    for (int i = 0; i < kPerKind; ++i)
    {
        floats[names.floats[i]] = float(i);
        vectors[names.vectors[i]] = Vector4f(float(i), 0.0f, 0.0f, 1.0f);
    }
    float sum = 0.0f;
    float v = 0.0f;
    for (auto _ : state)
    {
        v += 1.0f;
        for (int i = 0; i < kPerKind; ++i)
        {
            floats[names.floats[i]] = v;
            vectors[names.vectors[i]] = Vector4f(v, v, v, v);
        }
        for (int i = 0; i < kPerKind; ++i)
        {
            sum += floats.find(names.floats[i])->second;
            sum += vectors.find(names.vectors[i])->second.y;
        }
    }
    benchmark::DoNotOptimize(sum);
}

void BM_StdMap_SetGet(benchmark::State& state)
{
    std::unordered_map<int32_t, float> floats;
    std::unordered_map<int32_t, Vector4f> vectors;
    RunMapSetGet(state, floats, vectors);
}
BENCHMARK(BM_StdMap_SetGet)->MinWarmUpTime(0.1);

void BM_CoreHashMap_SetGet(benchmark::State& state)
{
    core::hash_map<int32_t, float> floats;
    core::hash_map<int32_t, Vector4f> vectors;
    RunMapSetGet(state, floats, vectors);
}
BENCHMARK(BM_CoreHashMap_SetGet)->MinWarmUpTime(0.1);

// ---------------------------------------------------------------- variants

constexpr int kVariantCount = 32;

ShaderKeywordSet VariantKeywords(int i)
{
    ShaderKeywordSet set;
    for (int bit = 0; bit < 5; ++bit)
        if (i & (1 << bit))
            set.Enable(40 + bit * 3);
    return set;
}

struct Variants
{
    Prismel::Program* program = BRUME_NEW(Prismel::Program, kMemShader)(1, -1);
    std::vector<ShaderKeywordSet> requests;

    struct Hash
    {
        size_t operator()(const ShaderKeywordSet& keywords) const { return Prismel::HashKeywordSet(keywords); }
    };
    std::unordered_map<ShaderKeywordSet, Prismel::SubProgram*, Hash> peer;
    std::shared_mutex peerLock;

    Variants()
    {
        for (int i = 0; i < kVariantCount; ++i)
        {
            Prismel::SubProgram* sub =
                BRUME_NEW(Prismel::SubProgram, kMemShader)("Bench", 0, nullptr, 0, VariantKeywords(i));
            program->AddSubProgram(sub, nullptr);
            peer.emplace(VariantKeywords(i), sub);
        }
        // Requests carry one more keyword than any variant: a cache hit, not
        // an exact variant match.
        for (int i = 0; i < kVariantCount; ++i)
        {
            ShaderKeywordSet request = VariantKeywords(i);
            request.Enable(200);
            requests.push_back(request);
            ShaderKeywordSet failing;
            int status = 0;
            Prismel::SubProgram* chosen = program->SelectSubProgram(request, nullptr, &failing, &status);
            peer.emplace(request, chosen);
        }
    }
};

Variants& GetVariants()
{
    static Variants variants;
    return variants;
}

void BM_Program_CachedSelect(benchmark::State& state)
{
    Variants& variants = GetVariants();
    size_t i = size_t(state.thread_index());
    for (auto _ : state)
    {
        ShaderKeywordSet failing;
        int status = 0;
        benchmark::DoNotOptimize(
            variants.program->SelectSubProgram(variants.requests[i % kVariantCount], nullptr, &failing, &status));
        ++i;
    }
}
BENCHMARK(BM_Program_CachedSelect)->MinWarmUpTime(0.1)->Threads(1)->Threads(4)->UseRealTime();

void BM_StdMap_CachedSelect(benchmark::State& state)
{
    Variants& variants = GetVariants();
    size_t i = size_t(state.thread_index());
    for (auto _ : state)
    {
        std::shared_lock<std::shared_mutex> lock(variants.peerLock);
        benchmark::DoNotOptimize(variants.peer.find(variants.requests[i % kVariantCount])->second);
        ++i;
    }
}
BENCHMARK(BM_StdMap_CachedSelect)->MinWarmUpTime(0.1)->Threads(1)->Threads(4)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    RuntimeInitCallbacks::RunInit();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GetNames();
    GetVariants();
    BenchRatioReporter reporter("engine / peer", {
        {"BM_Sheet_SetGet", "BM_StdMap_SetGet"},
        {"BM_Sheet_SetGet", "BM_CoreHashMap_SetGet"},
        {"BM_Program_CachedSelect", "BM_StdMap_CachedSelect"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
