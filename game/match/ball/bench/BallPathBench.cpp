// BallPath::Build alone for a table of batted-ball launches (the launch
// angles and exit speeds of ground balls, line drives and fly balls across
// the field) against the headless stadium: launches per second. Other
// launch lists (the match benchmark's own) register the same case.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "game/core/base/GameLog.h"
#include "game/match/ball/bench/BallBenchWorld.h"
#include "game/match/ball/BallPath.h"
#include "game/match/ball/BallPhysics.h"
#include "scripting-api/Core/Quaternion.h"

namespace
{
using ballbench::Launch;

std::vector<Launch> Launches()
{
    std::vector<Launch> launches;
    for (float elevation = -10.0f; elevation <= 50.0f; elevation += 10.0f)
        for (float yaw = -40.0f; yaw <= 40.0f; yaw += 20.0f)
            for (float speed = 150.0f; speed <= 350.0f; speed += 50.0f)
                launches.push_back({elevation, yaw, speed});
    return launches;
}

// As the ball starts a batted flight: one more degree after a failed build,
// up to 90.
void BuildAll(benchmark::State& state, const std::vector<Launch>& launches)
{
    using BrumeEngine::Quaternion;
    using BrumeEngine::Vector3;
    game::BallPath path;
    auto buildAll = [&] {
        for (const Launch& l : launches)
        {
            path.set_DragModel(true);
            path.Reset();
            path.set_Yaw(l.yaw);
            path.set_Heading(Quaternion::AngleAxis(l.yaw, Vector3::get_up()));
            path.set_Mass(game::BallPhysics::kMass);
            path.set_LaunchPosition(l.position);
            path.set_Curve(l.curve);
            path.set_CurveAngle(l.curveAngle);
            path.set_CurveStartFraction(l.curveStartFraction);
            for (float elevation = l.elevation; elevation <= 90.0f; elevation += 1.0f)
            {
                path.set_Elevation(elevation);
                if (path.Build(false, false, l.speedKmh))
                    break;
            }
            benchmark::DoNotOptimize(path.get_TotalTime());
        }
        game::GameLogBuffer::get_Instance()->Clear();
    };
    buildAll(); // warm-up
    for (auto _ : state)
        buildAll();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(launches.size()));
}

void BM_BallPathBuild(benchmark::State& state) { BuildAll(state, Launches()); }
BENCHMARK(BM_BallPathBuild)->Unit(benchmark::kMillisecond);
} // namespace

void ballbench::RegisterBuildBenchmark(const char* name, std::vector<Launch> launches)
{
    benchmark::RegisterBenchmark(name, [launches = std::move(launches)](benchmark::State& state) {
        BuildAll(state, launches);
    })->Unit(benchmark::kMillisecond);
}
