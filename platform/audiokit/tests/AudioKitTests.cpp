#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/audiokit/AudioKit.h"
#include "platform/audiokit/WavReader.h"
#include "platform/audiokit/tests/WavBytes.h"

using namespace audiokit;

namespace
{
const int kRate = 48000;

class AudioKit : public ::testing::Test
{
protected:
    void SetUp() override { Start(kOutputNoSoundManual, nullptr, 4); }
    void TearDown() override
    {
        if (m_System)
            m_System->release();
    }

    void Start(int output, const char* path, int channels)
    {
        if (m_System)
            m_System->release();
        ASSERT_EQ(kOK, System::Create(&m_System));
        ASSERT_EQ(kOK, m_System->setOutput(output));
        ASSERT_EQ(kOK, m_System->setSoftwareFormat(kRate, 2));
        ASSERT_EQ(kOK, m_System->setDSPBufferSize(64, 4));
        ASSERT_EQ(kOK, m_System->init(channels, 0, path));
    }

    // A stereo 16-bit sound whose samples are distinct ramps.
    Sound* RampSound(int frames, unsigned mode = kModeLoopOff)
    {
        std::vector<int16_t> pcm;
        for (int i = 0; i < frames; ++i)
        {
            pcm.push_back(int16_t(100 * (i + 1)));
            pcm.push_back(int16_t(-50 * (i + 1)));
        }
        m_Wav = MakeWav(1, 2, kRate, 16, Pcm16(pcm));
        CreateSoundExInfo info;
        info.cbsize = sizeof info;
        info.length = unsigned(m_Wav.size());
        Sound* sound = nullptr;
        EXPECT_EQ(kOK, m_System->createSound(reinterpret_cast<const char*>(m_Wav.data()), kModeOpenMemory | mode, &info, &sound));
        return sound;
    }

    static float Left(int frame) { return float(100 * (frame + 1)) / 32768.0f; }
    static float Right(int frame) { return float(-50 * (frame + 1)) / 32768.0f; }

    std::vector<float> Mix(unsigned frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(kOK, m_System->mix(out.data(), frames));
        return out;
    }

    System* m_System = nullptr;
    std::vector<uint8_t> m_Wav;
};

Result Doubler(DSPState*, float* in, float* out, unsigned length, int inChannels, int)
{
    for (unsigned i = 0; i < length * unsigned(inChannels); ++i)
        out[i] = in[i] * 2.0f;
    return kOK;
}

std::vector<std::pair<Channel*, int>> g_Callbacks;
Result RecordCallback(Channel* channel, int type, void*, void*)
{
    g_Callbacks.emplace_back(channel, type);
    return kOK;
}
}

TEST_F(AudioKit, RenderIsSamplesTimesGainChain)
{
    Sound* sound = RampSound(300);
    ChannelGroup* outer = nullptr;
    ChannelGroup* inner = nullptr;
    ASSERT_EQ(kOK, m_System->createChannelGroup("outer", &outer));
    ASSERT_EQ(kOK, m_System->createChannelGroup("inner", &inner));
    ASSERT_EQ(kOK, outer->addGroup(inner));
    ASSERT_EQ(kOK, outer->setVolume(0.5f));
    ASSERT_EQ(kOK, inner->setVolume(0.8f));

    Channel* channel = nullptr;
    ASSERT_EQ(kOK, m_System->playSound(kChannelFree, sound, true, &channel));
    ASSERT_EQ(kOK, channel->setChannelGroup(inner));
    ASSERT_EQ(kOK, channel->setVolume(0.25f));
    // Paused channels are silent and keep their place.
    for (float s : Mix(100))
        EXPECT_EQ(0.0f, s);
    ASSERT_EQ(kOK, channel->setPaused(false));

    // A custom unit on the inner group doubles; the link into it halves.
    DSPDescription doubler;
    doubler.read = Doubler;
    DSP* dsp = nullptr;
    ASSERT_EQ(kOK, m_System->createDSP(&doubler, &dsp));
    ASSERT_EQ(kOK, inner->addDSP(dsp, nullptr));
    DSPConnection* link = nullptr;
    ASSERT_EQ(kOK, dsp->getOutput(0, nullptr, &link));
    ASSERT_EQ(kOK, link->setMix(0.5f));

    std::vector<float> out = Mix(200);  // crosses block edges
    const float gain = 0.25f * 0.8f * 2.0f * 0.5f * 0.5f;
    for (int f = 0; f < 200; ++f)
    {
        ASSERT_FLOAT_EQ(Left(f) * gain, out[size_t(f) * 2]) << f;
        ASSERT_FLOAT_EQ(Right(f) * gain, out[size_t(f) * 2 + 1]) << f;
    }

    // Bypass passes the doubler's input through; a muted outer group silences all.
    ASSERT_EQ(kOK, dsp->setBypass(true));
    out = Mix(1);
    EXPECT_FLOAT_EQ(Left(200) * gain / 2.0f, out[0]);
    ASSERT_EQ(kOK, outer->setMute(true));
    out = Mix(1);
    EXPECT_EQ(0.0f, out[0]);

    ChannelGroup* parent = nullptr;
    ASSERT_EQ(kOK, inner->getParentGroup(&parent));
    EXPECT_EQ(outer, parent);
    int members = 0;
    ASSERT_EQ(kOK, inner->getNumChannels(&members));
    EXPECT_EQ(1, members);
}

