#pragma once

// Runs a device frame and its direct-GL peer in turn, each timed alone, and
// sets the counters device_fps, direct_fps and their ratio. The direct calls
// bypass the device's GL state cache, so the device forgets its view of the
// state around them (outside the timings).

#include <benchmark/benchmark.h>

#include <chrono>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

template <typename Ours, typename Direct>
void RunPairedFrames(benchmark::State& state, GfxDeviceGLES& device, int warmFrames, Ours&& ours, Direct&& direct)
{
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (int warm = 0; warm < warmFrames; ++warm)
    {
        ours(warm);
        device.InvalidateState();
        direct(warm);
        device.InvalidateState();
    }
    double oursSeconds = 0, directSeconds = 0;
    int frame = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        ours(frame);
        oursSeconds += seconds(start);
        state.PauseTiming();
        device.InvalidateState();
        state.ResumeTiming();
        start = Clock::now();
        direct(frame);
        directSeconds += seconds(start);
        state.PauseTiming();
        device.InvalidateState();
        state.ResumeTiming();
        ++frame;
    }
    const double frames = double(state.iterations());
    state.counters["device_fps"] = frames / oursSeconds;
    state.counters["direct_fps"] = frames / directSeconds;
    state.counters["ratio_device_to_direct"] = (frames / oursSeconds) / (frames / directSeconds);
}
