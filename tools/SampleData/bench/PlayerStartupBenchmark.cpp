// Engine start to the end of the first frame on the sample bundle (runtime
// core, both initialisation stages with a recording device, level0 loaded,
// one player-loop run) against the persistent manager loading the same four
// files alone on an engine already started. Every iteration runs in a child
// process, since the runtime starts once per process; the child reports the
// time of the measured part through a pipe.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/CommandLine.h"
#include "serialize/PersistentManager.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const char kBundle[] = BRUME_SAMPLE_BUNDLE;
const char kData[] = BRUME_SAMPLE_BUNDLE "/Data";

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The child's measured seconds, or a negative value when it failed.
double InChildProcess(double (*body)())
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        close(channel[0]);
        // The engine's start-up lines would drown the results.
        SetLogPrintHook([](LogType, const char*, va_list) { return false; });
        const double seconds = body();
        const ssize_t written = write(channel[1], &seconds, sizeof(seconds));
        _exit(written == ssize_t(sizeof(seconds)) ? 0 : 1);
    }
    close(channel[1]);
    double seconds = -1;
    if (child < 0 || read(channel[0], &seconds, sizeof(seconds)) != ssize_t(sizeof(seconds)))
        seconds = -1;
    close(channel[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return seconds;
}

double EngineStartToFirstFrame()
{
    RecordingGfxDevice device;
    const Clock::time_point start = Clock::now();
    PlayerRuntimeInitCore();
    bool ok = PlayerInitEngineNoGraphics(core::string(kData), core::string(kBundle));
    SetGfxDevice(&device);
    ok = ok && PlayerInitEngineGraphics();
    if (ok)
    {
        PlayerLoadFirstScene(false);
        SetBatchMode(false);
        SetPlayerFrameIsRegularStep(true);
        PlayerLoopRun();
    }
    return ok ? Seconds(start) : -1;
}

double PersistentManagerLoadsTheFiles()
{
    PlayerRuntimeInitCore();
    InitializeEngine();
    SetCurrentDirectory(kData);
    PersistentManager& files = *GetPersistentManager();
    const Clock::time_point start = Clock::now();
    int32_t failures = 0;
    for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets", "level0", "sharedassets0.assets"})
        failures += files.LoadFileAndActivate(core::string(name));
    return failures == 0 ? Seconds(start) : -1;
}

void Measure(benchmark::State& state, double (*body)())
{
    for (auto _ : state)
    {
        const double seconds = InChildProcess(body);
        if (seconds < 0)
        {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_EngineStartToFirstFrame(benchmark::State& state)
{
    Measure(state, &EngineStartToFirstFrame);
}
void BM_PersistentManagerLoadsTheFourFiles(benchmark::State& state)
{
    Measure(state, &PersistentManagerLoadsTheFiles);
}
BENCHMARK(BM_EngineStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PersistentManagerLoadsTheFourFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter("engine start to first frame / persistent manager loading the four files",
                                {{"BM_EngineStartToFirstFrame", "BM_PersistentManagerLoadsTheFourFiles"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
