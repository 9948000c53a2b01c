// main() of the benchmark executables: the memory manager is set up as the
// engine start does, so benchmarks measure the engine's allocators.
#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
