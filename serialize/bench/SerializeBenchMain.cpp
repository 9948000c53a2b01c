// main() of the serialization benchmarks: the memory manager set up as the
// engine start does, then a summary of each of our times as a ratio to its
// peer measured in the same run.
#include <benchmark/benchmark.h>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("ours / peer", {
        {"BM_StreamRead", "BM_Memcpy"},
        {"BM_SafeReadSameLayout", "BM_StreamRead"},
        {"BM_SafeReadRenamedAndConverted", "BM_StreamRead"},
        {"BM_ReadObjectsStreamed", "BM_MemcpyObjectBytes"},
        {"BM_ReadObjectsByTypeTree", "BM_ReadObjectsStreamed"},
        {"BM_ReadScriptObjects", "BM_ReadNativeObjects"},
        {"BM_SafeReadNestedArray", "BM_StreamReadNestedArray"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
