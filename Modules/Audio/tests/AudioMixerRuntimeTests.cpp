// Mixers at run time: their units, the graph built from the constant, and
// the mixer object's routing, snapshots, exposed parameters, mute and solo,
// side-chains and suspension, rendered on the manual output.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Modules/Audio/Public/AudioEffectDefinition.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Modules/Audio/tests/AudioMixerTestSupport.h"
#include "Modules/Audio/tests/AudioTestSupport.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
// ---------------------------------------------------------------- units
AudioEffectInstanceState UnitState(void* data, float* sideChain = nullptr)
{
    AudioEffectInstanceState state{};
    state.sampleRate = 48000;
    state.effectData = data;
    state.sideChainBuffer = sideChain;
    return state;
}

TEST(AudioMixerUnitTest, FaderPassesUnityAndRampsFromWhereItStopped)
{
    AudioEffectDefinition fader;
    FillEmbeddedFaderDefinition(fader);
    FaderState state;
    InitFaderState(state, 48000.0f);
    state.bits = kFaderApplyGain;
    AudioEffectInstanceState instance = UnitState(&state);
    std::vector<float> in(64 * 2, 0.25f), out(in.size());

    state.targetGain = 0.5f;
    fader.process(&instance, in.data(), out.data(), 64, 2, 2);
    fader.process(&instance, in.data(), out.data(), 64, 2, 2);
    EXPECT_FLOAT_EQ(0.125f, out.back());
    // At unity the block is copied and the current gain stays at 0.5 ...
    state.targetGain = 1.0f;
    fader.process(&instance, in.data(), out.data(), 64, 2, 2);
    EXPECT_EQ(in, out);
    EXPECT_FLOAT_EQ(0.5f, state.currentGain);
    // ... so the ramp to 0.7 starts there.
    state.targetGain = 0.7f;
    fader.process(&instance, in.data(), out.data(), 64, 2, 2);
    EXPECT_FLOAT_EQ(0.25f * 0.5f, out[0]);
    EXPECT_FLOAT_EQ(0.25f * 0.5f, out[1]);
    EXPECT_NEAR(0.7f, state.currentGain, 1e-6f);
}

TEST(AudioMixerUnitTest, SendRampsItsLevelIntoTheTargetBuffer)
{
    AudioEffectDefinition send;
    FillSendDefinition(send);
    std::vector<float> target(1024, 0.0f), in(1024, 1.0f), out(1024);
    EffectMemory effect;
    effect.sideChainBuffer = target.data();
    effect.wetLevel = 1.0f;
    AudioEffectInstanceState instance = UnitState(&effect);
    send.process(&instance, in.data(), out.data(), 512, 2, 2);
    EXPECT_EQ(in, out);
    for (int i = 0; i < 1024; ++i)
        ASSERT_FLOAT_EQ(float(i) / 1024.0f, target[size_t(i)]) << i;
    EXPECT_FLOAT_EQ(1.0f, effect.previousSendLevel);
}

TEST(AudioMixerUnitTest, FullCaptureSinkAppendsNothingAndPassesOrMutes)
{
    AudioEffectDefinition capture;
    FillMixerSinkDefinition(capture);
    float buffer[6] = {};
    AudioMixerOutputSink sink;
    sink.buffer = buffer;
    sink.capacity = 6;
    AudioEffectInstanceState instance = UnitState(&sink);
    std::vector<float> in = {1, 2, 3, 4}, out(4);
    capture.process(&instance, in.data(), out.data(), 2, 2, 2);
    capture.process(&instance, in.data(), out.data(), 2, 2, 2);
    EXPECT_EQ(6u, sink.filled);
    EXPECT_EQ(2.0f, buffer[5]);
    EXPECT_EQ(in, out);
    sink.muteOutput = true;
    capture.process(&instance, in.data(), out.data(), 2, 2, 2);
    EXPECT_EQ(6u, sink.filled);
    EXPECT_EQ(std::vector<float>(4, 0.0f), out);
}

