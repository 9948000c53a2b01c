// GameObject::GetComponent<T> and Component::GetComponent<T> on a game object
// with eight components (the transform, six native test components, a game
// script last), for an engine class and for a script class, against the
// engine's own lookups on the same object: QueryComponentByType and the
// component query by scripting type. The summary prints each ratio.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/ScriptingComponentQuery.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
class Runner : public BrumeEngine::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(Runner, BrumeEngine::MonoBehaviour)
};

GameObject* g_Object = nullptr;
BrumeEngine::GameObject* g_Wrapper = nullptr;
BrumeEngine::Component* g_Script = nullptr;

void BM_GameObjectGetComponentEngine(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_Wrapper->GetComponent<BrumeEngine::Transform>());
}

void BM_ComponentGetComponentEngine(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_Script->GetComponent<BrumeEngine::Transform>());
}

void BM_QueryComponentByType(benchmark::State& state)
{
    const TypeRecord* type = TypeOf<Transform>();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_Object->QueryComponentByType(type));
}

void BM_GameObjectGetComponentScript(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_Wrapper->GetComponent<Runner>());
}

void BM_ComponentGetComponentScript(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_Script->GetComponent<Runner>());
}

void BM_NativeScriptClassQuery(benchmark::State& state)
{
    ScriptingComponentQueryRecord query;
    query.gameObject = g_Object;
    query.type = BrumeEngine::TypeOfClass<Runner>();
    query.single = 1;
    query.includeInactive = 1;
    for (auto _ : state)
    {
        ScriptingExceptionPtr exception = nullptr;
        benchmark::DoNotOptimize(ScriptingComponentQuery(query, &exception));
    }
}

BENCHMARK(BM_GameObjectGetComponentEngine);
BENCHMARK(BM_ComponentGetComponentEngine);
BENCHMARK(BM_QueryComponentByType);
BENCHMARK(BM_GameObjectGetComponentScript);
BENCHMARK(BM_ComponentGetComponentScript);
BENCHMARK(BM_NativeScriptClassQuery);
} // namespace

BRUME_SCRIPT_CLASS_IMPL(Runner, "Bench.dll", "", [](sys::ClassBuilder<Runner>&) {})

int main(int argc, char** argv)
{
    InitializeMemory();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    scriptapitests::StartScriptingApi();
    g_Object = scriptapitests::MakeGameObject("Eight");
    for (int i = 0; i < 6; ++i)
        g_Object->AddComponentInternal(NewTestObject<TestComponent>());
    g_Wrapper = scriptapitests::Wrap<BrumeEngine::GameObject>(g_Object);
    g_Script = g_Wrapper->AddComponent<Runner>();
    if (g_Script == nullptr || g_Object->GetComponentCount() != 8)
    {
        fprintf(stderr, "the object has %d components\n", int(g_Object->GetComponentCount()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("GetComponent<T> / engine lookup", {
        {"BM_GameObjectGetComponentEngine", "BM_QueryComponentByType"},
        {"BM_ComponentGetComponentEngine", "BM_QueryComponentByType"},
        {"BM_GameObjectGetComponentScript", "BM_NativeScriptClassQuery"},
        {"BM_ComponentGetComponentScript", "BM_NativeScriptClassQuery"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    DestroyTestGameObject(g_Object);
    CleanupEngine();
    RuntimeInitCallbacks::RunCleanup();
    return 0;
}
