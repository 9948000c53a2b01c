// Sources playing clips through their groups into repeatable renders, and
// the per-update values they compute.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/Audio/Public/AudioEffectDefinition.h"
#include "Modules/Audio/Public/AudioFilter.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioReverbZone.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/mixer/AudioMixerUnits.h"
#include "Modules/Audio/tests/AudioMixerTestSupport.h"
#include "Modules/Audio/tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "serialize/ObjectSerialization.h"
#include "platform/audiokit/tests/OggBytes.h"

namespace
{
// A spatializer plug-in that doubles what it gets and reports half the
// attenuation it is offered.
int HalveAttenuation(AudioEffectInstanceState*, float, float attenuation, float* out)
{
    *out = attenuation * 0.5f;
    return 0;
}

int DoublerCreate(AudioEffectInstanceState* state)
{
    static_cast<SpatializerData*>(state->spatializerData)->distanceAttenuationCallback = &HalveAttenuation;
    return 0;
}

int DoublerProcess(AudioEffectInstanceState*, float* in, float* out, unsigned length, int channels, int)
{
    for (size_t i = 0; i < size_t(length) * size_t(channels); ++i)
        out[i] = in[i] * 2.0f;
    return 0;
}

int SpatializerLibrary(AudioEffectDefinition*** definitions)
{
    static AudioEffectDefinition definition = [] {
        AudioEffectDefinition d{};
        std::strcpy(d.name, "Doubling Spatializer");
        d.flags = kAudioEffectSpatializer;
        d.create = &DoublerCreate;
        d.process = &DoublerProcess;
        return d;
    }();
    static AudioEffectDefinition* list[] = {&definition};
    *definitions = list;
    return 1;
}

// An ambisonic decoder that doubles and halves the attenuation too.
int DecoderCreate(AudioEffectInstanceState* state)
{
    static_cast<AmbisonicDecoderData*>(state->ambisonicData)->distanceAttenuationCallback = &HalveAttenuation;
    return 0;
}

int DecoderLibrary(AudioEffectDefinition*** definitions)
{
    static AudioEffectDefinition definition = [] {
        AudioEffectDefinition d{};
        static AudioEffectParameterDefinition parameters[2] = {{"Order", "", "", 0, 3, 1, 1, 1, 0},
                                                                {"Width", "", "", 0, 1, 1, 1, 1, 0}};
        std::strcpy(d.name, "Decoder");
        d.flags = kAudioEffectAmbisonicDecoder;
        d.numParameters = 2;
        d.parameterDefinitions = parameters;
        d.create = &DecoderCreate;
        d.process = &DoublerProcess;
        return d;
    }();
    static AudioEffectDefinition* list[] = {&definition};
    *definitions = list;
    return 1;
}

class AudioSourceTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        AudioManagerFixture::SetUp();
        manager->SetDSPBufferSizeSetting(1000);
        Start();
        ASSERT_NE(nullptr, manager->GetFMODSystem());
        clip = NewClip(file.Add(RampWav(4000, 48000)), 48000, 4000 / 48000.0f);
        go = CreateGameObjectWithComponents("Speaker", "Transform", "AudioSource", nullptr);
        ASSERT_NE(nullptr, go);
        source = go->QueryComponent<AudioSource>();
        source->ResetToDefaults();
        source->SetAudioClip(clip);
    }
    void TearDown() override
    {
        DestroyObjectImmediate(go);
        if (listenerObject)
            DestroyObjectImmediate(listenerObject);
        AudioManagerFixture::TearDown();
    }
    // The audio update; on the manual output the kit's update mixes one
    // block, as a device would have played it meanwhile.
    void Frame()
    {
        manager->Update();
        GetSoundManager()->Update();
    }
    static constexpr int kBlock = 1000;
    AudioListener* AddListener()
    {
        listenerObject = CreateGameObjectWithComponents("Ears", "Transform", "AudioListener", nullptr);
        return listenerObject->QueryComponent<AudioListener>();
    }
    // Left channel of a render.
    std::vector<float> RenderLeft(unsigned frames) { return RenderLeftChannel(*manager->GetFMODSystem(), frames); }

    TestResourceFile file{"source-tests.resource"};
    AudioClip* clip = nullptr;
    GameObject* go = nullptr;
    GameObject* listenerObject = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, PlayRendersTheClipTimesTheGainChain)
{
    source->SetVolume(2.0f);  // clamped to 1
    EXPECT_EQ(1.0f, source->GetVolume());
    source->SetVolume(0.5f);
    manager->SetVolume(0.5f);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    // Silent until the audio update starts the channel.
    for (float sample : RenderLeft(1000))
        ASSERT_EQ(0.0f, sample);
    Frame();
    const std::vector<float> out = RenderLeft(2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_FLOAT_EQ(RampSample(kBlock + i) * 0.25f, out[size_t(i)]) << i;

    // The channel plays in the source's dry group, under its wet group,
    // under the group that follows the volume setting.
    audiokit::ChannelGroup* group = nullptr;
    source->GetChannel()->GetFMODChannel()->getChannelGroup(&group);
    EXPECT_EQ(source->GetDryGroup(), group);
    source->GetDryGroup()->getParentGroup(&group);
    EXPECT_EQ(source->GetWetGroup(), group);
    source->GetWetGroup()->getParentGroup(&group);
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume(), group);

    // Mute silences the render at the next update.
    source->SetMute(true);
    Frame();
    for (float sample : RenderLeft(500))
        ASSERT_EQ(0.0f, sample);
}