TEST_F(AudioKit, DspClockStartLandsOnTheExactSample)
{
    Sound* sound = RampSound(10);
    Channel* channel = nullptr;
    ASSERT_EQ(kOK, m_System->playSound(kChannelFree, sound, true, &channel));
    const unsigned start = 97;  // not a block edge
    ASSERT_EQ(kOK, channel->setDelay(kDelayDspClockStart, 0, start));
    ASSERT_EQ(kOK, channel->setPaused(false));
    std::vector<float> out = Mix(200);
    for (unsigned f = 0; f < 200; ++f)
    {
        const float expected = f >= start && f < start + 10 ? Left(int(f - start)) : 0.0f;
        ASSERT_FLOAT_EQ(expected, out[f * 2]) << f;
    }
    unsigned hi = 1, lo = 0;
    ASSERT_EQ(kOK, m_System->getDSPClock(&hi, &lo));
    EXPECT_EQ(0u, hi);
    EXPECT_EQ(200u, lo);
}

TEST_F(AudioKit, ChannelsEndWithCallbackAndFreeTheirSlot)
{
    g_Callbacks.clear();
    Sound* sound = RampSound(10);
    Channel* natural = nullptr;
    ASSERT_EQ(kOK, m_System->playSound(kChannelFree, sound, false, &natural));
    ASSERT_EQ(kOK, natural->setCallback(RecordCallback));
    Channel* stopped = nullptr;
    ASSERT_EQ(kOK, m_System->playSound(kChannelFree, sound, false, &stopped));
    ASSERT_EQ(kOK, stopped->setCallback(RecordCallback));
    ASSERT_EQ(kOK, stopped->stop());
    Channel* empty = nullptr;
    ASSERT_EQ(kOK, m_System->playSound(kChannelFree, RampSound(0), false, &empty));
    ASSERT_EQ(kOK, empty->setCallback(RecordCallback));
    Mix(64);
    ASSERT_EQ(3u, g_Callbacks.size());
    EXPECT_EQ(std::make_pair(empty, int(kChannelCallbackEnd)), g_Callbacks[2]);
    EXPECT_EQ(std::make_pair(stopped, int(kChannelCallbackEnd)), g_Callbacks[0]);
    EXPECT_EQ(std::make_pair(natural, int(kChannelCallbackEnd)), g_Callbacks[1]);
    bool playing = true;
    ASSERT_EQ(kOK, natural->isPlaying(&playing));
    EXPECT_FALSE(playing);
    EXPECT_EQ(kErrInvalidHandle, natural->setVolume(1.0f));

    // Looping sounds hold their slot; when all are held there is no free channel.
    Channel* c = nullptr;
    Sound* looping = RampSound(10, kModeLoopNormal);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(kOK, m_System->playSound(kChannelFree, looping, false, &c));
    Mix(64);
    EXPECT_EQ(kErrChannelAlloc, m_System->playSound(kChannelFree, looping, false, &c));
    std::vector<float> out = Mix(10);
    EXPECT_FLOAT_EQ(4 * Left(4), out[0]);  // 64 frames in, a 10-frame loop is at frame 4
}

