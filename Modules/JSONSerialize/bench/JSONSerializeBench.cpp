// The JSON transfers against RapidJSON used directly, on the same document:
// - reading 20 fields and an array of 1,000 floats out of a parsed document,
//   through the read transfer and by FindMember and getters (ns per field);
// - rendering a document as compact text, through OutputToString and by
//   RapidJSON's Writer into its StringBuffer (MB/s);
// - building and rendering it, through the write transfer and by sending the
//   same values straight to RapidJSON's Writer (MB/s).
// The summary at the end prints our time as a ratio to the peer's.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Modules/JSONSerialize/JSONDocument.h"
#include "Modules/JSONSerialize/JSONReadTransfer.h"
#include "Modules/JSONSerialize/JsonWriteTransfer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "serialize/TransferUtility.h"

namespace
{
constexpr int kFieldCount = 20;
constexpr int kValueCount = 1000;
constexpr int kItemsPerRecord = kFieldCount + kValueCount;

struct BenchRecord
{
    int i0 = 0, i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    unsigned int u0 = 0, u1 = 0, u2 = 0;
    float f0 = 0, f1 = 0, f2 = 0, f3 = 0, f4 = 0;
    bool b0 = false, b1 = false, b2 = false, b3 = false;
    core::string s0, s1, s2;
    dynamic_array<float> values;

