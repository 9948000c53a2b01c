// A generated 100,000-row rule table (nine integer columns) loaded through
// the table reader and a rule-list table, against a plain loop over the same
// bytes that splits each line at commas and converts with strtol. Rows per
// second are reported as a counter; the summary prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "game/data/MasterTableKinds.h"
#include "game/data/TableReader.h"

namespace
{
constexpr int kRows = 100000;

struct RuleRow
{
    int32_t columns[9];
    void Read(const game::TableRow& row)
    {
        for (size_t i = 0; i < 9; ++i)
            columns[i] = row.Int(i);
    }
};

class RuleTable : public game::RuleListTable<RuleRow>
{
public:
    RuleTable() : RuleListTable("bench_rules", "{0}") {}
    bool LoadBytes(const std::string& bytes)
    {
        game::TableReader reader;
        reader.OpenBytes(bytes.data(), bytes.size());
        game::TableRows rows(reader, "bench_rules");
        return ReadRows(rows);
    }
};

const std::string& TableBytes()
{
    static const std::string bytes = [] {
        std::string text;
        uint32_t seed = 12345;
        for (int row = 0; row < kRows; ++row)
        {
            text += std::to_string(row);
            for (int column = 1; column < 9; ++column)
            {
                seed = seed * 1664525u + 1013904223u;
                text += ',';
                text += std::to_string(static_cast<int32_t>(seed >> 20) - 2048);
            }
            text += "\r\n";
        }
        return text;
    }();
    return bytes;
}

void BM_TableReaderRuleList(benchmark::State& state)
{
    const std::string& bytes = TableBytes();
    RuleTable table;
    for (auto _ : state)
    {
        table.Clear();
        table.LoadBytes(bytes);
        benchmark::DoNotOptimize(table.GetRows().data());
    }
    if (table.Size() != kRows)
        state.SkipWithError("wrong row count");
    state.counters["rows/s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SplitAndStrtol(benchmark::State& state)
{
    const std::string& bytes = TableBytes();
    std::vector<RuleRow> rows;
    for (auto _ : state)
    {
        rows.clear();
        const char* p = bytes.c_str();
        const char* end = p + bytes.size();
        while (p < end)
        {
            const char* lineEnd = p;
            while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
                ++lineEnd;
            if (lineEnd == p)
                break;
            const std::string line(p, lineEnd);
            RuleRow row{};
            size_t start = 0;
            for (int column = 0; column < 9; ++column)
            {
                size_t comma = line.find(',', start);
                const std::string field = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                row.columns[column] = static_cast<int32_t>(std::strtol(field.c_str(), nullptr, 10));
                start = comma == std::string::npos ? line.size() : comma + 1;
            }
            rows.push_back(row);
            p = lineEnd;
            if (p < end && *p == '\r')
                ++p;
            if (p < end && *p == '\n')
                ++p;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    if (rows.size() != static_cast<size_t>(kRows))
        state.SkipWithError("wrong row count");
    state.counters["rows/s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK(BM_TableReaderRuleList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitAndStrtol)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("table reader + rule list / split and strtol", {{"BM_TableReaderRuleList", "BM_SplitAndStrtol"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