TEST_F(AudioKit, UnreadableSoundsAnswerFormatError)
{
    const std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0};
    CreateSoundExInfo info;
    info.cbsize = sizeof info;
    info.length = unsigned(ogg.size());
    Sound* sound = nullptr;
    EXPECT_EQ(kErrFormat, m_System->createSound(reinterpret_cast<const char*>(ogg.data()), kModeOpenMemory, &info, &sound));
    EXPECT_EQ(nullptr, sound);

    // Non-blocking opening hands back the sound with a failed open state.
    ASSERT_EQ(kOK, m_System->createSound(reinterpret_cast<const char*>(ogg.data()), kModeOpenMemory | kModeNonBlocking, &info, &sound));
    int state = -1;
    EXPECT_EQ(kOK, sound->getOpenState(&state, nullptr, nullptr));
    EXPECT_EQ(kOpenStateError, state);
    Channel* channel = nullptr;
    EXPECT_EQ(kErrFormat, m_System->playSound(kChannelFree, sound, false, &channel));

    EXPECT_EQ(kErrFileNotFound, m_System->createSound("/nonexistent/clip.wav", 0, nullptr, &sound));
}

TEST_F(AudioKit, GraphRefusesLoops)
{
    ChannelGroup* a = nullptr;
    ChannelGroup* b = nullptr;
    ASSERT_EQ(kOK, m_System->createChannelGroup("a", &a));
    ASSERT_EQ(kOK, m_System->createChannelGroup("b", &b));
    ASSERT_EQ(kOK, a->addGroup(b));
    EXPECT_EQ(kErrInvalidParam, b->addGroup(a));
    EXPECT_EQ(kErrInvalidParam, a->addGroup(a));

    DSPDescription plain;
    DSP* x = nullptr;
    DSP* y = nullptr;
    ASSERT_EQ(kOK, m_System->createDSP(&plain, &x));
    ASSERT_EQ(kOK, m_System->createDSP(&plain, &y));
    ASSERT_EQ(kOK, x->addInput(y, nullptr));
    EXPECT_EQ(kErrDspConnection, y->addInput(x, nullptr));
    EXPECT_EQ(kErrDspConnection, x->addInput(x, nullptr));
    ASSERT_EQ(kOK, y->release());
    int inputs = -1;
    ASSERT_EQ(kOK, x->getNumInputs(&inputs));
    EXPECT_EQ(0, inputs);

    // Releasing a group hands its members to the master group.
    Sound* sound = RampSound(100);
    Channel* channel = nullptr;
    ASSERT_EQ(kOK, m_System->playSound(kChannelFree, sound, false, &channel));
    ASSERT_EQ(kOK, channel->setChannelGroup(b));
    ASSERT_EQ(kOK, a->setVolume(0.0f));
    ASSERT_EQ(kOK, a->release());
    std::vector<float> out = Mix(1);
    EXPECT_FLOAT_EQ(Left(0), out[0]);
}

TEST_F(AudioKit, WavWriterHoldsTheRender)
{
    const std::string path = ::testing::TempDir() + "audiokit_render.wav";
    Start(kOutputWavWriterManual, path.c_str(), 2);
    Sound* sound = RampSound(50);
    Channel* channel = nullptr;
    ASSERT_EQ(kOK, m_System->playSound(kChannelFree, sound, false, &channel));
    ASSERT_EQ(kOK, channel->setPan(0.5f));
    std::vector<float> out = Mix(100);
    ASSERT_EQ(kOK, m_System->close());

    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    WavData wav;
    ASSERT_EQ(kOK, ReadWav(bytes.data(), bytes.size(), wav));
    EXPECT_EQ(kRate, wav.sampleRate);
    EXPECT_EQ(out, wav.samples);
    EXPECT_FLOAT_EQ(Left(0) * 0.5f, out[0]);
    EXPECT_FLOAT_EQ(Right(0), out[1]);
    std::remove(path.c_str());

    System* failing = nullptr;
    ASSERT_EQ(kOK, System::Create(&failing));
    ASSERT_EQ(kOK, failing->setOutput(kOutputWavWriterManual));
    EXPECT_EQ(kErrOutputInit, failing->init(2, 0, "/nonexistent/dir/out.wav"));
    failing->release();
}