    static const char* GetTypeString() { return "BenchRecord"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(i0);
        TRANSFER(i1);
        TRANSFER(i2);
        TRANSFER(i3);
        TRANSFER(i4);
        TRANSFER(u0);
        TRANSFER(u1);
        TRANSFER(u2);
        TRANSFER(f0);
        TRANSFER(f1);
        TRANSFER(f2);
        TRANSFER(f3);
        TRANSFER(f4);
        TRANSFER(b0);
        TRANSFER(b1);
        TRANSFER(b2);
        TRANSFER(b3);
        TRANSFER(s0);
        TRANSFER(s1);
        TRANSFER(s2);
        TRANSFER(values);
    }
};

const char* const kIntNames[] = {"i0", "i1", "i2", "i3", "i4"};
const char* const kUIntNames[] = {"u0", "u1", "u2"};
const char* const kFloatNames[] = {"f0", "f1", "f2", "f3", "f4"};
const char* const kBoolNames[] = {"b0", "b1", "b2", "b3"};
const char* const kStringNames[] = {"s0", "s1", "s2"};

BenchRecord MakeRecord()
{
    BenchRecord r;
    r.i0 = -1;
    r.i1 = 12345;
    r.i2 = -987654;
    r.i3 = 42;
    r.i4 = 7;
    r.u0 = 3000000000u;
    r.u1 = 17;
    r.u2 = 65535;
    r.f0 = 0.5f;
    r.f1 = -3.25f;
    r.f2 = 1e-3f;
    r.f3 = 123.456f;
    r.f4 = 6.02e23f;
    r.b0 = true;
    r.b2 = true;
    r.s0 = "player";
    r.s1 = "Shortstop";
    r.s2 = "a somewhat longer text value";
    r.values.resize_uninitialized(kValueCount);
    for (int i = 0; i < kValueCount; ++i)
        r.values[i] = 0.001f * static_cast<float>(i * 37 % 1000) - 0.25f;
    return r;
}

std::string RenderRecord(BenchRecord record)
{
    JsonWriteTransfer writer(0);
    record.Transfer(writer);
    core::string text;
    writer.OutputToString(text, JsonWriteTransfer::kOutputCompact);
    return std::string(text.c_str(), text.size());
}

// ---------------------------------------------------------------- reading

void BM_ReadTransfer(benchmark::State& state)
{
    const std::string text = RenderRecord(MakeRecord());
    JSONReadTransfer reader(text.c_str(), 0, kMemTempAlloc);
    BenchRecord record;
    record.Transfer(reader); // warm: the array is sized once
    for (auto _ : state)
    {
        record.Transfer(reader);
        benchmark::DoNotOptimize(record.values.data());
        benchmark::DoNotOptimize(record.i0);
    }
    state.SetItemsProcessed(state.iterations() * kItemsPerRecord);
}

// What a careful caller writes without the transfer: test the kind, then get.
template<class Get>
void ReadMember(const JSONValue& root, const char* name, Get get)
{
    JSONValue::ConstMemberIterator member = root.FindMember(name);
    if (member != root.MemberEnd())
        get(member->value);
}

void BM_ReadRapidJSONFindMember(benchmark::State& state)
{
    const std::string text = RenderRecord(MakeRecord());
    JSONReadTransfer reader(text.c_str(), 0, kMemTempAlloc);
    const JSONValue& root = reader.GetDocument();
    BenchRecord record;
    int* ints[] = {&record.i0, &record.i1, &record.i2, &record.i3, &record.i4};
    unsigned int* uints[] = {&record.u0, &record.u1, &record.u2};
    float* floats[] = {&record.f0, &record.f1, &record.f2, &record.f3, &record.f4};
    bool* bools[] = {&record.b0, &record.b1, &record.b2, &record.b3};
    core::string* strings[] = {&record.s0, &record.s1, &record.s2};
    auto readAll = [&]() {
        for (int i = 0; i < 5; ++i)
            ReadMember(root, kIntNames[i], [&](const JSONValue& v) { *ints[i] = v.IsInt() ? v.GetInt() : 0; });
        for (int i = 0; i < 3; ++i)
            ReadMember(root, kUIntNames[i], [&](const JSONValue& v) { *uints[i] = v.IsUint() ? v.GetUint() : 0; });
        for (int i = 0; i < 5; ++i)
            ReadMember(root, kFloatNames[i], [&](const JSONValue& v) { *floats[i] = v.IsNumber() ? v.GetFloat() : 0; });
        for (int i = 0; i < 4; ++i)
            ReadMember(root, kBoolNames[i], [&](const JSONValue& v) { *bools[i] = v.IsTrue(); });
        for (int i = 0; i < 3; ++i)
            ReadMember(root, kStringNames[i], [&](const JSONValue& v) {
                if (v.IsString())
                    strings[i]->assign(v.GetString(), v.GetStringLength());
            });
        ReadMember(root, "values", [&](const JSONValue& v) {
            if (!v.IsArray())
                return;
            record.values.resize(v.Size());
            for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
                record.values[i] = v[i].IsNumber() ? v[i].GetFloat() : 0;
        });
    };
    readAll();
    for (auto _ : state)
    {
        readAll();
        benchmark::DoNotOptimize(record.values.data());
        benchmark::DoNotOptimize(record.i0);
    }
    state.SetItemsProcessed(state.iterations() * kItemsPerRecord);
}

// ---------------------------------------------------------------- rendering

void BM_RenderOutputToString(benchmark::State& state)
{
    BenchRecord record = MakeRecord();
    JsonWriteTransfer writer(0);
    record.Transfer(writer);
    core::string text;
    writer.OutputToString(text, JsonWriteTransfer::kOutputCompact);
    for (auto _ : state)
    {
        writer.OutputToString(text, JsonWriteTransfer::kOutputCompact);
        benchmark::DoNotOptimize(text.c_str());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_RenderRapidJSONWriter(benchmark::State& state)
{
    BenchRecord record = MakeRecord();
    JsonWriteTransfer writer(0);
    record.Transfer(writer);
    rapidjson::StringBuffer buffer;
    for (auto _ : state)
    {
        buffer.Clear();
        rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
        writer.GetDocument().Accept(out);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.GetSize()));
}

// ---------------------------------------------------------------- building and rendering

void BM_WriteTransfer(benchmark::State& state)
{
    BenchRecord record = MakeRecord();
    core::string text;
    for (auto _ : state)
    {
        JsonWriteTransfer writer(0);
        record.Transfer(writer);
        writer.OutputToString(text, JsonWriteTransfer::kOutputCompact);
        benchmark::DoNotOptimize(text.c_str());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_WriteRapidJSONWriter(benchmark::State& state)
{
    const BenchRecord record = MakeRecord();
    const int* ints[] = {&record.i0, &record.i1, &record.i2, &record.i3, &record.i4};
    const unsigned int* uints[] = {&record.u0, &record.u1, &record.u2};
    const float* floats[] = {&record.f0, &record.f1, &record.f2, &record.f3, &record.f4};
    const bool* bools[] = {&record.b0, &record.b1, &record.b2, &record.b3};
    const core::string* strings[] = {&record.s0, &record.s1, &record.s2};
    rapidjson::StringBuffer buffer;
    for (auto _ : state)
    {
        buffer.Clear();
        rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
        out.StartObject();
        for (int i = 0; i < 5; ++i)
        {
            out.Key(kIntNames[i]);
            out.Int(*ints[i]);
        }
        for (int i = 0; i < 3; ++i)
        {
            out.Key(kUIntNames[i]);
            out.Uint(*uints[i]);
        }
        for (int i = 0; i < 5; ++i)
        {
            out.Key(kFloatNames[i]);
            out.Double(*floats[i]);
        }
        for (int i = 0; i < 4; ++i)
        {
            out.Key(kBoolNames[i]);
            out.Bool(*bools[i]);
        }
        for (int i = 0; i < 3; ++i)
        {
            out.Key(kStringNames[i]);
            out.String(strings[i]->c_str(), static_cast<rapidjson::SizeType>(strings[i]->size()));
        }
        out.Key("values");
        out.StartArray();
        for (float value : record.values)
            out.Double(value);
        out.EndArray();
        out.EndObject();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.GetSize()));
}

BENCHMARK(BM_ReadTransfer);
BENCHMARK(BM_ReadRapidJSONFindMember);
BENCHMARK(BM_RenderOutputToString);
BENCHMARK(BM_RenderRapidJSONWriter);
BENCHMARK(BM_WriteTransfer);
BENCHMARK(BM_WriteRapidJSONWriter);

// Collects each run's time per iteration to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_NsPerIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }

    void PrintRatios() const
    {
        std::printf("\nRatios (ours / peer, time for the same work; below 1 is faster)\n");
        PrintPair("BM_ReadTransfer", "BM_ReadRapidJSONFindMember", kItemsPerRecord, "ns per field");
        PrintPair("BM_RenderOutputToString", "BM_RenderRapidJSONWriter", 0, nullptr);
        PrintPair("BM_WriteTransfer", "BM_WriteRapidJSONWriter", 0, nullptr);
    }

private:
    void PrintPair(const char* ours, const char* peer, int items, const char* unit) const
    {
        auto a = m_NsPerIteration.find(ours);
        auto b = m_NsPerIteration.find(peer);
        if (a == m_NsPerIteration.end() || b == m_NsPerIteration.end() || b->second == 0)
            return;
        std::printf("  %-26s vs %-28s %6.2fx", ours, peer, a->second / b->second);
        if (items > 0)
            std::printf("   (%.2f vs %.2f %s)", a->second / items, b->second / items, unit);
        std::printf("\n");
    }

    std::map<std::string, double> m_NsPerIteration;
};
}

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
