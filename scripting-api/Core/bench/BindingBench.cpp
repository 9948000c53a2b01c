// A call through a bound slot (slot load, indirect call, the registered
// wrapper) against a direct call of the same native function, and
// Transform::get_position from the scripting side against the engine's
// Transform::GetWorldPosition, and an engine event's invoke with 1 and 8
// runtime listeners against a loop over std::function. The summary prints
// each as a ratio to its peer of the same run.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Export/MathfBindings.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/BrumeEvent.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
namespace MathfSlots
{
BRUME_MATHF_BINDINGS(BRUME_SCRIPT_SLOT)
}

GameObject* g_Parent = nullptr;
GameObject* g_Child = nullptr;

void BM_BoundSlotCall(benchmark::State& state)
{
    int32_t value = 3;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(MathfSlots::ClosestPowerOfTwo(value));
        value = (value + 1) & 0xFFFF;
    }
}

void BM_DirectNativeCall(benchmark::State& state)
{
    // Through a volatile pointer: the compiler cannot inline the peer
    // either, as the slot's call is indirect.
    int32_t (*volatile function)(int32_t) = &Mathf_ClosestPowerOfTwo;
    int32_t value = 3;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(function(value));
        value = (value + 1) & 0xFFFF;
    }
}

void BM_ScriptingGetPosition(benchmark::State& state)
{
    BrumeEngine::Transform* transform = scriptapitests::Wrap<BrumeEngine::Transform>(g_Child->QueryTransform());
    for (auto _ : state)
    {
        BrumeEngine::Vector3 p = transform->get_position();
        benchmark::DoNotOptimize(p);
    }
}

void BM_EngineGetWorldPosition(benchmark::State& state)
{
    Transform* transform = g_Child->QueryTransform();
    for (auto _ : state)
    {
        Vector3f p = transform->GetWorldPosition();
        benchmark::DoNotOptimize(p);
    }
}

// The listener both sides call: a sum the compiler cannot drop.
class EventSink : public sys::Object
{
    BRUME_SCRIPT_CLASS(EventSink, sys::Object)
public:
    int64_t total = 0;
    void Hear(int32_t value) { total += value; }
};

void BM_EventInvoke(benchmark::State& state)
{
    sys::Ref<EventSink> sink = sys::New<EventSink>();
    sys::Ref<BrumeEngine::Events::BrumeEvent1<int32_t>> event = sys::New<BrumeEngine::Events::BrumeEvent1<int32_t>>();
    for (int64_t i = 0; i < state.range(0); ++i)
        event->AddListener(sys::Delegate::Create(sink.Get(), EventSink::StaticClass()->FindMethod("Hear")).Get());
    int32_t value = 1;
    for (auto _ : state)
        event->Invoke(value++ & 0xFF);
    benchmark::DoNotOptimize(sink->total);
}

void BM_StdFunctionLoop(benchmark::State& state)
{
    int64_t total = 0;
    std::vector<std::function<void(int)>> listeners;
    for (int64_t i = 0; i < state.range(0); ++i)
        listeners.emplace_back([&total](int v) { total += v; });
    int32_t value = 1;
    for (auto _ : state)
    {
        const int v = value++ & 0xFF;
        for (const auto& listener : listeners)
            listener(v);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(total);
}

BENCHMARK(BM_BoundSlotCall);
BENCHMARK(BM_DirectNativeCall);
BENCHMARK(BM_ScriptingGetPosition);
BENCHMARK(BM_EngineGetWorldPosition);
BENCHMARK(BM_EventInvoke)->Arg(1)->Arg(8);
BENCHMARK(BM_StdFunctionLoop)->Arg(1)->Arg(8);
} // namespace

BRUME_SCRIPT_CLASS_IMPL(EventSink, "Bench.dll", "", [](sys::ClassBuilder<EventSink>& c) { c.Method("Hear", &EventSink::Hear); })

int main(int argc, char** argv)
{
    InitializeMemory();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    scriptapitests::StartScriptingApi();
    g_Parent = scriptapitests::MakeGameObject("Parent");
    g_Child = scriptapitests::MakeGameObject("Child", g_Parent);
    g_Parent->QueryTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    g_Child->QueryTransform()->SetLocalPosition(Vector3f(4, 5, 6));
    // Warm-up: binds the slots and touches the hierarchy.
    MathfSlots::ClosestPowerOfTwo(3);
    scriptapitests::Wrap<BrumeEngine::Transform>(g_Child->QueryTransform())->get_position();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("bound call / direct call", {
        {"BM_BoundSlotCall", "BM_DirectNativeCall"},
        {"BM_ScriptingGetPosition", "BM_EngineGetWorldPosition"},
        {"BM_EventInvoke/1", "BM_StdFunctionLoop/1"},
        {"BM_EventInvoke/8", "BM_StdFunctionLoop/8"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    DestroyTestGameObject(g_Parent);
    CleanupEngine();
    RuntimeInitCallbacks::RunCleanup();
    return 0;
}
