// A scene of 10,000 objects (5,000 game objects with their transforms, 100
// roots of 49 children each) and a shared-assets file of 100 assets, loaded
// additively through frames of the preload manager at the loading thread's
// 4 ms budget, against the synchronous LoadScene of the same files. Compared:
// the main thread's processor milliseconds per frame and in all, the longest
// frame, the time and the frames to completion. Between frames the game's
// main thread sleeps a millisecond.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <time.h>

#include "Runtime/Misc/SceneObjectUnloading.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/bench/PreloadBenchmark.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/tests/StoredHierarchy.h"
#include "serialize/PersistentManager.h"
#include "serialize/tests/SerializedFileTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
using namespace storedhierarchy;
typedef std::chrono::steady_clock Clock;

constexpr int kRoots = 100;
constexpr int kChildrenPerRoot = 49;
constexpr int kAssets = 100;
const char* const kSceneFile = "mem:/bench/scene-level";
const char* const kAssetsFile = "mem:/bench/scene-sharedassets.assets";

double ThreadMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

void WriteBenchScene()
{
    static const bool written = [] {
        StartBenchEngine();
        SerializedFileWriter scene;
        int64_t next = 1;
        for (int r = 0; r < kRoots; ++r)
        {
            const int64_t rootObject = next, rootTransform = next + 1;
            next += 2;
            StoredGameObject root;
            root.m_Name = "Root";
            root.m_Component.emplace_back().component = Local<ComponentRef>(rootTransform);
            StoredTransform transform;
            transform.m_GameObject = Local<GameObjectRef>(rootObject);
            for (int c = 0; c < kChildrenPerRoot; ++c)
            {
                const int64_t childObject = next, childTransformId = next + 1;
                next += 2;
                StoredGameObject child;
                child.m_Name = "Child";
                child.m_Component.emplace_back().component = Local<ComponentRef>(childTransformId);
                StoredTransform childTransform;
                childTransform.m_GameObject = Local<GameObjectRef>(childObject);
                childTransform.m_Father = Local<TransformRef>(rootTransform);
                transform.m_Children.push_back(Local<TransformRef>(childTransformId));
                AddStoredData(scene, childObject, 1, "GameObject", child);
                AddStoredData(scene, childTransformId, 4, "Transform", childTransform);
            }
            AddStoredData(scene, rootObject, 1, "GameObject", root);
            AddStoredData(scene, rootTransform, 4, "Transform", transform);
        }
        scene.WriteToFile(kSceneFile);

        SerializedFileWriter assets;
        for (int i = 0; i < kAssets; ++i)
        {
            AssetFields<FileRef> asset = MakeAssetData("asset", i);
            AddStoredData(assets, i + 2, kStoredAssetClassId, "StoredAsset", asset);
        }
        assets.WriteToFile(kAssetsFile);
        return true;
    }();
    (void)written;
}

// Untimed: the loaded scene and its objects go; the assets stay loaded, as
// they do for the other side.
void UnloadBenchScene()
{
    UnloadSceneObjects();
}

BrumeScene* StartLoad(LoadSceneOperation*& operation)
{
    BrumeScene* scene = nullptr;
    operation = GetSceneManager().LoadSceneAsync(core::string("Assets/Bench.brume"), core::string(kSceneFile),
                                                 core::string(kAssetsFile), nullptr, -1, LoadSceneOperation::kAdditive,
                                                 false, &scene);
    return scene;
}

void Report(benchmark::State& state, double totalMs, double mainMs, double longestMs, int64_t frames)
{
    const double iterations = double(state.iterations());
    state.counters["main_thread_ms"] = benchmark::Counter(mainMs / iterations);
    state.counters["frame_ms"] = benchmark::Counter(mainMs / double(frames));
    state.counters["longest_frame_ms"] = benchmark::Counter(longestMs);
    state.counters["total_ms"] = benchmark::Counter(totalMs / iterations);
    state.counters["frames"] = benchmark::Counter(double(frames) / iterations);
}

void BM_LoadSceneAtOnce(benchmark::State& state)
{
    WriteBenchScene();
    // Warm-up: the first load touches fresh pages and opens the files.
    GetSceneManager().LoadScene(core::string("Assets/Bench.brume"), core::string(kSceneFile), core::string(kAssetsFile),
                                nullptr, -1, LoadSceneOperation::kAdditive);
    UnloadBenchScene();
    double totalMs = 0, mainMs = 0, longest = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        const double frame = ThreadMilliseconds();
        GetSceneManager().LoadScene(core::string("Assets/Bench.brume"), core::string(kSceneFile),
                                    core::string(kAssetsFile), nullptr, -1, LoadSceneOperation::kAdditive);
        const double ms = ThreadMilliseconds() - frame;
        totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        mainMs += ms;
        longest = std::max(longest, ms);
        ++frames;
        state.PauseTiming();
        UnloadBenchScene();
        state.ResumeTiming();
    }
    Report(state, totalMs, mainMs, longest, frames);
}
BENCHMARK(BM_LoadSceneAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadSceneThroughFrames(benchmark::State& state)
{
    WriteBenchScene();
    PreloadManager& preload = GetPreloadManager();
    double totalMs = 0, mainMs = 0, longest = 0;
    int64_t frames = 0;
    bool warm = false;
    for (auto _ : state)
    {
        if (!warm)
        {
            state.PauseTiming();
            LoadSceneOperation* operation = nullptr;
            StartLoad(operation);
            while (!operation->IsDone())
                preload.UpdatePreloading();
            operation->Release();
            UnloadBenchScene();
            warm = true;
            state.ResumeTiming();
        }
        const Clock::time_point start = Clock::now();
        LoadSceneOperation* operation = nullptr;
        StartLoad(operation);
        while (!operation->IsDone())
        {
            const double frame = ThreadMilliseconds();
            preload.UpdatePreloading();
            const double ms = ThreadMilliseconds() - frame;
            mainMs += ms;
            longest = std::max(longest, ms);
            ++frames;
            // The rest of the frame belongs to the game.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        operation->Release();
        state.PauseTiming();
        UnloadBenchScene();
        state.ResumeTiming();
    }
    Report(state, totalMs, mainMs, longest, frames);
}
BENCHMARK(BM_LoadSceneThroughFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