namespace
{
double g_FakeNow = 0;
double FakeNow()
{
    return g_FakeNow;
}
}

TEST(AudioKitRealTime, UpdateMixesTheBlocksTheClockSaysAreDue)
{
    SetTimeSource(&FakeNow);
    System* system = nullptr;
    ASSERT_EQ(kOK, System::Create(&system));
    ASSERT_EQ(kOK, system->setOutput(kOutputNoSound));
    ASSERT_EQ(kOK, system->setSoftwareFormat(48000, 2));
    ASSERT_EQ(kOK, system->setDSPBufferSize(1000, 2));
    ASSERT_EQ(kOK, system->init(4, 0, nullptr));
    auto clock = [system] {
        unsigned hi = 0, lo = 0;
        system->getDSPClock(&hi, &lo);
        return (uint64_t(hi) << 32) | lo;
    };
    struct Step
    {
        double now;
        uint64_t clock;
    };
    // 2400 frames due give two blocks; the rest waits for the next update;
    // a ten-second stall catches up half a second only.
    for (const Step& step : {Step{5.0, 0}, Step{5.05, 2000}, Step{5.063, 3000}, Step{15.0, 28000}, Step{15.01, 28000}})
    {
        g_FakeNow = step.now;
        ASSERT_EQ(kOK, system->update());
        EXPECT_EQ(step.clock, clock()) << step.now;
    }
    float out[4];
    EXPECT_EQ(kErrUnsupported, system->mix(out, 2));
    system->release();
    SetTimeSource(nullptr);
}

namespace
{
// Renders `input` (mono at 48 kHz, duplicated to stereo) through one unit.
std::vector<float> ThroughUnit(int type, const std::vector<std::pair<int, float>>& parameters, const std::vector<float>& input)
{
    System* system = nullptr;
    System::Create(&system);
    system->setOutput(kOutputNoSoundManual);
    system->setSoftwareFormat(48000, 1);
    system->setDSPBufferSize(256, 2);
    system->init(2, 0, nullptr);
    std::vector<int16_t> pcm;
    for (float x : input)
        pcm.push_back(int16_t(x * 32767.0f));
    std::vector<uint8_t> wav = MakeWav(1, 1, 48000, 16, Pcm16(pcm));
    CreateSoundExInfo info;
    info.cbsize = sizeof info;
    info.length = wav.size();
    Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(wav.data()), kModeOpenMemory, &info, &sound);
    DSP* dsp = nullptr;
    EXPECT_EQ(kOK, system->createDSPByType(type, &dsp));
    for (auto& p : parameters)
        EXPECT_EQ(kOK, dsp->setParameter(p.first, p.second));
    ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    master->addDSP(dsp, nullptr);
    Channel* channel = nullptr;
    system->playSound(kChannelFree, sound, false, &channel);
    std::vector<float> out(input.size());
    system->mix(out.data(), unsigned(out.size()));
    system->release();
    return out;
}

double Rms(const std::vector<float>& v, size_t from)
{
    double sum = 0;
    for (size_t i = from; i < v.size(); ++i)
        sum += double(v[i]) * double(v[i]);
    return std::sqrt(sum / double(v.size() - from));
}

std::vector<float> MonoSine(float frequency, int frames)
{
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        out.push_back(0.5f * std::sin(2.0f * 3.14159265f * frequency * float(i) / 48000.0f));
    return out;
}
}

