// BallPath::Build alone for a table of batted-ball launches (the launch
// angles and exit speeds of ground balls, line drives and fly balls across
// the field) against the headless stadium: launches per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/core/base/GameLog.h"
#include "game/match/ball/BallPath.h"
#include "game/match/ball/BallPhysics.h"
#include "scripting-api/Core/Quaternion.h"

namespace
{
struct Launch
{
    float elevation, yaw, speedKmh;
};

std::vector<Launch> Launches()
{
    std::vector<Launch> launches;
    for (float elevation = -10.0f; elevation <= 50.0f; elevation += 10.0f)
        for (float yaw = -40.0f; yaw <= 40.0f; yaw += 20.0f)
            for (float speed = 150.0f; speed <= 350.0f; speed += 50.0f)
                launches.push_back({elevation, yaw, speed});
    return launches;
}

void BM_BallPathBuild(benchmark::State& state)
{
    using BrumeEngine::Quaternion;
    using BrumeEngine::Vector3;
    const std::vector<Launch> launches = Launches();
    game::BallPath path;
    auto buildAll = [&] {
        for (const Launch& l : launches)
        {
            path.set_DragModel(true);
            path.Reset();
            path.set_Yaw(l.yaw);
            path.set_Heading(Quaternion::AngleAxis(l.yaw, Vector3::get_up()));
            path.set_Mass(game::BallPhysics::kMass);
            path.set_Elevation(l.elevation);
            path.set_LaunchPosition(Vector3(0.3f, 1.0f, 0.6f));
            benchmark::DoNotOptimize(path.Build(false, false, l.speedKmh));
        }
        game::GameLogBuffer::get_Instance()->Clear();
    };
    buildAll(); // warm-up
    for (auto _ : state)
        buildAll();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(launches.size()));
}
BENCHMARK(BM_BallPathBuild)->Unit(benchmark::kMillisecond);
} // namespace