TEST(AudioMixerUnitTest, GainsAndTransitionCurves)
{
    EXPECT_EQ(0.0f, DecibelsToGain(-80.0f));
    EXPECT_GT(DecibelsToGain(-79.9f), 0.0f);
    EXPECT_EQ(1.0f, DecibelsToGain(0.0f));
    EXPECT_NEAR(0.5f, DecibelsToGain(-6.0206f), 1e-3f);
    // Levels from stored data far outside any useful range saturate.
    EXPECT_EQ(std::numeric_limits<float>::infinity(), DecibelsToGain(1e30f));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), FastExp2(3e28f));
    EXPECT_TRUE(std::isnan(FastExp2(std::nanf(""))));

    // Curves 0-5 reach the target at the end; unknown curves are 0 unless
    // there is nowhere to go.
    for (uint32_t curve = 0; curve <= 5; ++curve)
        EXPECT_EQ(4.0f, EvaluateTransitionCurve(curve, 1.0f, -2.0f, 4.0f)) << curve;
    const struct
    {
        uint32_t curve;
        float p, expected;
    } kCases[] = {{0, 0.5f, 1.0f}, {1, 0.25f, -2.0f + 6.0f * 0.15625f}, {2, 0.5f, -0.5f}, {3, 0.25f, 1.0f},
                  {4, 0.0f, -2.0f}, {4, 1e-6f, 4.0f},  {5, 0.999f, -2.0f}, {6, 0.5f, 0.0f}, {6, 1.0f, 0.0f}};
    for (const auto& c : kCases)
        EXPECT_FLOAT_EQ(c.expected, EvaluateTransitionCurve(c.curve, c.p, -2.0f, 4.0f)) << c.curve << " at " << c.p;
    EXPECT_EQ(3.0f, EvaluateTransitionCurve(9, 0.5f, 3.0f, 3.0f));
}

// ---------------------------------------------------------------- mixers
// A custom unit that plays a constant, played as a voice into a group.
audiokit::Result ConstantRead(audiokit::DSPState* state, float*, float* out, unsigned length, int, int outChannels)
{
    const float value = *static_cast<const float*>(state->pluginData);
    std::fill(out, out + size_t(length) * size_t(outChannels), value);
    return audiokit::kOK;
}

constexpr int kBlock = 256;

class AudioMixerRuntimeTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        manager->SetDSPBufferSizeSetting(kBlock);
        Start();
        system = manager->GetFMODSystem();
        ASSERT_NE(nullptr, system);
    }
    void TearDown() override
    {
        for (audiokit::Channel* channel : m_Channels)
            channel->stop();
        for (audiokit::DSP* dsp : m_Voices)
            dsp->release();
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
        AudioManagerFixture::TearDown();
    }
    template<class T>
    T* New(const char* name)
    {
        T* object = MakeAudioObject<T>();
        object->SetName(name);
        m_Objects.push_back(object);
        return object;
    }
    AudioMixer* NewMixer(const char* name, AudioMixerConstantData& data)
    {
        AudioMixer* mixer = New<AudioMixer>(name);
        LoadMixerConstant(*mixer, data);
        mixer->AfterLoad(kAfterLoadDefault);
        return mixer;
    }
    AudioMixerGroup* NewGroup(AudioMixer* mixer, uint32_t guid)
    {
        AudioMixerGroup* group = New<AudioMixerGroup>("Group");
        group->SetAudioMixer(mixer);
        group->SetGroupID(TestGuid(guid));
        return group;
    }
    AudioMixerSnapshot* NewSnapshot(AudioMixer* mixer, const char* name)
    {
        AudioMixerSnapshot* snapshot = New<AudioMixerSnapshot>(name);
        snapshot->SetAudioMixer(mixer);
        return snapshot;
    }
    // Plays `value` on every frame into `group`.
    audiokit::Channel* PlayConstant(audiokit::ChannelGroup* group, float value)
    {
        m_Values.push_back(std::make_unique<float>(value));
        audiokit::DSPDescription description;
        description.read = &ConstantRead;
        description.userData = m_Values.back().get();
        audiokit::DSP* dsp = nullptr;
        EXPECT_EQ(audiokit::kOK, system->createDSP(&description, &dsp));
        audiokit::Channel* channel = nullptr;
        EXPECT_EQ(audiokit::kOK, system->playDSP(audiokit::kChannelFree, dsp, true, &channel));
        EXPECT_EQ(audiokit::kOK, channel->setChannelGroup(group));
        channel->setPaused(false);
        m_Voices.push_back(dsp);
        m_Channels.push_back(channel);
        return channel;
    }
    // The audio update; it also mixes one block, where gain ramps happen.
    void Frame() { manager->Update(); }
    std::vector<float> Left(unsigned frames = kBlock) { return RenderLeftChannel(*system, frames); }
    static audiokit::ChannelGroup* Parent(audiokit::ChannelGroup* group)
    {
        audiokit::ChannelGroup* parent = nullptr;
        group->getParentGroup(&parent);
        return parent;
    }
    audiokit::ChannelGroup* Master(AudioMixer* mixer) { return mixer->GetMemory()->groupChannelGroups[0]; }
    void StopVoices()
    {
        for (audiokit::Channel* channel : m_Channels)
            channel->stop();
        m_Channels.clear();
    }
    void Destroy(Object* object)
    {
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
        Object::DestroyAndFree(object);
    }

    audiokit::System* system = nullptr;
    std::vector<Object*> m_Objects;
    std::vector<std::unique_ptr<float>> m_Values;
    std::vector<audiokit::DSP*> m_Voices;
    std::vector<audiokit::Channel*> m_Channels;
};

