// Singleton<M>::get_Instance after the first read against a function-local
// static of the same manager; the summary prints the ratio.
#include <benchmark/benchmark.h>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "game/core/generic/Singleton.h"

namespace
{
class Manager : public game::Singleton<Manager>
{
public:
    int counter = 0;
};

// A separate type so that both sides read a first-use object of their own.
class LocalManager
{
public:
    int counter = 0;
};

[[gnu::noinline]] LocalManager* LocalStatic()
{
    static LocalManager manager;
    return &manager;
}

void BM_SingletonGetInstance(benchmark::State& state)
{
    Manager::get_Instance();
    for (auto _ : state)
    {
        Manager* manager = Manager::get_Instance();
        benchmark::DoNotOptimize(manager);
        ++manager->counter;
    }
}

void BM_FunctionLocalStatic(benchmark::State& state)
{
    LocalStatic();
    for (auto _ : state)
    {
        LocalManager* manager = LocalStatic();
        benchmark::DoNotOptimize(manager);
        ++manager->counter;
    }
}
} // namespace

BENCHMARK(BM_SingletonGetInstance);
BENCHMARK(BM_FunctionLocalStatic);

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("singleton accessor / function-local static",
                                {{"BM_SingletonGetInstance", "BM_FunctionLocalStatic"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
