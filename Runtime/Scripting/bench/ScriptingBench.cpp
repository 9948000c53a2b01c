// Internal-call resolution against a hash map of the bare names, and a
// scripting invocation of a two-argument method against a plain virtual
// call. Prints our time as a ratio to the peer's.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace
{
constexpr int kCalls = 1000;

struct Names
{
    std::vector<std::string> bare; // as registered
    std::vector<std::string> full; // as the scripting side asks
};

const Names& CallNames()
{
    static const Names names = [] {
        Names n;
        for (int i = 0; i < kCalls; ++i)
        {
            n.bare.push_back("BrumeEngine.Class" + std::to_string(i % 97) + "::Method" + std::to_string(i));
            n.full.push_back(n.bare.back() + "(System.Int32,BrumeEngine.Vector3&)");
        }
        return n;
    }();
    return names;
}

int g_Functions[kCalls];

void BM_ResolveInternalCall(benchmark::State& state)
{
    const Names& names = CallNames();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ScriptingResolveInternalCall(names.full[i].c_str()));
        i = i + 1 == names.full.size() ? 0 : i + 1;
    }
}

void BM_UnorderedMapOfBareNames(benchmark::State& state)
{
    const Names& names = CallNames();
    std::unordered_map<std::string, void*> map;
    for (int k = 0; k < kCalls; ++k)
        map.emplace(names.bare[k], &g_Functions[k]);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(names.bare[i])->second);
        i = i + 1 == names.bare.size() ? 0 : i + 1;
    }
}

struct Adder
{
    virtual ~Adder() = default;
    virtual int32_t Add(int32_t a, int32_t b) = 0;
};
struct AdderImpl : Adder
{
    int32_t Add(int32_t a, int32_t b) override { return a + b; }
};

class ScriptAdder : public sys::Object
{
    BRUME_SCRIPT_CLASS(ScriptAdder, sys::Object)
public:
    int32_t Add(int32_t a, int32_t b) { return a + b; }
};

void BM_InvocationTwoArguments(benchmark::State& state)
{
    sys::Ref<ScriptAdder> target = sys::New<ScriptAdder>();
    ScriptingMethodPtr method = ScriptAdder::StaticClass()->FindMethod("Add");
    int32_t a = 1;
    for (auto _ : state)
    {
        ScriptingInvocation invocation;
        invocation.InitWithObjectAndMethod(target.Get(), method);
        invocation.AddInt(a);
        invocation.AddInt(2);
        benchmark::DoNotOptimize(invocation.Invoke());
        ++a;
    }
    sys::RuntimeCollectPending(); // the boxed results
}

void BM_VirtualCall(benchmark::State& state)
{
    AdderImpl impl;
    Adder* volatile adder = &impl;
    int32_t a = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(adder->Add(a, 2));
        ++a;
    }
}

BENCHMARK(BM_ResolveInternalCall);
BENCHMARK(BM_UnorderedMapOfBareNames);
BENCHMARK(BM_InvocationTwoArguments);
BENCHMARK(BM_VirtualCall);

} // namespace

BRUME_SCRIPT_CLASS_IMPL(ScriptAdder, "Bench.dll", "", [](sys::ClassBuilder<ScriptAdder>& c) {
    c.Method("Add", &ScriptAdder::Add);
})

int main(int argc, char** argv)
{
    InitializeMemory();
    sys::RuntimeInitialize("Bench Root Domain");
    const Names& names = CallNames();
    for (int i = 0; i < kCalls; ++i)
        ScriptingRegisterInternalCall(names.bare[i].c_str(), &g_Functions[i]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("ours / peer", {
        {"BM_ResolveInternalCall", "BM_UnorderedMapOfBareNames"},
        {"BM_InvocationTwoArguments", "BM_VirtualCall"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    sys::RuntimeShutdown();
    return 0;
}
