// One frame of the default player loop with every system set to the same
// empty function, against a plain array of 112 function pointers calling it;
// and a frame whose fixed-update phase runs five steps, against the same
// calls from a plain array. Prints our time as a ratio to the array's, and
// the ratios of ObjectDeletionBenchmark.cpp and BootConfigBenchmark.cpp.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
__attribute__((noinline)) void EmptySystem()
{
    benchmark::ClobberMemory();
}

double g_Now = 0;
double BenchClock()
{
    return g_Now;
}

// Five fixed steps of 0.02 s per frame.
__attribute__((noinline)) void AdvanceTime()
{
    g_Now += 0.1;
    GetTimeManager().Update();
}

PlayerLoopFunction g_Array[kPlayerLoopSystemCount];

void SetAllSystems(PlayerLoopFunction function)
{
    for (PlayerLoopFunction& entry : GetPlayerLoopCallbacks().systems)
        entry = function;
}

void BM_PlayerLoopRun(benchmark::State& state)
{
    SetAllSystems(&EmptySystem);
    GameManagerTable::Set(kTimeManagerSlot, nullptr);
    for (auto _ : state)
        PlayerLoopRun();
}

void BM_FunctionArray(benchmark::State& state)
{
    for (PlayerLoopFunction& entry : g_Array)
        entry = &EmptySystem;
    for (auto _ : state)
    {
        PlayerLoopFunction* volatile table = g_Array;
        for (int i = 0; i < kPlayerLoopSystemCount; ++i)
            if (PlayerLoopFunction f = table[i])
                f();
    }
}

TimeManager* MakeTimeManager()
{
    static TimeManager* s_Time = static_cast<TimeManager*>(Object::Produce(
        &TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    return s_Time;
}

void BM_PlayerLoopRunFiveFixedSteps(benchmark::State& state)
{
    SetAllSystems(&EmptySystem);
    GetPlayerLoopCallbacks().systems[kInitialization_PlayerUpdateTime] = &AdvanceTime;
    TimeManager* time = MakeTimeManager();
    GameManagerTable::Set(kTimeManagerSlot, time);
    time->ResetTime(true);
    PlayerLoopRun();
    PlayerLoopRun();
    for (auto _ : state)
        PlayerLoopRun();
    GameManagerTable::Set(kTimeManagerSlot, nullptr);
}

// The same work from a plain array: the time update, the 100 systems outside
// the fixed phase, five times the 12 fixed systems each after its step test.
void BM_FunctionArrayFiveFixedSteps(benchmark::State& state)
{
    for (PlayerLoopFunction& entry : g_Array)
        entry = &EmptySystem;
    TimeManager* time = MakeTimeManager();
    GameManagerTable::Set(kTimeManagerSlot, time);
    time->ResetTime(true);
    AdvanceTime();
    AdvanceTime();
    while (time->StepFixedTime())
    {
    }
    for (auto _ : state)
    {
        PlayerLoopFunction* volatile table = g_Array;
        AdvanceTime();
        for (int i = 1; i < kFixedUpdate_ClearLines; ++i)
            table[i]();
        while (time->StepFixedTime())
            for (int i = kFixedUpdate_ClearLines; i < kPreUpdate_PhysicsUpdate; ++i)
                table[i]();
        for (int i = kPreUpdate_PhysicsUpdate; i < kPlayerLoopSystemCount; ++i)
            table[i]();
    }
    GameManagerTable::Set(kTimeManagerSlot, nullptr);
}

BENCHMARK(BM_PlayerLoopRun);
BENCHMARK(BM_FunctionArray);
BENCHMARK(BM_PlayerLoopRunFiveFixedSteps);
BENCHMARK(BM_FunctionArrayFiveFixedSteps);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations != 0)
            {
                m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
                m_CpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
    }
    void PrintRatios() const
    {
        std::printf("\nRatios (player loop / plain function array), time per frame:\n");
        const std::pair<const char*, const char*> pairs[] = {
            {"BM_PlayerLoopRun", "BM_FunctionArray"},
            {"BM_PlayerLoopRunFiveFixedSteps", "BM_FunctionArrayFiveFixedSteps"},
        };
        for (const auto& [ours, peer] : pairs)
        {
            auto a = m_Times.find(ours), b = m_Times.find(peer);
            if (a != m_Times.end() && b != m_Times.end() && b->second > 0)
                std::printf("  %-34s %6.2fx  (%.1f vs %.1f ns)\n", ours, a->second / b->second, a->second, b->second);
        }
        // Deletion and collection (ObjectDeletionBenchmark.cpp): the
        // collection in wall time, the deletion in the main thread's time.
        std::printf("\nRatios (ours / peer):\n");
        Print("BM_UnloadUnusedAssets/real_time", "BM_PlainMark/real_time", m_Times);
        Print("BM_BatchDeleteObjects", "BM_DestroyAndFreeEach", m_CpuTimes);

        // Start-up options (BootConfigBenchmark.cpp): against the plain map at
        // each size, and the time per key at the largest size against the
        // smallest (near 1 when filling is linear).
        std::printf("\nStart-up options, ours / plain map, and time per key at 100000 / at 1000:\n");
        for (const char* kind : {"Text", "Arguments"})
        {
            for (const char* size : {"1000", "10000", "100000"})
                Print(("BM_BootConfig" + std::string(kind) + "/" + size).c_str(),
                      ("BM_PlainMap" + std::string(kind) + "/" + size).c_str(), m_Times);
            const auto large = m_Times.find("BM_BootConfig" + std::string(kind) + "/100000");
            const auto small = m_Times.find("BM_BootConfig" + std::string(kind) + "/1000");
            if (large != m_Times.end() && small != m_Times.end() && small->second > 0)
                std::printf("  %-34s %6.2fx per key\n", ("BM_BootConfig" + std::string(kind)).c_str(),
                            large->second / 100.0 / small->second);
        }
    }

private:
    static void Print(const char* ours, const char* peer, const std::map<std::string, double>& times)
    {
        auto a = times.find(ours), b = times.find(peer);
        if (a != times.end() && b != times.end() && b->second > 0)
            std::printf("  %-34s %6.3fx  (%.3f vs %.3f ms)\n", ours, a->second / b->second, a->second, b->second);
    }
    std::map<std::string, double> m_Times;
    std::map<std::string, double> m_CpuTimes;
};
}

int main(int argc, char** argv)
{
    InitializeMemory();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    SetTimeManagerClock(&BenchClock);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Builds the default tree before timing.
    PlayerLoopRun();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    CleanupPlayerLoop();
    return 0;
}