// Master (volume 0, pitch 1) and "Music" below it (volume 2); snapshots
// "Quiet" and "Loud"; "MusicVolume" exposes parameter 2.
AudioMixerConstantData MusicMixer()
{
    AudioMixerConstantData d;
    GroupConstantData master, music;
    master.pitchIndex = 1;
    music.parentConstantIndex = 0;
    music.volumeIndex = 2;
    music.pitchIndex = 1;
    d.groups = {master, music};
    d.groupGUIDs = {TestGuid(1), TestGuid(2)};
    SnapshotConstantData quiet, loud;
    quiet.nameHash = NameHash("Quiet");
    quiet.values = {0.0f, 1.0f, -12.0f};
    loud.nameHash = NameHash("Loud");
    loud.values = {0.0f, 1.0f, 0.0f};
    d.snapshots = {quiet, loud};
    d.snapshotGUIDs = {TestGuid(10), TestGuid(11)};
    d.groupNameBuffer = NameBuffer({"Master", "Music"});
    d.snapshotNameBuffer = NameBuffer({"Quiet", "Loud"});
    d.exposedParameterNames = {NameHash("MusicVolume")};
    d.exposedParameterIndices = {2};
    return d;
}

// Fader ramps add their steps up, so gains match to float accuracy.
void ExpectAll(float expected, const std::vector<float>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(expected, samples[i], 1e-5f) << i;
}

TEST_F(AudioMixerRuntimeTest, SnapshotsAndExposedParametersSetTheGroupGain)
{
    AudioMixerConstantData data = MusicMixer();
    AudioMixer* mixer = NewMixer("Music Mix", data);
    AudioMixerSnapshot* quiet = NewSnapshot(mixer, "Quiet");
    AudioMixerSnapshot* loud = NewSnapshot(mixer, "Loud");
    mixer->SetStartSnapshot(quiet);
    AudioMixerGroup* music = NewGroup(mixer, 2);

    // The first use builds the runtime and routes it to the device.
    EXPECT_EQ(nullptr, mixer->GetMemory());
    EXPECT_TRUE(mixer->SetFloat("MusicVolume", -6.0f));
    ASSERT_NE(nullptr, mixer->GetMemory());
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume(), Parent(Master(mixer)));

    PlayConstant(mixer->GetGroupChannelGroup(music->GetGroupID()), 1.0f);
    Frame();
    ExpectAll(DecibelsToGain(-6.0f), Left());

    {
        LogCapture log;
        EXPECT_FALSE(mixer->SetFloat("Nope", 1.0f));
        EXPECT_FALSE(mixer->ClearFloat("Nope"));
        EXPECT_EQ(2u, log.Count("Exposed name does not exist: Nope"));
    }
    // The override outlives a snapshot change until it is cleared.
    mixer->SetCurrentSnapshot(loud);
    Frame();
    ExpectAll(DecibelsToGain(-6.0f), Left());
    EXPECT_TRUE(mixer->ClearFloat("MusicVolume"));
    Frame();
    ExpectAll(1.0f, Left());

    // Back to the start snapshot's values at once, with no override left.
    mixer->SetFloat("MusicVolume", -3.0f);
    mixer->ResetToStartSnapshot();
    Left();  // the fader ramps to the new gain
    ExpectAll(DecibelsToGain(-12.0f), Left());
    mixer->SetCurrentSnapshot(loud);
    Frame();
    ExpectAll(1.0f, Left());
}

