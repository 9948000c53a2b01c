// Labelled allocation against glibc malloc/free, and the temporary label
// against std::pmr::monotonic_buffer_resource. Each case allocates a batch and
// frees it again (memory is warm after the first iterations); the summary at
// the end prints time and space as ratios to the peer measured in this run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory_resource>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
constexpr int kBatch = 64;     // blocks per iteration, heap cases
constexpr int kFrameBlocks = 128; // blocks per "frame", temporary cases

struct MallocPeer
{
    static void* Allocate(size_t size) { return std::malloc(size); }
    static void Free(void* p) { std::free(p); }
};
template<uint32_t Label>
struct Labelled
{
    static void* Allocate(size_t size) { return BRUME_MALLOC(MemLabelId{static_cast<MemLabelIdentifier>(Label)}, size); }
    static void Free(void* p) { BRUME_FREE(MemLabelId{static_cast<MemLabelIdentifier>(Label)}, p); }
};

// Heap bytes held per byte requested, from glibc's own count.
template<typename Heap>
double HeapBytesPerRequested(size_t size)
{
    void* blocks[kBatch];
    size_t before = mallinfo2().uordblks;
    for (void*& p : blocks)
        p = Heap::Allocate(size);
    size_t after = mallinfo2().uordblks;
    for (void* p : blocks)
        Heap::Free(p);
    return double(after - before) / double(size * kBatch);
}

template<typename Heap>
void HeapBatch(benchmark::State& state)
{
    size_t size = static_cast<size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (void*& p : blocks)
        {
            void* block = Heap::Allocate(size);
            benchmark::DoNotOptimize(block);
            p = block;
        }
        for (void* p : blocks)
            Heap::Free(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    // glibc counts per arena: measured on one thread only.
    if (state.threads() == 1)
        state.counters["bytes_per_requested"] = HeapBytesPerRequested<Heap>(size);
}

void BM_Malloc(benchmark::State& state)
{
    HeapBatch<MallocPeer>(state);
}
void BM_LabelDefault(benchmark::State& state)
{
    HeapBatch<Labelled<kMemDefaultId>>(state);
}
void BM_LabelNewDelete(benchmark::State& state)
{
    HeapBatch<Labelled<kMemNewDeleteId>>(state);
}

// A frame's scratch memory: allocate a run of blocks, free them all.
void BM_TempLabelFrame(benchmark::State& state)
{
    size_t size = static_cast<size_t>(state.range(0));
    char* blocks[kFrameBlocks];
    for (auto _ : state)
    {
        for (char*& p : blocks)
        {
            // Through a local: g++ 12 can drop the array store when the
            // array element itself is handed to DoNotOptimize.
            char* block = static_cast<char*>(BRUME_MALLOC(kMemTempAlloc, size));
            benchmark::DoNotOptimize(block);
            p = block;
        }
        for (int i = kFrameBlocks - 1; i >= 0; --i)
            BRUME_FREE(kMemTempAlloc, blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kFrameBlocks);
    for (char*& p : blocks)
        p = static_cast<char*>(BRUME_MALLOC(kMemTempAlloc, size));
    // The stack's span from the first header to the end of the last block.
    double span = double(blocks[kFrameBlocks - 1] + size - (blocks[0] - 16));
    for (int i = kFrameBlocks - 1; i >= 0; --i)
        BRUME_FREE(kMemTempAlloc, blocks[i]);
    state.counters["bytes_per_requested"] = span / double(size * kFrameBlocks);
}

void BM_PmrMonotonicFrame(benchmark::State& state)
{
    size_t size = static_cast<size_t>(state.range(0));
    static std::vector<std::byte> buffer(2 << 20); // reused: warm pages, like the thread stack
    char* blocks[kFrameBlocks];
    double span = 0;
    std::pmr::monotonic_buffer_resource frame(buffer.data(), buffer.size());
    for (auto _ : state)
    {
        for (char*& p : blocks)
        {
            char* block = static_cast<char*>(frame.allocate(size, 16));
            benchmark::DoNotOptimize(block);
            p = block;
        }
        for (int i = kFrameBlocks - 1; i >= 0; --i)
            frame.deallocate(blocks[i], size, 16);
        span = double(blocks[kFrameBlocks - 1] + size - reinterpret_cast<char*>(buffer.data()));
        frame.release(); // the frame's end: its memory is free again, as the stack's is
    }
    state.SetItemsProcessed(state.iterations() * kFrameBlocks);
    state.counters["bytes_per_requested"] = span / double(size * kFrameBlocks);
}

BENCHMARK(BM_Malloc)->RangeMultiplier(4)->Range(16, 4096)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_LabelDefault)->RangeMultiplier(4)->Range(16, 4096)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_LabelNewDelete)->RangeMultiplier(4)->Range(16, 4096)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_TempLabelFrame)->RangeMultiplier(4)->Range(16, 4096);
BENCHMARK(BM_PmrMonotonicFrame)->RangeMultiplier(4)->Range(16, 4096);

// Collects every run to print the ratios after the normal report.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            std::string name = run.benchmark_name();
            double items = run.counters.count("items_per_second") ? double(run.counters.at("items_per_second")) : 0;
            double bytes = run.counters.count("bytes_per_requested") ? double(run.counters.at("bytes_per_requested")) : 0;
            m_Results[name] = {items > 0 ? 1e9 / items : 0, bytes};
        }
    }

    void PrintRatios() const
    {
        std::printf("\nRatios (ours / peer): time per allocate+free, bytes held per byte requested\n");
        PrintPairs("BM_LabelDefault", "BM_Malloc");
        PrintPairs("BM_LabelNewDelete", "BM_Malloc");
        PrintPairs("BM_TempLabelFrame", "BM_PmrMonotonicFrame");
    }

private:
    struct Result
    {
        double nsPerItem;
        double bytesPerRequested;
    };
    void PrintPairs(const std::string& ours, const std::string& peer) const
    {
        for (const auto& [name, result] : m_Results)
        {
            if (name.rfind(ours + "/", 0) != 0)
                continue;
            std::string peerName = peer + name.substr(ours.size());
            auto it = m_Results.find(peerName);
            if (it == m_Results.end() || it->second.nsPerItem == 0)
                continue;
            std::printf("  %-44s vs %-44s time %6.2fx (%.1f vs %.1f ns)", name.c_str(), peerName.c_str(),
                        result.nsPerItem / it->second.nsPerItem, result.nsPerItem, it->second.nsPerItem);
            if (result.bytesPerRequested > 0 && it->second.bytesPerRequested > 0)
                std::printf("   space %5.2fx (%.2f vs %.2f)", result.bytesPerRequested / it->second.bytesPerRequested,
                            result.bytesPerRequested, it->second.bytesPerRequested);
            std::printf("\n");
        }
    }
    std::map<std::string, Result> m_Results;
};
}

int main(int argc, char** argv)
{
    // Keep freed heap pages mapped: otherwise each batch of 4 KiB blocks is
    // trimmed back to the system and re-touched, for us and the peer alike.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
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
