// Seeded pitches per second on one core: the headless match over the sample
// teams through events 18-24 (23 with its launch and the ball's flight) at
// 60 frames per game second and the steps' time scales. Beside it,
// BallPath::Build alone for the launches of the warm-up match and for the
// ball benchmark's table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "game/core/GameBootstrap.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/ResourceCache.h"
#include "game/match/ball/bench/BallBenchWorld.h"
#include "game/match/MatchSituation.h"
#include "game/match/MatchState.h"
#include "game/match/engine/HeadlessMatch.h"
#include "game/match/engine/MatchRecord.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
constexpr double kTargetMatchesPerSecond = 100.0;
constexpr int32_t kMatchOuts = 54; // nine innings, both halves

double& PitchesPerMatch()
{
    static double pitches = 0.0;
    return pitches;
}

// A warm-up match: the pitches one match (54 outs) takes with the sample
// teams, and the batted balls it launched.
std::vector<ballbench::Launch> Prepare()
{
    std::vector<ballbench::Launch> launches;
    game::HeadlessMatch run;
    sys::Ref<game::MatchRecord> record = game::HeadlessMatch::BuildSampleRecord();
    if (record == nullptr || !run.Start(record.Get(), 1))
        return launches;
    int32_t pitches = 0;
    int32_t outs = 0;
    while (outs < kMatchOuts && pitches < 5000)
    {
        const game::PitchLine line = run.RunPitch();
        ++pitches;
        const game::MatchSituation* situation = run.get_Match()->get_Situation();
        if (line.contact)
            launches.push_back({situation->get_LaunchElevation(), situation->get_LaunchYaw(),
                                situation->get_LaunchSpeed(), situation->get_BattedBallRecordPoint(),
                                situation->get_LaunchCurve(), situation->get_CurveAmount(),
                                situation->get_CurveFraction()});
        outs += line.outs - line.outsBefore > 0 ? line.outs - line.outsBefore : 0;
    }
    run.Stop();
    PitchesPerMatch() = outs > 0 ? pitches * static_cast<double>(kMatchOuts) / outs : 0.0;
    game::GameLogBuffer::get_Instance()->Clear();
    return launches;
}

void BM_SeededPitches(benchmark::State& state)
{
    game::HeadlessMatch run;
    sys::Ref<game::MatchRecord> record = game::HeadlessMatch::BuildSampleRecord();
    if (record == nullptr || !run.Start(record.Get(), 7))
    {
        state.SkipWithError("the sample match did not begin");
        return;
    }
    for (int32_t i = 0; i < 50; ++i) // warm-up
        run.RunPitch();
    int64_t pitches = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(run.RunPitch());
        ++pitches;
        if ((pitches & 255) == 0)
            game::GameLogBuffer::get_Instance()->Clear();
    }
    run.Stop();
    state.SetItemsProcessed(pitches);
    state.counters["pitches/s"] = benchmark::Counter(static_cast<double>(pitches), benchmark::Counter::kIsRate);
    if (PitchesPerMatch() > 0.0)
    {
        state.counters["matches/s"] =
            benchmark::Counter(static_cast<double>(pitches) / PitchesPerMatch(), benchmark::Counter::kIsRate);
        state.counters["pitches/match"] = PitchesPerMatch();
    }
}
BENCHMARK(BM_SeededPitches)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Prints the pitch rate as matches per second against the target.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            auto it = run.counters.find("matches/s");
            if (it != run.counters.end())
                std::printf("matches per second %.1f against the target %.0f: ratio %.2f\n", it->second.value,
                            kTargetMatchesPerSecond, it->second.value / kTargetMatchesPerSecond);
        }
    }
};
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    // As the player starts: files first (the master data is read through them).
    VirtualFileSystem::Create();
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    scriptapitests::StartScriptingApi();
    // The master data first: a table touched before loads nothing afterwards.
    game::ResourceCache::get_Instance()->set_MasterDataFolder(BRUME_SAMPLE_MASTER_DATA);
    game::GameBootstrap::PrepareStart();
    if (!game::GameBootstrap::Initialize())
        return 1;
    ballbench::Start();
    std::vector<ballbench::Launch> launches = Prepare();
    if (!launches.empty())
        ballbench::RegisterBuildBenchmark("BM_BallPathBuild/launches_of_one_match", std::move(launches));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ballbench::Stop();
    CleanupEngine();
    RuntimeInitCallbacks::RunCleanup();
    GetVirtualFileSystem()->ReleaseMemoryFileSystem();
    VirtualFileSystem::Destroy();
    return 0;
}
