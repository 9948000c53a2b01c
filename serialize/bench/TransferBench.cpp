// Streamed and by-name reading of one object against the bound of a plain
// memcpy of its bytes, on the same data: a record with large arrays of
// floats and of small structures and some short strings.
#include <benchmark/benchmark.h>

#include <cstring>

#include "serialize/ConversionRegistry.h"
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
    }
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
} // namespace