TEST_F(AudioMixerRuntimeTest, MuteAndSoloFollowTheGroupTree)
{
    // Master, A and B below it, C below A; each plays its own power of two.
    const struct
    {
        const char* what;
        std::function<void(AudioMixerConstantData&)> set;
        float heard;
    } kCases[] = {
        {"nothing set", [](AudioMixerConstantData&) {}, 1 + 2 + 4 + 8},
        {"A muted", [](AudioMixerConstantData& d) { d.groups[1].mute = true; }, 1 + 4},
        {"master muted", [](AudioMixerConstantData& d) { d.groups[0].mute = true; }, 0},
        {"B soloed", [](AudioMixerConstantData& d) { d.groups[2].solo = true; }, 4},
        {"A soloed", [](AudioMixerConstantData& d) { d.groups[1].solo = true; }, 2 + 8},
        {"C soloed and muted", [](AudioMixerConstantData& d) {
             d.groups[3].solo = true;
             d.groups[3].mute = true;
         }, 8},
    };
    for (const auto& c : kCases)
    {
        AudioMixerConstantData d;
        GroupConstantData master, a, b, cc;
        master.pitchIndex = a.pitchIndex = b.pitchIndex = cc.pitchIndex = 1;
        a.parentConstantIndex = b.parentConstantIndex = 0;
        cc.parentConstantIndex = 1;
        d.groups = {master, a, b, cc};
        d.groupGUIDs = {TestGuid(1), TestGuid(2), TestGuid(3), TestGuid(4)};
        SnapshotConstantData snapshot;
        snapshot.values = {0.0f, 1.0f};
        d.snapshots = {snapshot};
        d.snapshotGUIDs = {TestGuid(10)};
        c.set(d);
        AudioMixer* mixer = NewMixer(c.what, d);
        ASSERT_TRUE(mixer->EnsureInitialized()) << c.what;
        for (uint32_t g = 0; g < 4; ++g)
            PlayConstant(mixer->GetGroupChannelGroup(TestGuid(g + 1)), float(1 << g));
        Frame();
        ExpectAll(c.heard, Left());
        if (HasFailure())
            FAIL() << c.what;
        StopVoices();
        mixer->PrepareForDestroy();
    }
}

