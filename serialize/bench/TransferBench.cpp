// Streamed and by-name reading of one object against the bound of a plain
// memcpy of its bytes, on the same data: a record with large arrays of
// floats and of small structures and some short strings. By name, the stored
// layout is either the running one or one whose structures store one field
// under a former name and one under another type.
#include <benchmark/benchmark.h>

#include <cstring>

#include "serialize/ConversionRegistry.h"
#include "serialize/SerializedFieldRenames.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "serialize/tests/TransferTestClasses.h"

namespace
{
struct Payload
{
    dynamic_array<float> samples;
    dynamic_array<Limits> ranges;
    dynamic_array<core::string> names;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(samples);
        TRANSFER(ranges);
        TRANSFER(names);
    }
};

// Limits as a later version reads it: "min" widened, "max" renamed.
struct LimitsV2
{
    static const char* GetTypeString() { return "Limits"; }
    double min = 0.0;
    float maximum = 0.0f;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(min);
        TRANSFER(maximum);
    }
};

struct PayloadV2
{
    dynamic_array<float> samples;
    dynamic_array<LimitsV2> ranges;
    dynamic_array<core::string> names;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(samples);
        TRANSFER(ranges);
        TRANSFER(names);
    }
};

struct Fixture
{
    Payload source;
    dynamic_array<uint8_t> bytes;
    TypeTree tree;

    Fixture()
    {
        for (int i = 0; i < 100000; ++i)
        {
            source.samples.push_back(float(i));
            source.ranges.push_back(Limits{float(-i), float(i)});
        }
        for (int i = 0; i < 2000; ++i)
            source.names.push_back(core::string("name of an entry"));
        bytes = WriteStream(source);
        MakeTypeTree(source, "Payload", tree);
        RegisterConversions();
        renames.Insert("Limits", "max", "maximum");
    }
    SerializedFieldRenames renames;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_Memcpy(benchmark::State& state)
{
    Fixture& f = GetFixture();
    dynamic_array<uint8_t> copy(f.bytes.size(), 0);
    for (auto _ : state)
    {
        std::memcpy(copy.data(), f.bytes.data(), f.bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}
BENCHMARK(BM_Memcpy);

void BM_StreamWrite(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
    {
        dynamic_array<uint8_t> bytes = WriteStream(f.source);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}
BENCHMARK(BM_StreamWrite);

void BM_StreamRead(benchmark::State& state)
{
    Fixture& f = GetFixture();
    Payload read;
    ReadStream(read, f.bytes); // warm: the arrays keep their storage
    for (auto _ : state)
    {
        ReadStream(read, f.bytes);
        benchmark::DoNotOptimize(read.samples.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}
BENCHMARK(BM_StreamRead);

void BM_SafeReadSameLayout(benchmark::State& state)
{
    Fixture& f = GetFixture();
    Payload read;
    SafeRead(read, "Payload", f.tree, f.bytes);
    for (auto _ : state)
    {
        SafeRead(read, "Payload", f.tree, f.bytes);
        benchmark::DoNotOptimize(read.samples.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}
BENCHMARK(BM_SafeReadSameLayout);

void BM_SafeReadRenamedAndConverted(benchmark::State& state)
{
    Fixture& f = GetFixture();
    PayloadV2 read;
    SafeRead(read, "Payload", f.tree, f.bytes, 0, &f.renames);
    if (read.ranges.size() != f.source.ranges.size() || read.ranges[7].maximum != 7.0f || read.ranges[7].min != -7.0)
        state.SkipWithError("fields not read");
    for (auto _ : state)
    {
        SafeRead(read, "Payload", f.tree, f.bytes, 0, &f.renames);
        benchmark::DoNotOptimize(read.ranges.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}
BENCHMARK(BM_SafeReadRenamedAndConverted);
} // namespace
