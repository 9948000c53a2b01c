// The ball's benchmarks on their own (the match benchmark runs the same
// cases beside its pitch loop).
#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "game/match/ball/bench/BallBenchWorld.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

int main(int argc, char** argv)
{
    InitializeMemory();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    scriptapitests::StartScriptingApi();
    ballbench::Start();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ballbench::Stop();
    CleanupEngine();
    RuntimeInitCallbacks::RunCleanup();
    return 0;
}
