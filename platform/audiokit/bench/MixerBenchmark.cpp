// Mixing N voices (44.1 kHz stereo sounds resampled to a 48 kHz stereo
// output, through nested channel groups and one filter DSP) against a plain
// loop that sums the same decoded buffers with per-voice gains.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "platform/audiokit/AudioKit.h"
#include "platform/audiokit/tests/WavBytes.h"

using namespace audiokit;

namespace
{
constexpr int kBlock = 1024;
constexpr int kSoundFrames = 44100;

std::vector<uint8_t> StereoWav(int seed)
{
    std::vector<int16_t> pcm;
    for (int i = 0; i < kSoundFrames; ++i)
    {
        pcm.push_back(int16_t(8000 * std::sin(0.01 * (i + seed))));
        pcm.push_back(int16_t(8000 * std::cos(0.013 * (i + seed))));
    }
    return MakeWav(1, 2, 44100, 16, Pcm16(pcm));
}

Result Halve(DSPState*, float* in, float* out, unsigned length, int channels, int)
{
    for (unsigned i = 0; i < length * unsigned(channels); ++i)
        out[i] = in[i] * 0.5f;
    return kOK;
}

void BM_KitMix(benchmark::State& state)
{
    const int voices = int(state.range(0));
    System* system = nullptr;
    System::Create(&system);
    system->setOutput(kOutputNoSoundManual);
    system->setSoftwareFormat(48000, 2);
    system->setDSPBufferSize(kBlock, 2);
    // Every voice real: virtual ones would skip the mixing the naive loop does.
    system->setSoftwareChannels(voices);
    system->init(voices, 0, nullptr);
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    ChannelGroup* music = nullptr;
    system->createChannelGroup("music", &music);
    ChannelGroup* groups[4];
    for (ChannelGroup*& group : groups)
    {
        system->createChannelGroup("voices", &group);
        music->addGroup(group);
    }
    DSPDescription filter;
    filter.read = &Halve;
    DSP* dsp = nullptr;
    system->createDSP(&filter, &dsp);
    music->addDSP(dsp, nullptr);
    std::vector<std::vector<uint8_t>> files;
    for (int v = 0; v < voices; ++v)
    {
        files.push_back(StereoWav(v));
        CreateSoundExInfo info;
        info.cbsize = sizeof info;
        info.length = files.back().size();
        Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(files.back().data()), kModeOpenMemory | kModeLoopNormal, &info, &sound);
        Channel* channel = nullptr;
        system->playSound(kChannelFree, sound, false, &channel);
        channel->setChannelGroup(groups[v % 4]);
        channel->setVolume(0.1f + 0.001f * float(v));
    }
    std::vector<float> out(size_t(kBlock) * 2);
    system->mix(out.data(), kBlock);  // warm up
    for (auto _ : state)
    {
        system->mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBlock) * voices);
    system->release();
}

void BM_NaiveSum(benchmark::State& state)
{
    const int voices = int(state.range(0));
    std::vector<std::vector<float>> buffers;
    std::vector<float> gains;
    std::vector<size_t> positions(size_t(voices), 0);
    for (int v = 0; v < voices; ++v)
    {
        std::vector<float> decoded;
        for (int i = 0; i < kSoundFrames; ++i)
        {
            decoded.push_back(float(int16_t(8000 * std::sin(0.01 * (i + v)))) / 32768.0f);
            decoded.push_back(float(int16_t(8000 * std::cos(0.013 * (i + v)))) / 32768.0f);
        }
        buffers.push_back(std::move(decoded));
        gains.push_back(0.1f + 0.001f * float(v));
    }
    std::vector<float> out(size_t(kBlock) * 2);
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < voices; ++v)
        {
            const float* data = buffers[size_t(v)].data();
            const float gain = gains[size_t(v)];
            size_t position = positions[size_t(v)];
            for (int i = 0; i < kBlock; ++i)
            {
                out[size_t(i) * 2] += data[position * 2] * gain;
                out[size_t(i) * 2 + 1] += data[position * 2 + 1] * gain;
                if (++position == size_t(kSoundFrames))
                    position = 0;
            }
            positions[size_t(v)] = position;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBlock) * voices);
}
}

BENCHMARK(BM_KitMix)->Arg(32)->Arg(256);
BENCHMARK(BM_NaiveSum)->Arg(32)->Arg(256);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("kit mixer / naive sum", {{"BM_KitMix", "BM_NaiveSum"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
