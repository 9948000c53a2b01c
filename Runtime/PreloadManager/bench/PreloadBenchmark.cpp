// Loading a file of 10 thousand small objects on the loading thread (a
// preload operation batch-loads it, integration activates the objects within
// the frame budget) against LoadFileAndActivate of the same file on the main
// thread. Compared: objects per second from queueing to the last activation,
// the main thread's milliseconds in all, and the longest main-thread time of
// one frame. Between frames the game's main thread sleeps a millisecond.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include <time.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/bench/PreloadBenchmark.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/PersistentManager.h"
#include "serialize/tests/SerializedFileTestUtility.h"

void StartBenchEngine()
{
    static const bool started = [] {
        VirtualFileSystem::Create();
        GetVirtualFileSystem()->AcquireMemoryFileSystem();
        RuntimeInitCallbacks::RunInit();
        InitializeEngine();
        InitializeEngineGraphics();
        RecordLoadEvents() = false;
        return true;
    }();
    (void)started;
}

namespace
{
constexpr int kObjects = 10000;
typedef std::chrono::steady_clock Clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Frames are measured in the main thread's processor time, so that being
// preempted on a busy machine does not count as work of either side.
double ThreadMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

const core::string& BenchFile()
{
    static const core::string path = [] {
        StartBenchEngine();
        AssetFields<FileRef> small = MakeAssetData("small", 7);
        TypeTree tree;
        MakeTypeTree(small, "StoredAsset", tree);
        SerializedFileWriter writer;
        const int32_t type = writer.AddType(kStoredAssetClassId, &tree);
        for (int i = 0; i < kObjects; ++i)
        {
            small.m_Value = i;
            dynamic_array<uint8_t> bytes = WriteStream(small);
            writer.AddObject(i + 1, type, bytes.data(), bytes.size());
        }
        writer.WriteToFile("mem:/bench/preload.assets");
        return core::string("mem:/bench/preload.assets");
    }();
    return path;
}

// Untimed: the loaded objects go, the file is closed.
void UnloadBenchFile()
{
    PersistentManager& manager = *GetPersistentManager();
    dynamic_array<int32_t> loaded(kMemTempAlloc);
    manager.LoadedObjectsOfFile(BenchFile(), loaded);
    for (int32_t id : loaded)
        Object::DestroyAndFree(ObjectRegistry::Get()->Find(id));
    manager.ForgetFileObjects(BenchFile());
    manager.CloseFileByPath(BenchFile(), true);
}

class LoadFileOperation : public PreloadManagerOperation
{
public:
    LoadFileOperation() : PreloadManagerOperation(kMemDefault), m_Ids(kMemDefault) {}
    void Perform() override
    {
        LoadProgress progress;
        PersistentManager& manager = *GetPersistentManager();
        manager.LoadFileObjects(BenchFile(), nullptr, nullptr, -1, 0, progress, 0);
        // The activation order is worked out here, off the main thread.
        manager.QueuedIdsInActivationOrder(m_Ids, 0);
    }
    bool IntegrateTimeSliced(int32_t budgetMs) override
    {
        if (GetState() != kPerformed)
            return false;
        PersistentManager& manager = *GetPersistentManager();
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(budgetMs);
        while (m_Next < m_Ids.size())
        {
            if (!manager.TryLockActivation())
                return false;
            manager.ActivateQueuedObject(m_Ids[m_Next++]);
            if ((m_Next & 15) == 0 && Clock::now() >= deadline)
                break;
        }
        return m_Next == m_Ids.size();
    }

private:
    dynamic_array<int32_t> m_Ids;
    size_t m_Next = 0;
};

void Report(benchmark::State& state, double totalMs, double mainThreadMs, double longestFrameMs, int64_t frames)
{
    const double iterations = double(state.iterations());
    state.counters["main_thread_ms"] = benchmark::Counter(mainThreadMs / iterations);
    state.counters["objects_per_s"] = benchmark::Counter(double(kObjects) * iterations * 1000.0 / totalMs);
    state.counters["longest_frame_ms"] = benchmark::Counter(longestFrameMs);
    state.counters["frames"] = benchmark::Counter(double(frames) / iterations);
}

void BM_LoadFileAndActivateOnMainThread(benchmark::State& state)
{
    BenchFile();
    double totalMs = 0, mainMs = 0, longest = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        const double frame = ThreadMilliseconds();
        GetPersistentManager()->LoadFileAndActivate(BenchFile());
        const double ms = ThreadMilliseconds() - frame;
        totalMs += MillisecondsSince(start);
        mainMs += ms;
        longest = std::max(longest, ms);
        ++frames;
        state.PauseTiming();
        UnloadBenchFile();
        state.ResumeTiming();
    }
    Report(state, totalMs, mainMs, longest, frames);
}
BENCHMARK(BM_LoadFileAndActivateOnMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadFileOnLoadingThread(benchmark::State& state)
{
    BenchFile();
    PreloadManager& preload = GetPreloadManager();
    double totalMs = 0, mainMs = 0, longest = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        LoadFileOperation* operation = BRUME_NEW(LoadFileOperation, kMemDefault)();
        preload.AddToQueue(operation);
        while (!operation->IsDone())
        {
            const double frame = ThreadMilliseconds();
            preload.UpdatePreloading();
            const double ms = ThreadMilliseconds() - frame;
            mainMs += ms;
            longest = std::max(longest, ms);
            ++frames;
            // The rest of the frame belongs to the game: a millisecond of
            // other work, during which the loading thread has the processor.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        totalMs += MillisecondsSince(start);
        operation->Release();
        state.PauseTiming();
        UnloadBenchFile();
        state.ResumeTiming();
    }
    Report(state, totalMs, mainMs, longest, frames);
}
BENCHMARK(BM_LoadFileOnLoadingThread)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations != 0)
                for (const auto& [name, counter] : run.counters)
                    m_Counters[run.run_name.function_name][name] = counter.value;
    }
    void PrintRatios()
    {
        auto& ours = m_Counters["BM_LoadFileOnLoadingThread"];
        auto& peer = m_Counters["BM_LoadFileAndActivateOnMainThread"];
        if (peer["objects_per_s"] > 0 && peer["longest_frame_ms"] > 0)
        {
            std::printf("\nRatios (loading thread / main-thread load)\n");
            std::printf("  objects per second          %7.2fx (above 1 is faster)\n",
                        ours["objects_per_s"] / peer["objects_per_s"]);
            std::printf("  main-thread milliseconds    %7.2fx (below 1 is less)\n",
                        ours["main_thread_ms"] / peer["main_thread_ms"]);
            std::printf("  longest main-thread frame   %7.2fx (below 1 stalls less)\n",
                        ours["longest_frame_ms"] / peer["longest_frame_ms"]);
        }
        auto& frames = m_Counters["BM_LoadSceneThroughFrames"];
        auto& atOnce = m_Counters["BM_LoadSceneAtOnce"];
        if (atOnce["main_thread_ms"] > 0 && atOnce["total_ms"] > 0)
        {
            std::printf("\nRatios (scene loaded through frames at the 4 ms budget / LoadScene at once)\n");
            std::printf("  main-thread ms per frame    %7.2fx (below 1 stalls less)\n",
                        frames["frame_ms"] / atOnce["frame_ms"]);
            std::printf("  longest main-thread frame   %7.2fx (below 1 stalls less)\n",
                        frames["longest_frame_ms"] / atOnce["longest_frame_ms"]);
            std::printf("  main-thread ms in all       %7.2fx (below 1 is less)\n",
                        frames["main_thread_ms"] / atOnce["main_thread_ms"]);
            std::printf("  time to completion          %7.2fx (below 1 is faster)\n",
                        frames["total_ms"] / atOnce["total_ms"]);
            std::printf("  frames to completion        %7.0f  (against 1)\n", frames["frames"]);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> m_Counters;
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
    DestroyPreloadManager();
    benchmark::Shutdown();
    return 0;
}