// Master, A (volume 2) and B (volume 3); a send in A (level 4) into
// `target`'s side-chain in B; the duck's parameters are 5-11.
AudioMixerConstantData SideChainMixer(int32_t targetType, uint32_t sideChainBuffers)
{
    AudioMixerConstantData d;
    GroupConstantData master, a, b;
    master.pitchIndex = a.pitchIndex = b.pitchIndex = 1;
    a.parentConstantIndex = b.parentConstantIndex = 0;
    a.volumeIndex = 2;
    b.volumeIndex = 3;
    d.groups = {master, a, b};
    d.groupGUIDs = {TestGuid(1), TestGuid(2), TestGuid(3)};
    EffectConstantData send, target;
    send.type = -3;
    send.groupConstantIndex = 1;
    send.sendTargetEffectIndex = 1;
    send.wetMixLevelIndex = 4;
    target.type = targetType;
    target.groupConstantIndex = 2;
    if (targetType == -5)
        target.parameterIndices = {5, 6, 7, 8, 9, 10, 11};
    d.effects = {send, target};
    d.effectGUIDs = {TestGuid(20), TestGuid(21)};
    d.numSideChainBuffers = sideChainBuffers;
    SnapshotConstantData snapshot;
    // A silent; the duck: threshold -40 dB, ratio 10, instant detector, no
    // make-up, hard knee, detecting the side-chain only.
    snapshot.values = {0.0f, 1.0f, -80.0f, 0.0f, 0.0f, -40.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    d.snapshots = {snapshot};
    d.snapshotGUIDs = {TestGuid(10)};
    d.exposedParameterNames = {NameHash("Send"), NameHash("DuckMix")};
    d.exposedParameterIndices = {4, 11};
    return d;
}

TEST_F(AudioMixerRuntimeTest, SendsFeedReceivesAndDuckTheirTarget)
{
    AudioMixerConstantData receiveData = SideChainMixer(-4, 1);
    AudioMixer* receive = NewMixer("Receive", receiveData);
    ASSERT_TRUE(receive->EnsureInitialized());
    PlayConstant(receive->GetGroupChannelGroup(TestGuid(2)), 1.0f);
    Frame();
    Frame();
    ExpectAll(1.0f, Left());  // A is silent; its send arrives through B
    receive->SetFloat("Send", -80.0f);
    Frame();
    ExpectAll(0.0f, Left());  // a send at -80 dB is bypassed
    StopVoices();
    receive->PrepareForDestroy();

    // B's own 0.5 against the side-chain of A's 1.0: 10^4 above the
    // threshold, reduced by the ratio to 10^(-1.8).
    AudioMixerConstantData duckData = SideChainMixer(-5, 1);
    AudioMixer* duck = NewMixer("Duck", duckData);
    ASSERT_TRUE(duck->EnsureInitialized());
    PlayConstant(duck->GetGroupChannelGroup(TestGuid(2)), 1.0f);
    PlayConstant(duck->GetGroupChannelGroup(TestGuid(3)), 0.5f);
    Frame();
    Frame();
    const std::vector<float> ducked = Left();
    EXPECT_NEAR(0.5f * std::pow(10.0f, -1.8f), ducked.back(), 1e-4f);
    // Detecting its own input instead: 0.25 power, 2500 above.
    duck->SetFloat("DuckMix", 0.0f);
    Frame();
    EXPECT_NEAR(0.5f * std::pow(2500.0f, -0.45f), Left().back(), 1e-4f);
    duck->SetFloat("DuckMix", 1.0f);
    duck->SetFloat("Send", -80.0f);
    Frame();
    EXPECT_NEAR(0.5f, Left().back(), 1e-5f) << "nothing in the side-chain";
    StopVoices();
    duck->PrepareForDestroy();

    // A constant that counts no side-chain buffer: the receive runs
    // without one and the send has nothing to write to.
    AudioMixerConstantData starved = SideChainMixer(-4, 0);
    AudioMixer* none = NewMixer("None", starved);
    ASSERT_TRUE(none->EnsureInitialized());
    EXPECT_EQ(nullptr, none->GetMemory()->effects[0].dsp);
    EXPECT_EQ(nullptr, none->GetMemory()->effects[1].sideChainBuffer);
    PlayConstant(none->GetGroupChannelGroup(TestGuid(3)), 0.5f);
    Frame();
    ExpectAll(0.5f, Left());
}

// A plug-in that doubles its input, with a side-chain.
int DoubleProcess(AudioEffectInstanceState* state, float* in, float* out, unsigned length, int inChannels, int)
{
    if (state->hostAPIVersion != kAudioEffectHostVersion || state->sampleRate != 48000 ||
        (state->flags & kAudioEffectStateSideChainTarget) == 0)
        return 1;
    for (size_t i = 0; i < size_t(length) * size_t(inChannels); ++i)
        out[i] = in[i] * 2.0f;
    return 0;
}

AudioEffectDefinition* DoublerDefinition()
{
    static AudioEffectDefinition definition = [] {
        AudioEffectDefinition d{};
        std::strcpy(d.name, "Doubler");
        d.flags = kAudioEffectSideChainTarget;
        d.process = &DoubleProcess;
        return d;
    }();
    return &definition;
}

int DoublerLibrary(AudioEffectDefinition*** definitions)
{
    // The same name twice makes one entry.
    static AudioEffectDefinition* list[] = {DoublerDefinition(), DoublerDefinition()};
    *definitions = list;
    return 2;
}

TEST_F(AudioMixerRuntimeTest, EffectsThatCannotBeMadeAreReportedAndSkipped)
{
    RegisterAudioPluginLibrary(&DoublerLibrary);
    const char kMissing[] = "Audio effect %s could not be found. Check that the project contains the correct native audio "
                            "plugin libraries and that the importer settings are set up correctly.";
    auto missing = [&](const char* name) { return std::string(FormatString(kMissing, name).c_str()); };
    const struct
    {
        int32_t type;
        std::vector<std::string> errors;
        bool unit;
        float heard;
    } kCases[] = {
        {3, {}, true, 1.0f},    // the kit's low-pass (DC passes)
        {-7, {}, true, 1.0f},   // any other negative type: the kit's unit 1
        {4, {"Could not initialise internal audio effect",
             "AudioMixer: Instantiation of DSP effect of type 4 failed. The target platform does not seem to support it.\n"},
         false, 1.0f},
        {1000, {}, true, 2.0f},
        {1001, {missing("Missing Echo")}, false, 1.0f},
        {0, {missing("")}, false, 1.0f},
    };
    for (const auto& c : kCases)
    {
        AudioMixerConstantData d;
        GroupConstantData master;
        master.pitchIndex = 1;
        d.groups = {master};
        d.groupGUIDs = {TestGuid(1)};
        EffectConstantData effect;
        effect.type = c.type;
        effect.groupConstantIndex = 0;
        d.effects = {effect};
        d.effectGUIDs = {TestGuid(20)};
        d.numSideChainBuffers = 1;
        SnapshotConstantData snapshot;
        snapshot.values = {0.0f, 1.0f};
        d.snapshots = {snapshot};
        d.snapshotGUIDs = {TestGuid(10)};
        d.pluginEffectNameBuffer = NameBuffer({"Doubler", "Missing Echo"});
        AudioMixer* mixer = NewMixer("Effects", d);
        LogCapture log;
        ASSERT_TRUE(mixer->EnsureInitialized()) << c.type;
        EXPECT_EQ(c.errors, std::vector<std::string>(log.Messages())) << c.type;
        EXPECT_EQ(c.unit, mixer->GetMemory()->effects[0].dsp != nullptr) << c.type;
        PlayConstant(mixer->GetGroupChannelGroup(TestGuid(1)), 1.0f);
        Frame();
        for (int i = 0; i < 20; ++i)
            Frame();  // the low-pass settles on DC
        EXPECT_NEAR(c.heard, Left().back(), 1e-3f) << c.type;
        StopVoices();
        mixer->PrepareForDestroy();
    }
    int count = 0;
    GetAudioPluginDefinitions(&count);
    EXPECT_EQ(1, count);
    UnregisterAudioPluginLibrary(&DoublerLibrary);
    EXPECT_EQ(nullptr, GetAudioPluginDefinitions(&count));
    EXPECT_EQ(0, count) << "a library gone takes its definitions with it";
}

// A spatializer that records what it saw when it was made; a listener-
// matrix effect; an effect without a process callback.
struct SeenAtCreate
{
    bool identity = false;
    void* spatialData = nullptr;
};
SeenAtCreate& Seen()
{
    static SeenAtCreate seen;
    return seen;
}

int SpatializerCreate(AudioEffectInstanceState* state)
{
    const SpatializerData* data = static_cast<const SpatializerData*>(state->spatializerData);
    Seen().spatialData = state->spatializerData;
    Seen().identity = data != nullptr && data->listenerMatrix[0] == 1.0f && data->listenerMatrix[5] == 1.0f &&
                      data->sourceMatrix[15] == 1.0f && data->sourceMatrix[1] == 0.0f;
    return 0;
}

AudioEffectDefinition* PluginDefinitions(int which)
{
    static AudioEffectDefinition definitions[3] = {};
    static bool made = false;
    if (!made)
    {
        std::strcpy(definitions[0].name, "Space");
        definitions[0].flags = kAudioEffectSpatializer;
        definitions[0].create = &SpatializerCreate;
        std::strcpy(definitions[1].name, "Listens");
        definitions[1].flags = kAudioEffectNeedsListenerMatrix;
        std::strcpy(definitions[2].name, "Idle");
        made = true;
    }
    return &definitions[which];
}

int SpaceLibrary(AudioEffectDefinition*** definitions)
{
    static AudioEffectDefinition* list[] = {PluginDefinitions(0), PluginDefinitions(1), PluginDefinitions(2)};
    *definitions = list;
    return 3;
}

TEST_F(AudioMixerRuntimeTest, PluginDefinitionsBecomeUnits)
{
    RegisterAudioPluginLibrary(&SpaceLibrary);
    // The settings name the spatializer; only spatializers answer.
    EXPECT_EQ(nullptr, manager->FindSpatializerDefinition());
    manager->SetSpatializerPlugin("Idle");
    EXPECT_EQ(nullptr, manager->FindSpatializerDefinition()) << "not a spatializer";
    manager->SetSpatializerPlugin("Space");
    EffectDefinitionHolder* space = manager->FindSpatializerDefinition();
    ASSERT_NE(nullptr, space);
    EXPECT_STREQ("Space", manager->GetSpatializerPluginName());

    // A spatializer's unit has its own record, identity matrices before
    // its create runs.
    SpatializerData* data = nullptr;
    audiokit::DSP* spatial = space->CreateDSP(system, nullptr, nullptr, nullptr, &data);
    ASSERT_NE(nullptr, spatial);
    EXPECT_TRUE(Seen().identity);
    EXPECT_EQ(data, Seen().spatialData);
    EXPECT_NE(&manager->GetDefaultSpatializerData(), data);
    spatial->release();

    // One that wants the listener matrix shares the manager's record.
    dynamic_array<EffectDefinitionHolder*> all;
    GetAudioPluginDefinitionsWithFlags(all, kAudioEffectNeedsListenerMatrix);
    ASSERT_EQ(1u, all.size());
    audiokit::DSP* listens = all[0]->CreateDSP(system, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, listens);
    EXPECT_EQ(&manager->GetDefaultSpatializerData(), GetAudioEffectInstanceState(listens)->spatializerData);
    listens->release();

    // Without a process callback the unit still plays (silence here).
    all.clear();
    int count = 0;
    EffectDefinitionHolder** holders = GetAudioPluginDefinitions(&count);
    ASSERT_EQ(3, count);
    audiokit::DSP* idle = holders[2]->CreateDSP(system, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, idle);
    audiokit::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    master->addDSP(idle, nullptr);
    ExpectAll(0.0f, Left());
    idle->release();

    UnregisterAudioPluginLibrary(&SpaceLibrary);
    EXPECT_EQ(nullptr, manager->FindSpatializerDefinition());
    EXPECT_EQ(nullptr, GetAudioPluginDefinitions(&count));
}

// Two plain mixers: "Parent" and "Child" playing into the parent's group 2.
class ChainedMixerTest : public AudioMixerRuntimeTest
{
protected:
    void Chain()
    {
        parentData = MusicMixer();
        childData = MusicMixer();
        parent = NewMixer("Parent", parentData);
        child = NewMixer("Child", childData);
        parentGroup = NewGroup(parent, 2);
        childGroup = NewGroup(child, 2);
        child->SetOutputGroup(parentGroup);
    }
    AudioMixerConstantData parentData, childData;
    AudioMixer* parent = nullptr;
    AudioMixer* child = nullptr;
    AudioMixerGroup* parentGroup = nullptr;
    AudioMixerGroup* childGroup = nullptr;
};

TEST_F(ChainedMixerTest, ChildRoutesIntoItsParentAndUnloadsWithIt)
{
    Chain();
    ASSERT_TRUE(child->EnsureInitialized());
    ASSERT_NE(nullptr, parent->GetMemory()) << "initialising the child initialises its output";
    EXPECT_EQ(parent->GetGroupChannelGroup(parentGroup->GetGroupID()), Parent(Master(child)));

    // Both idle: suspended since they were built; a wake-up runs down the chain.
    EXPECT_TRUE(IsMixerSuspended(*child->GetMemory()));
    EXPECT_TRUE(IsMixerSuspended(*parent->GetMemory()));
    child->WakeUp();
    EXPECT_FALSE(IsMixerSuspended(*child->GetMemory()));
    EXPECT_FALSE(IsMixerSuspended(*parent->GetMemory()));

    // The child's Music is four levels below the parent's master: the chain
    // plays (-12 dB twice) and nothing suspends while it does.
    audiokit::Channel* voice = PlayConstant(child->GetGroupChannelGroup(childGroup->GetGroupID()), 1.0f);
    Frame();
    Frame();
    const float gain = DecibelsToGain(-12.0f);
    EXPECT_NEAR(gain * gain, Left().back(), 1e-6f);
    EXPECT_FALSE(IsMixerSuspended(*parent->GetMemory()));

    // Silence suspends both once a second has passed and the level fell
    // below -80 dB.
    voice->stop();
    int blocks = 0;
    while (!IsMixerSuspended(*parent->GetMemory()) && blocks < 2000)
    {
        Frame();
        ++blocks;
    }
    // The block rendered after the last playing update counts too.
    EXPECT_GE((blocks + 1) * kBlock, 48000);
    EXPECT_LT(blocks, 2000);

    // Destroying the parent unloads the child, which cannot be used again.
    Destroy(parent);
    EXPECT_EQ(nullptr, child->GetMemory());
    EXPECT_EQ(nullptr, child->GetConstant());
    LogCapture log;
    EXPECT_FALSE(child->SetFloat("MusicVolume", 0.0f));
    EXPECT_EQ(1u, log.Count("Mixer is not initialized"));
}

TEST_F(ChainedMixerTest, LoopsOfOutputsAreFollowedOnce)
{
    Chain();
    parent->SetOutputGroup(childGroup);
    child->WakeUp();
    EXPECT_NE(nullptr, parent->GetMemory());
    child->ApplyRouting();
    parent->Unload();
    EXPECT_EQ(nullptr, child->GetConstant());
    EXPECT_EQ(nullptr, parent->GetConstant());
}

TEST_F(ChainedMixerTest, OutputIntoAMixerThatCannotStartPlaysToTheDevice)
{
    Chain();
    AudioMixer* empty = New<AudioMixer>("Empty");  // never given a constant
    child->SetOutputGroup(NewGroup(empty, 2));
    LogCapture log;
    ASSERT_TRUE(child->EnsureInitialized());
    EXPECT_GE(log.Count("Mixer is not initialized"), 1u);
    EXPECT_EQ(1u, log.Count("Invalid AudioMixerGroup output for mixer: Child, routing directly to device output."));
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume(), Parent(Master(child)));
}

TEST_F(ChainedMixerTest, ReloadingMovesAMixerToTheEndOfTheUpdates)
{
    Chain();
    EXPECT_EQ(parent, manager->GetMixers().first()->owner);
    parent->AfterLoad(kAfterLoadDefault);
    EXPECT_EQ(child, manager->GetMixers().first()->owner);
    EXPECT_EQ(parent, manager->GetMixers().last()->owner);
    EXPECT_EQ(2, manager->GetMixers().size());
}

TEST_F(ChainedMixerTest, KitRestartRebuildsFromTheKeptConstant)
{
    Chain();
    ASSERT_TRUE(child->EnsureInitialized());
    manager->ReloadFMOD();
    EXPECT_EQ(nullptr, child->GetMemory());
    ASSERT_NE(nullptr, child->GetConstant());
    system = manager->GetFMODSystem();
    PlayConstant(child->GetGroupChannelGroup(childGroup->GetGroupID()), 1.0f);
    ASSERT_NE(nullptr, child->GetMemory());
    Frame();
    Frame();
    const float gain = DecibelsToGain(-12.0f);
    EXPECT_NEAR(gain * gain, Left().back(), 1e-6f);
}
} // namespace
