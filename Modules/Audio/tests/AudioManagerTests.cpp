#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/tests/AudioTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "platform/audiokit/AudioKit.h"

namespace
{
int g_ConfigurationChanges = 0;
AudioManager* g_Reentering = nullptr;

void CountConfigurationChange()
{
    ++g_ConfigurationChanges;
}

// A handler that reconfigures audio whenever it hears of a change.
void ReconfigureOnChange()
{
    ++g_ConfigurationChanges;
    g_Reentering->ReloadFMOD();
}

struct ScopedConfigurationCallback
{
    explicit ScopedConfigurationCallback(void (*callback)()) : callback(callback)
    {
        g_ConfigurationChanges = 0;
        GetGlobalCallbacks().audioConfigurationChanged.Register(callback);
    }
    ~ScopedConfigurationCallback() { GetGlobalCallbacks().audioConfigurationChanged.Unregister(callback); }
    void (*callback)();
};

using AudioManagerTest = AudioManagerFixture;

TEST_F(AudioManagerTest, DefaultsAndClamps)
{
    EXPECT_EQ(1.0f, manager->GetVolume());
    EXPECT_EQ(1.0f, manager->GetRolloffScale());
    EXPECT_EQ(1.0f, manager->GetDopplerFactor());
    EXPECT_EQ(2, manager->GetSpeakerMode());
    EXPECT_EQ(0, manager->GetSampleRateSetting());
    EXPECT_EQ(0, manager->GetDSPBufferSizeSetting());
    EXPECT_EQ(512, manager->GetVirtualVoiceCount());
    EXPECT_EQ(32, manager->GetRealVoiceCount());
    EXPECT_TRUE(manager->GetSpatializerPlugin().empty());
    EXPECT_FALSE(manager->GetDisableAudio());
    EXPECT_TRUE(manager->GetVirtualizeEffects());

    struct Case
    {
        int speaker, rate, real, virtualVoices;
        int wantSpeaker, wantRate, wantReal, wantVirtual;
    };
    const Case cases[] = {
        {0, 200000, 0, 5000, 1, 96000, 1, 4095},
        {9, -5, 300, 0, 7, 0, 255, 1},
        {4, 44100, 64, 100, 4, 44100, 64, 100},
    };
    for (const Case& c : cases)
    {
        manager->SetSpeakerMode(c.speaker);
        manager->SetSampleRateSetting(c.rate);
        manager->SetRealVoiceCount(c.real);
        manager->SetVirtualVoiceCount(c.virtualVoices);
        manager->CheckConsistency();
        EXPECT_EQ(c.wantSpeaker, manager->GetSpeakerMode());
        EXPECT_EQ(c.wantRate, manager->GetSampleRateSetting());
        EXPECT_EQ(c.wantReal, manager->GetRealVoiceCount());
        EXPECT_EQ(c.wantVirtual, manager->GetVirtualVoiceCount());
    }
    const float volumes[][2] = {{-0.5f, 0.0f}, {3.0f, 1.0f}, {0.25f, 0.25f}, {std::nanf(""), 1.0f}};
    for (const auto& v : volumes)
    {
        manager->SetVolume(v[0]);
        EXPECT_EQ(v[1], manager->GetVolume());
    }
}

TEST_F(AudioManagerTest, StartBuildsTheGroupTreeAndKeepsTheBufferLength)
{
    ScopedConfigurationCallback counter(&CountConfigurationChange);
    Start();
    audiokit::System* system = manager->GetFMODSystem();
    ASSERT_NE(nullptr, system);
    ASSERT_NE(nullptr, manager->GetChannelGroup_FX_UseVolume());

    audiokit::ChannelGroup* parent = nullptr;
    manager->GetChannelGroup_FX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(manager->GetChannelGroup_FX_IgnoreVolume(), parent);
    manager->GetChannelGroup_NoFX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(manager->GetChannelGroup_NoFX_IgnoreVolume(), parent);
    manager->GetChannelGroup_FX_IgnoreVolume()->getParentGroup(&parent);
    EXPECT_EQ(manager->GetChannelGroup_FMODMaster(), parent);
    manager->GetChannelGroup_NoFX_IgnoreVolume()->getParentGroup(&parent);
    EXPECT_EQ(manager->GetChannelGroup_FMODMaster(), parent);

    // The kit's default length is written back, so the next after-load
    // finds nothing changed and does not reset.
    EXPECT_EQ(1024, manager->GetDSPBufferSizeSetting());
    Start();
    EXPECT_EQ(0, g_ConfigurationChanges);
    EXPECT_EQ(system, manager->GetFMODSystem());

    // The volume reaches only the two groups that use it.
    manager->SetVolume(0.5f);
    float volume = 0;
    manager->GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(0.5f, volume);
    manager->GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(0.5f, volume);
    manager->GetChannelGroup_FX_IgnoreVolume()->getVolume(&volume);
    EXPECT_EQ(1.0f, volume);

    // A changed setting resets the kit and tells the listeners once.
    manager->SetRealVoiceCount(16);
    Start();
    EXPECT_EQ(1, g_ConfigurationChanges);
    EXPECT_EQ(system, manager->GetFMODSystem());
}

TEST_F(AudioManagerTest, MasterDSPCountsMixedSamples)
{
    Start();
    const uint64_t before = GetAudioEffectState().sampleClock.load();
    const uint64_t clock = manager->GetDSPClock();
    EXPECT_EQ(clock, before);
    Mix(3);
    EXPECT_EQ(before + 3 * 1024, GetAudioEffectState().sampleClock.load());
    EXPECT_EQ(clock + 3 * 1024, manager->GetDSPClock());
    EXPECT_EQ(48000, GetAudioEffectState().sampleRate.load());
}

TEST_F(AudioManagerTest, SpeakerModeFollowsTheDriver)
{
    struct Case
    {
        int driverMode, configured, wantChannels;
        size_t warnings;
    };
    const Case cases[] = {
        {2, 6, 2, 0},  // driver is stereo: stereo without a warning
        {6, 6, 8, 0},
        {2, 7, 2, 0},  // kept as configured
        {6, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        audiokit::SoftwareDriver driver;
        driver.speakerMode = c.driverMode;
        audiokit::SetSoftwareDriver(driver);
        manager->SetSpeakerMode(c.configured);
        LogCapture log;
        manager->InitFMOD(0);
        EXPECT_EQ(c.wantChannels, manager->GetSpeakerModeChannelCount()) << c.driverMode << " " << c.configured;
        EXPECT_EQ(c.warnings, log.Count());
        manager->CloseFMOD();
    }
}

TEST_F(AudioManagerTest, RefusedCustomRateFallsBackWithAWarning)
{
    manager->SetSampleRateSetting(4000);  // below what the kit mixes
    LogCapture log;
    Start();
    ASSERT_NE(nullptr, manager->GetFMODSystem());
    EXPECT_EQ(48000, manager->GetOutputSampleRate());
    EXPECT_EQ(1u, log.Count("FMOD failed to set the software format to the custom sample rate 4000, trying software fallback rate "
                            "48000"));
}

TEST_F(AudioManagerTest, DisabledAudioMakesNoKitAndServicesAnswerDefaults)
{
    manager->SetDisableAudio(true);
    Start();
    EXPECT_EQ(nullptr, manager->GetFMODSystem());
    EXPECT_EQ(0u, manager->GetDSPClock());
    EXPECT_EQ(0, manager->GetOutputSampleRate());
    EXPECT_EQ(0, manager->GetNumOutputDrivers());
    EXPECT_EQ(2, manager->GetSpeakerModeChannelCount());
    EXPECT_FALSE(manager->SetActiveOutputDevice(nullptr));
    manager->Update();  // nothing to do, nothing to crash on
}

TEST(AudioScheduledStart, ClockValues)
{
    struct Case
    {
        double time;
        uint64_t paused, now;
        bool ok;
        uint64_t clock;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {2.0, 1000, 123, true, 97000},
        {-0.5, 1000, 5000, true, 29000},
        {std::nan(""), 0, 0, false, 0},
        {inf, 0, 0, false, 0},
        {-inf, 0, 0, false, 0},
        {1e300, 0, 0, false, 0},
        {-1e14, 0, UINT64_MAX - 10, false, 0},  // would wrap the clock
    };
    for (const Case& c : cases)
    {
        uint64_t clock = 0;
        EXPECT_EQ(c.ok, ComputeScheduledStartClock(c.time, 48000, c.paused, c.now, &clock)) << c.time;
        if (c.ok)
            EXPECT_EQ(c.clock, clock) << c.time;
    }
}

TEST_F(AudioManagerTest, PausedTicksCountTheClockWhilePaused)
{
    Start();
    Mix(1);
    manager->SetPause(true);
    EXPECT_TRUE(manager->IsPaused(false));
    EXPECT_FALSE(manager->IsPaused(true));
    Mix(2);
    manager->SetApplicationPause(true);
    Mix(1);
    manager->SetPause(false);
    EXPECT_TRUE(manager->IsPaused(true));
    Mix(1);
    manager->SetApplicationPause(false);
    EXPECT_EQ(4u * 1024u, manager->GetPausedTicks());
    Mix(1);
    manager->SetPause(true);
    manager->SetPause(true);  // no change: nothing recorded twice
    Mix(1);
    manager->SetPause(false);
    EXPECT_EQ(5u * 1024u, manager->GetPausedTicks());
}

TEST_F(AudioManagerTest, DeviceSelection)
{
    Start();
    const uint8_t zero[16] = {};
    uint8_t unknown[16];
    std::memset(unknown, 7, sizeof unknown);
    EXPECT_TRUE(manager->SetActiveOutputDevice(zero));
    EXPECT_TRUE(manager->SetActiveOutputDevice(nullptr));
    EXPECT_FALSE(manager->SetActiveOutputDevice(unknown));

    // A device-list change with a selectable device reports a change.
    ScopedConfigurationCallback counter(&CountConfigurationChange);
    EXPECT_EQ(0, AudioManager::SystemCallback(manager->GetFMODSystem(), audiokit::kSystemCallbackDeviceListChanged, nullptr,
                                              nullptr));
    manager->Update();
    EXPECT_EQ(1, g_ConfigurationChanges);
    EXPECT_EQ(int(audiokit::kErrInvalidParam), AudioManager::SystemCallback(manager->GetFMODSystem(), 7, nullptr, manager));
}

TEST_F(AudioManagerTest, ReentrantConfigurationHandlersAreRefusedAfterTwoLevels)
{
    Start();
    g_Reentering = manager;
    ScopedConfigurationCallback handler(&ReconfigureOnChange);
    LogCapture log;
    manager->ReloadFMOD();
    EXPECT_EQ(2, g_ConfigurationChanges);
    EXPECT_EQ(1u, log.Count("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
                            "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                            "AudioSettings.SetConfiguration in response to device changes."));
    EXPECT_NE(nullptr, manager->GetFMODSystem());
}
}
