// Script components against plain C++: a coroutine that yields null resumed
// through the delayed-call run (continuation, InvokeMoveNext, the routine)
// against the same kind of C++20 coroutine resumed by its handle; Update of
// 1,000 script components through the behaviour manager against a loop of
// virtual calls. Prints our time as a ratio to the peer's.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/Allocator/BenchHandleLoop.h"
#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace
{
constexpr int kCount = 1000;

int g_Updates = 0;
int g_Steps = 0;

class Spinner : public sctests::MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(Spinner, sctests::MonoBehaviourWrapper)
public:
    sys::Routine Spin()
    {
        for (;;)
        {
            ++g_Steps;
            co_yield nullptr;
        }
    }
};

class Ticker : public sctests::MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(Ticker, sctests::MonoBehaviourWrapper)
public:
    void Update() { ++g_Updates; }
};

// The script test world, driven from outside a test.
class World : public sctests::ScriptWorld
{
public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    void TestBody() override {}
    using sctests::ScriptWorld::AddScript;
    using sctests::ScriptWorld::MakeObject;
    TimeManager& Time() { return *m_Time; }
    DelayedCallManager& Calls() { return *m_Calls; }
};

void BM_ScriptCoroutineResume(benchmark::State& state)
{
    World world;
    world.Start();
    GameObject* go = world.MakeObject("spinner");
    MonoBehaviour* behaviour = world.AddScript(*go, Spinner::StaticClass());
    for (int i = 0; i < kCount; ++i)
        behaviour->StartCoroutineByName("Spin", nullptr);
    const int before = g_Steps;
    for (auto _ : state)
    {
        // A frame: the clock moves on, the dynamic-rate run resumes them all.
        world.Time().Update();
        world.Calls().Update(DelayedCallManager::kRunDynamicFrameRate);
    }
    state.counters["resumes"] = benchmark::Counter(double(g_Steps - before), benchmark::Counter::kAvgIterations);
    world.Stop();
}

void BM_HandleResume(benchmark::State& state)
{
    std::vector<BenchHandleLoop> loops;
    for (int i = 0; i < kCount; ++i)
        loops.push_back(BenchSpin(&g_Steps));
    const int before = g_Steps;
    for (auto _ : state)
        for (BenchHandleLoop& loop : loops)
            loop.handle.resume();
    state.counters["resumes"] = benchmark::Counter(double(g_Steps - before), benchmark::Counter::kAvgIterations);
    for (BenchHandleLoop& loop : loops)
        loop.handle.destroy();
}

void BM_ScriptUpdates(benchmark::State& state)
{
    World world;
    world.Start();
    for (int i = 0; i < kCount; ++i)
        world.AddScript(*world.MakeObject("ticker"), Ticker::StaticClass());
    GetBehaviourManager().Update(); // Start runs first
    for (auto _ : state)
        GetBehaviourManager().Update();
    benchmark::DoNotOptimize(g_Updates);
    world.Stop();
}

struct Updatable
{
    virtual ~Updatable() = default;
    virtual void Update() = 0;
};
struct Counter : Updatable
{
    void Update() override { ++g_Updates; }
};

void BM_VirtualUpdates(benchmark::State& state)
{
    std::vector<std::unique_ptr<Updatable>> objects;
    for (int i = 0; i < kCount; ++i)
        objects.push_back(std::make_unique<Counter>());
    for (auto _ : state)
        for (const std::unique_ptr<Updatable>& object : objects)
        {
            Updatable* volatile target = object.get();
            target->Update();
        }
    benchmark::DoNotOptimize(g_Updates);
}

BENCHMARK(BM_ScriptCoroutineResume);
BENCHMARK(BM_HandleResume);
BENCHMARK(BM_ScriptUpdates);
BENCHMARK(BM_VirtualUpdates);
} // namespace

BRUME_SCRIPT_CLASS_IMPL(Spinner, "Game.dll", "", [](sys::ClassBuilder<Spinner>& c) { c.Method("Spin", &Spinner::Spin); })
BRUME_SCRIPT_CLASS_IMPL(Ticker, "Game.dll", "", [](sys::ClassBuilder<Ticker>& c) { c.Method("Update", &Ticker::Update); })

int main(int argc, char** argv)
{
    InitializeMemory();
    VirtualFileSystem::Create();
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("script components / C++", {
        {"BM_ScriptCoroutineResume", "BM_HandleResume"},
        {"BM_ScriptUpdates", "BM_VirtualUpdates"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    CleanupEngine();
    RuntimeInitCallbacks::RunCleanup();
    GetVirtualFileSystem()->ReleaseMemoryFileSystem();
    VirtualFileSystem::Destroy();
    return 0;
}
