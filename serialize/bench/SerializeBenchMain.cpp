// main() of the serialization benchmarks: the memory manager set up as the
// engine start does, then a summary of each of our times as a ratio to its
// peer measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations != 0)
                m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void PrintRatios() const
    {
        std::printf("\nRatios (ours / peer, time for the same work; below 1 is faster)\n");
        static const std::pair<const char*, const char*> kPairs[] = {
            {"BM_StreamRead", "BM_Memcpy"},
            {"BM_SafeReadSameLayout", "BM_StreamRead"},
            {"BM_SafeReadRenamedAndConverted", "BM_StreamRead"},
            {"BM_ReadObjectsStreamed", "BM_MemcpyObjectBytes"},
            {"BM_ReadObjectsByTypeTree", "BM_ReadObjectsStreamed"},
        };
        for (const auto& [ours, peer] : kPairs)
        {
            auto a = m_Times.find(ours);
            auto b = m_Times.find(peer);
            if (a != m_Times.end() && b != m_Times.end() && b->second > 0)
                std::printf("  %-32s vs %-24s %7.2fx\n", ours, peer, a->second / b->second);
        }
    }

private:
    std::map<std::string, double> m_Times;
};
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
