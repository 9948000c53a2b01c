// Script coroutines resumed once a frame through the engine's scheduler
// (delayed-call run, InvokeMoveNext, the routine, the yielded instruction)
// against the same C++20 coroutine resumed by its handle: after
// WaitForSeconds(0), and after a custom wait instruction whose condition is
// met at its first poll. Prints ns per resume and our time as a ratio to the
// peer's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Allocator/BenchHandleLoop.h"
#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/scripting-runtime/Routine.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/AsyncOperation.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/Core/WaitForRealtimeSeconds.h"
#include "scripting-api/Core/YieldInstructions.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
constexpr int kCount = 1000;
int g_Steps = 0;

// Met at its first poll: the waiting coroutine goes on in the same frame.
class Ready : public BrumeEngine::CustomWaitInstruction
{
    BRUME_SCRIPT_CLASS(Ready, BrumeEngine::CustomWaitInstruction)
public:
    bool get_stillWaiting() override { return false; }
};

class Pitcher : public BrumeEngine::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(Pitcher, BrumeEngine::MonoBehaviour)
public:
    sys::Routine WaitZero()
    {
        sys::Ref<BrumeEngine::WaitForSeconds> wait = sys::New<BrumeEngine::WaitForSeconds>(0.0f);
        for (;;)
        {
            ++g_Steps;
            co_yield wait;
        }
    }
    sys::Routine WaitCustom()
    {
        sys::Ref<Ready> ready = sys::New<Ready>();
        for (;;)
        {
            ++g_Steps;
            co_yield ready;
        }
    }
};

// A frame: the clock moves on, the dynamic-rate run resumes what is due.
void Frame()
{
    GetTimeManager().Update();
    GetDelayedCallManager().Update(DelayedCallManager::kRunDynamicFrameRate);
}

void RunScriptCoroutines(benchmark::State& state, const char* routine)
{
    sys::Ref<BrumeEngine::GameObject> go = BrumeEngine::GameObject::Create(sys::String::NewUTF8("Pitcher"));
    Pitcher* pitcher = go->AddComponent<Pitcher>();
    for (int i = 0; i < kCount; ++i)
        pitcher->StartCoroutine(routine);
    Frame();
    const int before = g_Steps;
    for (auto _ : state)
        Frame();
    const double resumes = double(g_Steps - before);
    state.counters["resumes"] = benchmark::Counter(resumes, benchmark::Counter::kAvgIterations);
    state.counters["ns_per_resume"] =
        benchmark::Counter(resumes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    BrumeEngine::Object::DestroyImmediate(go.Get());
    go = nullptr;
    sys::RuntimeCollectPending();
}

void BM_ScriptWaitForSecondsZero(benchmark::State& state)
{
    RunScriptCoroutines(state, "WaitZero");
}

void BM_ScriptCustomWait(benchmark::State& state)
{
    RunScriptCoroutines(state, "WaitCustom");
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
    const double resumes = double(g_Steps - before);
    state.counters["resumes"] = benchmark::Counter(resumes, benchmark::Counter::kAvgIterations);
    state.counters["ns_per_resume"] =
        benchmark::Counter(resumes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (BenchHandleLoop& loop : loops)
        loop.handle.destroy();
}

BENCHMARK(BM_ScriptWaitForSecondsZero);
BENCHMARK(BM_ScriptCustomWait);
BENCHMARK(BM_HandleResume);
} // namespace

BRUME_SCRIPT_CLASS_IMPL(Ready, "Bench.dll", "", [](sys::ClassBuilder<Ready>& c) {
    c.Method("get_stillWaiting", &Ready::get_stillWaiting, sys::kMethodVirtual);
})
BRUME_SCRIPT_CLASS_IMPL(Pitcher, "Bench.dll", "", [](sys::ClassBuilder<Pitcher>& c) {
    c.Method("WaitZero", &Pitcher::WaitZero).Method("WaitCustom", &Pitcher::WaitCustom);
})

int main(int argc, char** argv)
{
    InitializeMemory();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    scriptapitests::StartScriptingApi();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("script coroutine / C++20 handle", {
        {"BM_ScriptWaitForSecondsZero", "BM_HandleResume"},
        {"BM_ScriptCustomWait", "BM_HandleResume"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    CleanupEngine();
    RuntimeInitCallbacks::RunCleanup();
    return 0;
}
