#pragma once
// What the ball's benchmark needs around it: a physics manager, the headless
// stadium and the ball's tables with the sample values. Call Start after the
// engine and the scripting API are up, Stop before the engine goes.
#include <vector>

#include "scripting-api/Core/Vectors.h"

namespace ballbench
{
void Start();
void Stop();

// A batted-ball launch as the ball starts its flight.
struct Launch
{
    float elevation = 0.0f;
    float yaw = 0.0f;
    float speedKmh = 0.0f;
    BrumeEngine::Vector3 position{0.3f, 1.0f, 0.6f};
    bool curve = false;
    float curveAngle = 0.0f;
    float curveStartFraction = 0.0f;
};

// Registers a BallPath::Build case over the launches (launches per second).
void RegisterBuildBenchmark(const char* name, std::vector<Launch> launches);
} // namespace ballbench