TEST(AudioKitBuiltinDSP, EffectsShapeTheRender)
{
    const std::vector<float> low = MonoSine(100, 4800), high = MonoSine(12000, 4800);
    const double lowRms = Rms(low, 1000), highRms = Rms(high, 1000);
    // Low-pass at 1 kHz keeps 100 Hz and cuts 12 kHz; high-pass the other way.
    EXPECT_NEAR(lowRms, Rms(ThroughUnit(3, {{0, 1000.0f}}, low), 1000), 0.02);
    EXPECT_LT(Rms(ThroughUnit(3, {{0, 1000.0f}}, high), 1000), highRms * 0.05);
    EXPECT_LT(Rms(ThroughUnit(5, {{0, 1000.0f}}, low), 1000), lowRms * 0.05);
    EXPECT_NEAR(highRms, Rms(ThroughUnit(5, {{0, 1000.0f}}, high), 1000), 0.02);

    // Echo: wet only, 10 ms: the input comes back exactly 480 samples later.
    std::vector<float> click(2000, 0.0f);
    click[0] = 0.5f;
    const std::vector<float> echo = ThroughUnit(6, {{0, 10.0f}, {1, 0.0f}, {3, 0.0f}, {4, 1.0f}}, click);
    EXPECT_EQ(0.0f, echo[0]);
    EXPECT_NEAR(0.5f, echo[480], 1e-4f);
    EXPECT_EQ(0.0f, echo[960]) << "no feedback at decay 0";

    // Distortion raises a quiet constant towards full scale.
    const std::vector<float> distorted = ThroughUnit(8, {{0, 0.9f}}, std::vector<float>(500, 0.1f));
    EXPECT_GT(distorted[100], 0.5f);

    // The reverb keeps the dry signal and adds a tail after it ends.
    const std::vector<float> reverb = ThroughUnit(17, {{1, 0.0f}, {7, 0.0f}, {3, 2.0f}}, click);
    EXPECT_NEAR(0.5f, reverb[0], 1e-4f);
    EXPECT_GT(Rms(reverb, 1500), 0.0);

    System* system = nullptr;
    System::Create(&system);
    system->setOutput(kOutputNoSoundManual);
    system->init(1, 0, nullptr);
    DSP* none = nullptr;
    EXPECT_EQ(kErrUnsupported, system->createDSPByType(4, &none));
    DSP* chorus = nullptr;
    ASSERT_EQ(kOK, system->createDSPByType(12, &chorus));
    char name[32];
    chorus->getInfo(name, sizeof name, nullptr);
    EXPECT_STREQ("Chorus", name);
    float delay = 0;
    chorus->getParameter(4, &delay);
    EXPECT_EQ(40.0f, delay);
    system->release();
}

TEST(AudioKitVirtualVoices, OnlyTheMostImportantVoicesAreHeard)
{
    System* system = nullptr;
    ASSERT_EQ(kOK, System::Create(&system));
    system->setOutput(kOutputNoSoundManual);
    system->setSoftwareFormat(48000, 1);
    system->setDSPBufferSize(100, 2);
    system->setSoftwareChannels(2);
    ASSERT_EQ(kOK, system->init(8, 0, nullptr));
    // Constant sounds of distinct levels: 0.1, 0.2, 0.4.
    std::vector<std::vector<uint8_t>> files;
    Channel* channels[3] = {};
    const int priorities[3] = {10, 200, 5};
    for (int v = 0; v < 3; ++v)
    {
        files.push_back(MakeWav(1, 1, 48000, 16, Pcm16(std::vector<int16_t>(1000, int16_t(3277 << v)))));
        CreateSoundExInfo info;
        info.cbsize = sizeof info;
        info.length = files.back().size();
        Sound* sound = nullptr;
        ASSERT_EQ(kOK, system->createSound(reinterpret_cast<const char*>(files.back().data()), kModeOpenMemory, &info, &sound));
        ASSERT_EQ(kOK, system->playSound(kChannelFree, sound, false, &channels[v]));
        channels[v]->setPriority(priorities[v]);
    }
    float out[100];
    system->mix(out, 100);
    EXPECT_NEAR((3277.0f + 4 * 3277.0f) / 32768.0f, out[50], 1e-5f);
    bool isVirtual = false;
    channels[1]->isVirtual(&isVirtual);
    EXPECT_TRUE(isVirtual);
    // The virtual voice kept its place: freed, it plays on from there.
    channels[2]->stop();
    system->mix(out, 100);
    unsigned position = 0;
    channels[1]->getPosition(&position, kTimeUnitPcm);
    EXPECT_EQ(200u, position);
    EXPECT_NEAR((3277.0f + 2 * 3277.0f) / 32768.0f, out[50], 1e-5f);
    system->release();
}
