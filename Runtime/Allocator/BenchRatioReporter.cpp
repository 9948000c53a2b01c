#include "Runtime/Allocator/BenchRatioReporter.h"

#include <cstdio>
#include <utility>

BenchRatioReporter::BenchRatioReporter(const char* title, std::vector<BenchRatioPair> pairs)
    : m_Title(title), m_Pairs(std::move(pairs))
{
}

void BenchRatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
        if (run.run_type == Run::RT_Iteration && run.iterations != 0)
            m_Times[run.benchmark_name()] = Time{run.GetAdjustedRealTime(), run.time_unit};
}

void BenchRatioReporter::PrintRatios() const
{
    std::printf("\nRatios (%s; time for the same work, below 1 is faster):\n", m_Title.c_str());
    for (const BenchRatioPair& pair : m_Pairs)
    {
        const std::string ours(pair.ours);
        for (const auto& [name, time] : m_Times)
        {
            if (name != ours && name.rfind(ours + "/", 0) != 0)
                continue;
            auto peer = m_Times.find(pair.peer + name.substr(ours.size()));
            // Both sides in one unit: a case may set its own.
            if (peer == m_Times.end() || peer->second.value <= 0 || peer->second.unit != time.unit)
                continue;
            std::printf("  %-40s vs %-34s %7.2fx  (%.2f vs %.2f %s)\n", name.c_str(), peer->first.c_str(),
                        time.value / peer->second.value, time.value, peer->second.value,
                        benchmark::GetTimeUnitString(time.unit));
        }
    }
}
