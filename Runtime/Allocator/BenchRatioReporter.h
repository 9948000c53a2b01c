#pragma once
// The console reporter of the benchmark executables that compare our code
// with a peer: after the runs it prints each of our cases as a ratio of its
// peer's time in the same run, which holds on a noisy machine where absolute
// times do not.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct BenchRatioPair
{
    const char* ours;
    const char* peer;
};

class BenchRatioReporter : public benchmark::ConsoleReporter
{
public:
    // `title` says what is compared, e.g. "engine / glm pointer graph".
    BenchRatioReporter(const char* title, std::vector<BenchRatioPair> pairs);

    void ReportRuns(const std::vector<Run>& runs) override;
    // Cases with arguments pair up by them: "BM_Ours/8" with "BM_Peer/8".
    void PrintRatios() const;

private:
    std::string m_Title;
    std::vector<BenchRatioPair> m_Pairs;
    struct Time
    {
        double value;
        benchmark::TimeUnit unit;
    };
    std::map<std::string, Time> m_Times;
};
