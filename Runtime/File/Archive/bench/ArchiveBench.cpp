// Reads through the archive file system against the plain approach of
// decoding blocks with liblz4 and copying, on the same archive in the page
// cache: sequential 64 KiB and random 4 KiB reads at 1, 2 and 4 threads.
// The summary at the end prints each pair's ratio (same read kind, same
// thread count): wall time and processor time per read, ours / the peer's.

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/Archive/ArchiveFileSystem.h"
#include "Runtime/File/Archive/ArchiveStorageFormat.h"
#include "Runtime/File/Archive/ArchiveStorageWriter.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/VirtualFileSystem.h"

namespace
{
constexpr size_t kBlockSize = 128 * 1024;
constexpr size_t kDataSize = 32 * 1024 * 1024;
constexpr size_t kSequentialRead = 64 * 1024;
constexpr size_t kRandomRead = 4 * 1024;

// One archive for every benchmark, and the same blocks kept LZ4-encoded in
// memory for the peer.
struct Fixture
{
    std::string folder;
    std::string path;
    std::vector<std::vector<char>> packed;
    ArchiveFileSystem* fileSystem = nullptr;

    Fixture()
    {
        std::vector<uint8_t> data(kDataSize);
        uint32_t state = 99;
        for (size_t i = 0; i < data.size(); ++i)
        {
            state = state * 1103515245u + 12345u;
            data[i] = (state >> 28) < 5 ? uint8_t(state >> 16) : uint8_t('a' + (i / 7) % 13);
        }
        VirtualFileSystem::Create();
        char name[] = "/tmp/brume-archive-bench-XXXXXX";
        if (mkdtemp(name) == nullptr)
            abort();
        folder = name;
        path = folder + "/bench.bundle";
        ArchiveStorageWriter writer;
        if (!writer.Create(path.c_str(), false) || !writer.BeginBlock(false, 2, 1, kBlockSize) ||
            !writer.AddData(data.data(), data.size()) || !writer.AddNode("data", 0, 0, data.size()) ||
            !writer.Finish(nullptr))
            abort();
        for (size_t at = 0; at < data.size(); at += kBlockSize)
        {
            std::vector<char> block(static_cast<size_t>(LZ4_compressBound(int(kBlockSize))));
            block.resize(size_t(LZ4_compress_default(reinterpret_cast<const char*>(data.data() + at), block.data(),
                                                     int(kBlockSize), int(block.size()))));
            packed.push_back(std::move(block));
        }
        fileSystem = new ArchiveFileSystem(kMemFile, "archive:/");
        GetVirtualFileSystem()->Mount(fileSystem);
        if (!fileSystem->MountArchive(path.c_str()))
            abort();
    }
    // The 32 MiB archive goes with the process (an open reader keeps its
    // bytes until it closes).
    ~Fixture()
    {
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

uint64_t NextRandom(uint64_t& state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

void BM_ArchiveSequential64K(benchmark::State& state)
{
    GetFixture();
    FileAccessor file;
    file.Open("archive:/data", FileMode::Read);
    std::vector<uint8_t> buffer(kSequentialRead);
    uint64_t position = uint64_t(state.thread_index()) * kDataSize / 4;
    for (auto _ : state)
    {
        uint64_t got = 0;
        file.ReadAt(position, kSequentialRead, buffer.data(), &got);
        benchmark::DoNotOptimize(buffer.data());
        position = (position + kSequentialRead) % kDataSize;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSequentialRead));
}
BENCHMARK(BM_ArchiveSequential64K)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

// Peer: decode each block once as the cursor reaches it, copy the reads out.
void BM_Lz4Sequential64K(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<char> block(kBlockSize);
    std::vector<uint8_t> buffer(kSequentialRead);
    uint64_t position = uint64_t(state.thread_index()) * kDataSize / 4;
    size_t decoded = SIZE_MAX;
    for (auto _ : state)
    {
        const size_t index = size_t(position / kBlockSize);
        if (index != decoded)
        {
            const std::vector<char>& packed = fixture.packed[index];
            LZ4_decompress_safe(packed.data(), block.data(), int(packed.size()), int(kBlockSize));
            decoded = index;
        }
        memcpy(buffer.data(), block.data() + position % kBlockSize, kSequentialRead);
        benchmark::DoNotOptimize(buffer.data());
        position = (position + kSequentialRead) % kDataSize;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSequentialRead));
}
BENCHMARK(BM_Lz4Sequential64K)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

void BM_ArchiveRandom4K(benchmark::State& state)
{
    GetFixture();
    FileAccessor file;
    file.Open("archive:/data", FileMode::Read);
    std::vector<uint8_t> buffer(kRandomRead);
    uint64_t random = 0x9E3779B97F4A7C15ull + uint64_t(state.thread_index());
    for (auto _ : state)
    {
        const uint64_t position = NextRandom(random) % (kDataSize - kRandomRead);
        uint64_t got = 0;
        file.ReadAt(position, kRandomRead, buffer.data(), &got);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRandomRead));
}
BENCHMARK(BM_ArchiveRandom4K)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

// Peer: decode the blocks a read touches, copy the 4 KiB out.
void BM_Lz4Random4K(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<char> block(2 * kBlockSize);
    std::vector<uint8_t> buffer(kRandomRead);
    uint64_t random = 0x9E3779B97F4A7C15ull + uint64_t(state.thread_index());
    for (auto _ : state)
    {
        const uint64_t position = NextRandom(random) % (kDataSize - kRandomRead);
        const size_t first = size_t(position / kBlockSize);
        const size_t last = size_t((position + kRandomRead - 1) / kBlockSize);
        for (size_t index = first; index <= last; ++index)
        {
            const std::vector<char>& packed = fixture.packed[index];
            LZ4_decompress_safe(packed.data(), block.data() + (index - first) * kBlockSize, int(packed.size()),
                                int(kBlockSize));
        }
        memcpy(buffer.data(), block.data() + position % kBlockSize, kRandomRead);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRandomRead));
}
BENCHMARK(BM_Lz4Random4K)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

// Collects every run to print the ratios after the normal report.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_Results[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }

    void PrintRatios() const
    {
        std::printf("\nRatios (ours / peer): wall time and processor time per read\n");
        PrintPairs("BM_ArchiveSequential64K", "BM_Lz4Sequential64K");
        PrintPairs("BM_ArchiveRandom4K", "BM_Lz4Random4K");
    }

private:
    struct Result
    {
        double realTime;
        double cpuTime;
    };
    void PrintPairs(const std::string& ours, const std::string& peer) const
    {
        for (const auto& [name, result] : m_Results)
        {
            if (name.rfind(ours + "/", 0) != 0)
                continue;
            const auto it = m_Results.find(peer + name.substr(ours.size()));
            if (it == m_Results.end() || it->second.realTime <= 0 || it->second.cpuTime <= 0)
                continue;
            std::printf("  %-42s wall %5.2fx (%.0f vs %.0f ns)   processor %5.2fx\n", name.c_str(),
                        result.realTime / it->second.realTime, result.realTime, it->second.realTime,
                        result.cpuTime / it->second.cpuTime);
        }
    }
    std::map<std::string, Result> m_Results;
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