TEST_F(AudioSourceTest, SourcePlaysThroughItsMixerGroup)
{
    // Master and "Crowd" at -6 dB; the source plays into Crowd.
    AudioMixerConstantData data;
    GroupConstantData master, crowd;
    master.pitchIndex = crowd.pitchIndex = 1;
    crowd.parentConstantIndex = 0;
    crowd.volumeIndex = 2;
    data.groups = {master, crowd};
    data.groupGUIDs = {TestGuid(1), TestGuid(2)};
    SnapshotConstantData snapshot;
    snapshot.values = {0.0f, 1.0f, -6.0f};
    data.snapshots = {snapshot};
    data.snapshotGUIDs = {TestGuid(10)};
    AudioMixer* mixer = MakeAudioObject<AudioMixer>();
    LoadMixerConstant(*mixer, data);
    mixer->AfterLoad(kAfterLoadDefault);
    AudioMixerGroup* group = MakeAudioObject<AudioMixerGroup>();
    group->SetAudioMixer(mixer);
    group->SetGroupID(TestGuid(2));

    source->SetOutputAudioMixerGroup(group);
    source->Play();
    Frame();  // starts the channel; the group's fader ramps in this block
    const float gain = DecibelsToGain(-6.0f);
    const std::vector<float> out = RenderLeft(2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_NEAR(RampSample(kBlock + i) * gain, out[size_t(i)], 1e-5f) << i;
    audiokit::ChannelGroup* parent = nullptr;
    source->GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(mixer->GetGroupChannelGroup(TestGuid(2)), parent);

    // Without the group the source plays to the listener groups again.
    source->SetOutputAudioMixerGroup(PPtr<AudioMixerGroup>());
    source->GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(manager->GetChannelGroup_FX_UseVolume(), parent);
    Object::DestroyAndFree(mixer);
    Object::DestroyAndFree(group);
}

TEST_F(AudioSourceTest, SpatializerPluginTakesOverPanningAndAttenuation)
{
    {
        // Named in the settings but not registered: a warning, no unit.
        manager->SetSpatializerPlugin("Doubling Spatializer");
        LogCapture log;
        source->SetSpatialize(true);
        EXPECT_EQ(nullptr, source->GetSpatializerDSP());
        EXPECT_EQ(1u, log.Count("Audio source failed to initialize audio spatializer. An audio spatializer is specified in "
                                "the audio project settings, but the associated plugin was not found or initialized "
                                "properly. Please make sure that the selected spatializer is compatible with the target."));
        source->SetSpatialize(false);
    }
    RegisterAudioPluginLibrary(&SpatializerLibrary);
    AddListener();
    go->QueryComponent<Transform>()->SetWorldPosition(Vector3f(3, 0, 0));  // to the right
    source->SetSpatialBlend(1.0f);
    source->SetMinDistance(5.0f);  // inside it the source's own rolloff is 1
    source->SetSpatialize(true);
    ASSERT_NE(nullptr, source->GetSpatializerDSP());
    source->Play();
    Frame();
    Frame();
    // The plug-in doubles the signal; the attenuation it reported (half the
    // source's 1) scales the volume, fully 3D; the kit neither pans nor
    // fades it (the right channel matches the left).
    const SpatializerData* data = source->GetSpatializerData();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(1.0f, data->spatialBlend);
    std::vector<float> both(1000);
    manager->GetFMODSystem()->mix(both.data(), 500);
    for (int i = 0; i < 500; ++i)
    {
        ASSERT_NEAR(RampSample(2 * kBlock + i) * 2.0f * 0.5f, both[size_t(i) * 2], 1e-5f) << i;
        ASSERT_EQ(both[size_t(i) * 2], both[size_t(i) * 2 + 1]) << i;
    }
    EXPECT_FLOAT_EQ(3.0f, data->sourceMatrix[12]) << "the source's position";
    EXPECT_FLOAT_EQ(source->GetMaxDistance(), data->maxDistance);

    source->SetSpatialize(false);
    EXPECT_EQ(nullptr, source->GetSpatializerDSP());
    source->StopPlayback();
    UnregisterAudioPluginLibrary(&SpatializerLibrary);
}

TEST_F(AudioSourceTest, AmbisonicClipsPlayThroughTheDecoder)
{
    clip->SetAmbisonic(true);
    {
        LogCapture log;
        source->Play();
        EXPECT_EQ(1u, log.Count("Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not be "
                                "created successfully. Make sure an ambisonic decoder is selected in the audio settings."));
        source->StopPlayback();
    }
    RegisterAudioPluginLibrary(&DecoderLibrary);
    manager->SetAmbisonicDecoderPlugin("Decoder");
    AddListener();
    go->QueryComponent<Transform>()->SetWorldPosition(Vector3f(3, 0, 0));  // to the right
    source->SetSpatialBlend(1.0f);
    source->SetMinDistance(5.0f);
    source->Play();
    SoundChannelInstance* instance = source->GetChannel().Get();
    ASSERT_NE(nullptr, instance);
    ASSERT_NE(nullptr, instance->GetAmbisonicDecoderDSP());
    const AmbisonicDecoderData* data = source->GetAmbisonicDecoderData();
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(2u, data->parameterValues.size());
    EXPECT_EQ(0.0f, data->parameterValues[1]) << "read from the decoder";
    Frame();
    Frame();
    // Doubled by the decoder on the channel, halved by the attenuation it
    // reported; not panned by the kit.
    std::vector<float> both(1000);
    manager->GetFMODSystem()->mix(both.data(), 500);
    for (int i = 0; i < 500; ++i)
    {
        ASSERT_NEAR(RampSample(2 * kBlock + i), both[size_t(i) * 2], 1e-5f) << i;
        ASSERT_EQ(both[size_t(i) * 2], both[size_t(i) * 2 + 1]) << i;
    }
    EXPECT_EQ(1.0f, data->volume);
    EXPECT_EQ(2, data->outputChannelCount);
    source->StopPlayback();
    UnregisterAudioPluginLibrary(&DecoderLibrary);
}

TEST_F(AudioSourceTest, ListenerMatrixReachesTheSpatializerRecord)
{
    AudioListener* listener = AddListener();
    listenerObject->QueryComponent<Transform>()->SetWorldPosition(Vector3f(3, 0, 0));
    Frame();
    const float* matrix = manager->GetDefaultSpatializerData().listenerMatrix;
    EXPECT_EQ(0, std::memcmp(listener->GetWorldToLocalMatrix().m_Data, matrix, sizeof(float) * 16));
    EXPECT_FLOAT_EQ(-3.0f, matrix[12]);
}

TEST_F(AudioSourceTest, OggClipRendersItsSamplesWithinTheCodecTolerance)
{
    const std::vector<float> sine = Sine(1, 48000, 6000, 500.0f, 0.5f);
    AudioClip* ogg = NewClip(file.Add(EncodeOgg(1, 48000, sine)), 48000, 6000 / 48000.0f);
    ogg->SetCompressionFormat(kAudioCompressionVorbis);
    source->SetAudioClip(ogg);
    source->SetVolume(0.5f);
    source->Play();
    Frame();
    const std::vector<float> out = RenderLeft(2000);
    double error = 0;
    for (int i = 0; i < 2000; ++i)
        error = std::fmax(error, std::fabs(double(sine[size_t(kBlock + i)]) * 0.5 - double(out[size_t(i)])));
    EXPECT_LT(error, 0.03);
}

TEST_F(AudioSourceTest, ThreeDimensionalSourcePansByItsDirectionAndFadesByDistance)
{
    AddListener();
    go->QueryComponent<Transform>()->SetWorldPosition(Vector3f(3, 0, 0));  // to the listener's right
    source->SetSpatialBlend(1.0f);
    source->SetRolloffMode(kRolloffLinear);
    source->SetMinDistance(0);
    source->SetMaxDistance(100);
    source->Play();
    Frame();
    const std::vector<float> out = Render(500);
    for (int i = 0; i < 500; ++i)
    {
        ASSERT_EQ(0.0f, out[size_t(i) * 2]) << i;
        ASSERT_FLOAT_EQ(RampSample(kBlock + i) * 0.97f, out[size_t(i) * 2 + 1]) << i;
    }
}

TEST_F(AudioSourceTest, BypassRoutingPicksTheOutputGroup)
{
    source->SetBypassEffects(true);
    source->SetBypassListenerEffects(true);
    source->Play();
    audiokit::ChannelGroup* parent = nullptr;
    source->GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ(manager->GetChannelGroup_NoFX_UseVolume(), parent);
    source->GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(manager->GetChannelGroup_NoFX_UseVolume(), parent);
}

TEST_F(AudioSourceTest, ScheduledStartLandsOnTheExactSample)
{
    // 1000 ticks spent paused, then a start at DSP time 2 s: 2 x 48000 + 1000.
    manager->SetPause(true);
    Render(1000);
    manager->SetPause(false);
    ASSERT_EQ(1000u, manager->GetPausedTicks());
    const uint64_t before = manager->GetDSPClock();
    source->PlayWithTime(2.0);
    Frame();
    unsigned high = 0, low = 0;
    source->GetChannel()->getDelay(audiokit::kDelayDspClockStart, &high, &low);
    EXPECT_EQ(97000u, (uint64_t(high) << 32) | low);
    const unsigned frames = unsigned(97000 - before - manager->GetDSPBufferSize()) + 10;
    const std::vector<float> out = RenderLeft(frames);
    const size_t first = size_t(97000 - (before + manager->GetDSPBufferSize()));
    EXPECT_EQ(0.0f, out[first - 1]);
    EXPECT_FLOAT_EQ(RampSample(0), out[first]);
}

TEST_F(AudioSourceTest, PauseKeepsThePositionAndPlayResumes)
{
    source->Play();
    Frame();
    RenderLeft(300);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    for (float sample : RenderLeft(500))
        ASSERT_EQ(0.0f, sample);
    source->Play();  // resumes instead of restarting
    const std::vector<float> out = RenderLeft(100);
    EXPECT_FLOAT_EQ(RampSample(kBlock + 300), out[0]);
    EXPECT_TRUE(source->IsPlaying());

    // Playing a playing source starts it again from the first sample.
    source->Play();
    Frame();
    EXPECT_FLOAT_EQ(RampSample(kBlock), RenderLeft(1)[0]);
}

TEST_F(AudioSourceTest, DisabledSourceRefusesToPlay)
{
    source->SetEnabled(false);
    LogCapture log;
    source->Play();
    EXPECT_EQ(1u, log.Count("Can not play a disabled audio source"));
    EXPECT_TRUE(source->GetChannel().IsNull());
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, SetClipStopsOnlyForAnotherClip)
{
    source->Play();
    source->SetAudioClip(clip);
    EXPECT_TRUE(source->IsPlaying());
    source->SetAudioClip(nullptr);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PitchRules)
{
    LogCapture log;
    source->SetPitch(std::numeric_limits<float>::infinity());
    source->SetPitch(std::nanf(""));
    EXPECT_EQ(1.0f, source->GetPitch());
    EXPECT_EQ(2u, log.Count());
    source->SetPitch(-1.0f);  // an uncompressed clip plays backwards
    EXPECT_EQ(-1.0f, source->GetPitch());
    clip->SetCompressionFormat(kAudioCompressionVorbis);
    clip->SetLoadType(kCompressedInMemory);
    source->SetPitch(-0.5f);
    EXPECT_EQ(-1.0f, source->GetPitch());
    EXPECT_EQ(3u, log.Count());
    source->SetAudioClip(nullptr);
    source->SetPitch(5.0f);
    EXPECT_EQ(5.0f, source->GetPitch());
    source->CheckConsistency();
    EXPECT_EQ(3.0f, source->GetPitch());
}

TEST_F(AudioSourceTest, Rolloff)
{
    struct Case
    {
        int mode;
        float min, max, scale, distance, want;
    };
    const Case cases[] = {
        {kRolloffLogarithmic, 1, 500, 1, 0.5f, 1.0f},  {kRolloffLogarithmic, 1, 500, 1, 2, 0.5f},
        {kRolloffLogarithmic, 1, 500, 1, 10, 0.1f},    {kRolloffLogarithmic, 1, 500, 2, 1.5f, 0.5f},
        {kRolloffLogarithmic, 0, 500, 1, 3, 0.0f},     {kRolloffLinear, 2, 2, 1, 7, 1.0f},
        {kRolloffLinear, 0, 10, 1, 2.5f, 0.75f},       {kRolloffCustom, 0, 0, 1, 3, 1.0f},
        {kRolloffCustom, 0, 10, 1, 5, 0.5f},           {7, 1, 10, 1, 5, 1.0f},
    };
    for (const Case& c : cases)
    {
        source->SetRolloffMode(c.mode);
        source->SetMinDistance(c.min);
        source->SetMaxDistance(c.max);
        manager->SetRolloffScaleSetting(c.scale);
        EXPECT_NEAR(c.want, source->ComputeRolloff(c.distance), 1e-6f) << c.mode << " at " << c.distance;
    }
}

TEST_F(AudioSourceTest, ReverbSendLevels)
{
    struct Case
    {
        float mix;
        bool bypass;
        int level;
    };
    for (const Case& c : {Case{1, false, 0}, Case{1.1f, false, 1000}, Case{0.5f, false, -602}, Case{0, false, -10000},
                          Case{1, true, -10000}})
    {
        const AnimationCurve::Keyframe key(0, c.mix);
        source->GetCustomCurve(3).Assign(&key, &key + 1);
        source->SetBypassReverbZones(c.bypass);
        source->UpdateCache();
        EXPECT_EQ(c.level, source->GetCache().reverbLevel) << c.mix;
    }
}

TEST_F(AudioSourceTest, DistanceAndDopplerFollowTheListener)
{
    AudioListener* listener = AddListener();
    ASSERT_EQ(listener, manager->GetListener());
    source->SetSpatialBlend(1.0f);
    source->UpdateCache();
    EXPECT_EQ(1.0f, source->GetCache().dopplerPitch) << "the first update has no doppler level yet";

    Transform* transform = go->QueryComponent<Transform>();
    transform->SetWorldPosition(Vector3f(4, 0, 0));
    source->UpdateCache();
    EXPECT_FLOAT_EQ(4.0f, source->GetCache().distance);
    EXPECT_FLOAT_EQ(0.25f, source->GetCache().attenuation);
    // Moving away from the listener lowers the pitch.
    EXPECT_LT(source->GetCache().dopplerPitch, 1.0f);

    // A 2D source is not attenuated and keeps its pitch.
    source->SetSpatialBlend(0.0f);
    source->UpdateCache();
    source->UpdateCache();
    EXPECT_EQ(1.0f, source->GetCache().dopplerPitch);
    source->Play();
    Frame();
    float volume = 0;
    source->GetChannel()->GetFMODChannel()->getVolume(&volume);
    EXPECT_FLOAT_EQ(1.0f, volume);
}

TEST_F(AudioSourceTest, FilterOnTheSourceChangesTheRender)
{
    AddComponent(*go, &AudioDistortionFilter::s_TypeRecord, nullptr, nullptr);
    AudioDistortionFilter* distortion = go->QueryComponent<AudioDistortionFilter>();
    ASSERT_NE(nullptr, distortion);
    source->Play();
    Frame();
    const std::vector<float> out = RenderLeft(200);
    for (int i = 0; i < 200; ++i)
    {
        const float x = RampSample(kBlock + i);
        ASSERT_NEAR(3.0f * x / (1.0f + 2.0f * x), out[size_t(i)], 1e-6f) << i;  // level 0.5
    }
    // The unit sits in the source's wet group; a disabled filter stays there, bypassed.
    audiokit::DSP* dsp = distortion->GetDSP();
    audiokit::DSP* output = nullptr;
    ASSERT_EQ(audiokit::kOK, dsp->getOutput(0, &output, nullptr));
    distortion->SetEnabled(false);
    bool bypass = false;
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    EXPECT_FLOAT_EQ(RampSample(kBlock + 200), RenderLeft(1)[0]);

    // Stopping leaves the unit out of the graph until the next play.
    source->StopPlayback();
    int outputs = -1;
    dsp->getNumOutputs(&outputs);
    EXPECT_EQ(0, outputs);
}

TEST_F(AudioSourceTest, FilterSettingsAreKeptInRangeAndPresetsApply)
{
    AddComponent(*go, &AudioChorusFilter::s_TypeRecord, nullptr, nullptr);
    AddComponent(*go, &AudioEchoFilter::s_TypeRecord, nullptr, nullptr);
    AddComponent(*go, &AudioReverbFilter::s_TypeRecord, nullptr, nullptr);
    AudioChorusFilter* chorus = go->QueryComponent<AudioChorusFilter>();
    AudioEchoFilter* echo = go->QueryComponent<AudioEchoFilter>();
    AudioReverbFilter* reverb = go->QueryComponent<AudioReverbFilter>();
    struct Case
    {
        float chorusDelay, wantChorus;
        uint32_t echoDelay, wantEcho;
    };
    for (const Case& c : {Case{0.05f, 0.1f, 3, 10}, Case{150, 100, 6000, 5000}, Case{50, 50, 700, 700}})
    {
        chorus->m_Delay = c.chorusDelay;
        echo->m_Delay = c.echoDelay;
        chorus->CheckConsistency();
        echo->CheckConsistency();
        EXPECT_EQ(c.wantChorus, chorus->m_Delay);
        EXPECT_EQ(c.wantEcho, echo->m_Delay);
    }
    reverb->m_DryLevel = -500;
    reverb->m_Room = -20;
    reverb->m_ReverbPreset = 1;  // generic
    reverb->Update();
    float room = 0, dry = 0;
    reverb->GetDSP()->getParameter(1, &room);
    reverb->GetDSP()->getParameter(0, &dry);
    EXPECT_EQ(-1000.0f, room);
    EXPECT_EQ(-500.0f, dry);
    reverb->m_ReverbPreset = 27;  // the user's own
    reverb->m_Room = -20;
    reverb->Update();
    reverb->GetDSP()->getParameter(1, &room);
    EXPECT_EQ(-20.0f, room);
}

TEST_F(AudioSourceTest, ReverbZoneAroundTheListenerAddsATail)
{
    AddListener();
    source->SetSpatialBlend(0.0f);
    source->Play();
    Frame();
    const std::vector<float> dry = RenderLeft(3000);

    // The same from the start inside a zone: the sound plus reverb.
    source->StopPlayback();
    GameObject* zoneObject = CreateGameObjectWithComponents("Hall", "Transform", "AudioReverbZone", nullptr);
    AudioReverbZone* zone = zoneObject->QueryComponent<AudioReverbZone>();
    ASSERT_NE(nullptr, zone->GetKitReverb());
    EXPECT_EQ(-1000, zone->m_Room) << "generic preset";
    source->Play();
    Frame();
    const std::vector<float> wet = RenderLeft(3000);
    double difference = 0;
    for (size_t i = 0; i < dry.size(); ++i)
        difference += std::fabs(double(wet[i]) - double(dry[i]));
    EXPECT_GT(difference, 1.0);

    // Bypassing reverb zones sends nothing: the render is the dry one.
    source->StopPlayback();
    source->SetBypassReverbZones(true);
    source->Play();
    Frame();
    audiokit::ReverbChannelProperties send;
    source->GetChannel()->getReverbProperties(&send);
    EXPECT_EQ(-10000, send.room);
    DestroyObjectImmediate(zoneObject);
}

TEST_F(AudioSourceTest, ReverbZoneSettings)
{
    GameObject* zoneObject = CreateGameObjectWithComponents("Cave", "Transform", "AudioReverbZone", nullptr);
    AudioReverbZone* zone = zoneObject->QueryComponent<AudioReverbZone>();
    zone->m_ReverbPreset = 9;  // cave
    zone->m_Room = 5;
    zone->AfterLoad(kAfterLoadDefault);
    EXPECT_EQ(-1000, zone->m_Room);
    EXPECT_FLOAT_EQ(2.91f, zone->m_DecayTime);
    zone->m_ReverbPreset = 27;
    zone->m_DecayTime = 50;
    zone->m_MinDistance = 8;
    zone->m_MaxDistance = 5;
    zone->CheckConsistency();
    EXPECT_EQ(20.0f, zone->m_DecayTime);
    EXPECT_EQ(8.0f, zone->m_MaxDistance);
    audiokit::Reverb* reverb = zone->GetKitReverb();
    zone->SetEnabled(false);
    zone->SetEnabled(true);
    EXPECT_EQ(reverb, zone->GetKitReverb()) << "re-enabling reuses the kit reverb";
    zoneObject->QueryComponent<Transform>()->SetWorldPosition(Vector3f(1, 2, 3));
    Frame();
    audiokit::Vector3 position;
    reverb->get3DAttributes(&position, nullptr, nullptr);
    EXPECT_EQ(2.0f, position.y);
    DestroyObjectImmediate(zoneObject);
}

TEST_F(AudioSourceTest, SettingsAndCurvesSurviveSerialization)
{
    source->SetVolume(0.25f);
    source->SetLoop(true);
    source->SetMaxDistance(42.0f);
    source->SetRolloffMode(kRolloffCustom);
    const AnimationCurve::Keyframe keys[] = {AnimationCurve::Keyframe(0, 1), AnimationCurve::Keyframe(0.5f, 0.3f),
                                             AnimationCurve::Keyframe(1, 0)};
    source->GetCustomCurve(0).Assign(keys, keys + 3);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*source, bytes, 0);

    GameObject* other = CreateGameObjectWithComponents("Copy", "Transform", "AudioSource", nullptr);
    AudioSource* copy = other->QueryComponent<AudioSource>();
    ReadObjectFromVector(*copy, bytes, 0);
    EXPECT_EQ(0.25f, copy->GetVolume());
    EXPECT_TRUE(copy->GetLoop());
    EXPECT_EQ(42.0f, copy->GetMaxDistance());
    EXPECT_EQ(clip, copy->GetAudioClip());
    ASSERT_EQ(3, copy->GetCustomCurve(0).GetKeyCount());
    EXPECT_EQ(0.3f, copy->GetCustomCurve(0).GetKey(1).value);
    EXPECT_NEAR(0.3f, copy->ComputeRolloff(21.0f), 1e-5f);
    DestroyObjectImmediate(other);
}
}
