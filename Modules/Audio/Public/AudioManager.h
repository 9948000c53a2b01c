#pragma once
// The project's audio settings and the owner of the audio kit: starts,
// resets and closes the kit system with its fixed channel-group tree and
// master DSP, keeps the lists of playing sources, listeners, scheduled
// sources and reverb zones, and drives their per-frame and fixed updates.
#include <atomic>
#include <cstdint>

#include "Modules/Audio/Public/AudioList.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Math/Vector3f.h"
#include "platform/audiokit/AudioKitResult.h"

namespace audiokit
{
class System;
class ChannelGroup;
class DSP;
}
class AudioSource;
class AudioListener;
class AudioMixer;
class AudioClip;
class EffectDefinitionHolder;
class IWWWStream;
struct SpatializerData;
class AudioReverbZone;
class AudioScriptBuffers;
class Behaviour;
class SoundManager;

// Shared with every DSP that runs on the mixer thread; written by the main
// thread and the master DSP, hence relaxed atomics.
struct AudioEffectState
{
    std::atomic<uint64_t> sampleClock{0};
    std::atomic<uint32_t> flags{0};  // bit 0: updated, bit 1: player paused
    std::atomic<int32_t> sampleRate{0};
    std::atomic<uint32_t> dspBufferLength{0};
};
AudioEffectState& GetAudioEffectState();

class AudioManager : public GlobalGameManager
{
public:
    AudioManager(MemLabelId label, ObjectCreationMode mode);
    ~AudioManager() override;

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void AfterLoad(AfterLoadMode mode) override;
    void PrepareForDestroy() override;

    bool InitFMOD(int outputType = 0);
    void CloseFMOD();
    void ReloadFMOD(int* previousOutputType = nullptr);

    audiokit::System* GetFMODSystem() const { return m_FMODSystem; }
    audiokit::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    audiokit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    audiokit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    audiokit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    audiokit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    audiokit::DSP* GetMasterDSP() const { return m_MasterDSP; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    // The arrays scripts get from the kit's callbacks, made on first use.
    AudioScriptBuffers& GetScriptBuffers();

    void SetPause(bool pause);
    void SetApplicationPause(bool pause);
    bool IsPaused(bool ignoreListenerPause) const;
    uint64_t GetDSPClock() const;
    int GetOutputSampleRate() const;
    int GetDSPBufferSize() const;
    int GetNumOutputDrivers() const;
    int GetSpeakerModeChannelCount() const;
    bool SetActiveOutputDevice(const uint8_t* deviceId);
    void SetRequestedOutputDevice(const uint8_t* deviceId);

    void Update();
    void FixedUpdate();

    void AddPlayingSource(AudioSource& source);
    void ScheduleSource(AudioSource& source, double time);
    void RemoveSource(AudioSource& source);
    void RemoveScheduledSource(AudioSource& source);
    void AddReverbZone(AudioReverbZone& zone);
    void RemoveReverbZone(AudioReverbZone& zone);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    AudioListener* GetListener();
    // Kit listener 0's 3D attributes.
    void UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up, const Vector3f& forward);
    AudioList<AudioSource>& GetPlayingSources() { return m_Sources; }
    AudioList<AudioListener>& GetListeners() { return m_Listeners; }
    AudioList<AudioReverbZone>& GetReverbZones() { return m_ReverbZones; }
    // Mixers update in the order they joined (last load last).
    AudioList<AudioMixer>& GetMixers() { return m_Mixers; }
    // Sources and mixers whose output lies in `mixer` (all with null)
    // apply their routing again.
    void RerouteMixerDependants(AudioMixer* mixer);
    // Unloads every mixer that plays into `mixer`.
    void UnloadMixersRoutedInto(AudioMixer& mixer);
    // Kit sounds of a download and of a movie's queued PCM (null on failure,
    // with the kit's error kept as the last error).
    SoundHandle::Instance* CreateSoundFromWWW(IWWWStream* stream, int soundType, int format, int frequency, int channels,
                                             bool streamed, bool compressed, AudioClip* clip);
    SoundHandle::Instance* CreateMovieSound(AudioClip* clip);
    // The plug-ins the settings name, among the registered definitions of
    // that kind (bit 2 spatializers, bit 4 ambisonic decoders).
    EffectDefinitionHolder* FindSpatializerDefinition(uint64_t kind = 2);
    EffectDefinitionHolder* FindAmbisonicDecoderDefinition(uint64_t kind = 4);
    const char* GetSpatializerPluginName(uint64_t kind = 2);
    const char* GetAmbisonicDecoderPluginName(uint64_t kind = 4);
    // Handed to plug-ins that want the listener matrix and have no spatial
    // data of their own; the listener keeps its first matrix.
    SpatializerData& GetDefaultSpatializerData() { return *m_DefaultSpatializerData; }
    // Native effect definitions (GetAudioPluginDefinitions keeps it).
    dynamic_array<EffectDefinitionHolder*>& GetEffectDefinitions() { return m_EffectDefinitions; }
    // Audio is off: no kit system, or switched off in the settings.
    bool IsAudioDisabled() const { return m_DisableAudio || m_FMODSystem == nullptr; }

    // Reroutes the kit's reverb units under the master group's input.
    void RerouteReverbDSP();

    // Settings.
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    int GetSpeakerMode() const { return m_SpeakerMode; }
    int GetSampleRateSetting() const { return m_SampleRate; }
    int GetDSPBufferSizeSetting() const { return m_DSPBufferSize; }
    int GetVirtualVoiceCount() const { return m_VirtualVoiceCount; }
    int GetRealVoiceCount() const { return m_RealVoiceCount; }
    const core::string& GetSpatializerPlugin() const { return m_SpatializerPlugin; }
    const core::string& GetAmbisonicDecoderPlugin() const { return m_AmbisonicDecoderPlugin; }
    bool GetDisableAudio() const { return m_DisableAudio; }
    bool GetVirtualizeEffects() const { return m_VirtualizeEffects; }
    bool HasSpatializerPlugin() const { return !m_SpatializerPlugin.empty(); }
    void SetSpeakerMode(int mode) { m_SpeakerMode = mode; }
    void SetRolloffScaleSetting(float scale) { m_RolloffScale = scale; }
    void SetSampleRateSetting(int rate) { m_SampleRate = rate; }
    void SetDSPBufferSizeSetting(int length) { m_DSPBufferSize = length; }
    void SetVirtualVoiceCount(int count) { m_VirtualVoiceCount = count; }
    void SetRealVoiceCount(int count) { m_RealVoiceCount = count; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }
    void SetSpatializerPlugin(const char* name) { m_SpatializerPlugin = name; }
    void SetAmbisonicDecoderPlugin(const char* name) { m_AmbisonicDecoderPlugin = name; }

    bool IsRunningOnEmulatedOutput() const { return m_EmulatedOutput; }
    const core::string& GetLastErrorString() const { return m_LastErrorString; }
    int GetLastError() const { return m_LastError; }
    uint64_t GetPausedTicks() const { return m_PausedTicks; }
    // The device-list callback of the kit (also reached by tests).
    static audiokit::Result SystemCallback(audiokit::System* system, int type, void* data1, void* data2);

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    bool InitOutput(bool useDeviceRate, int outputType);
    bool CheckStartup(int result, const char* message);
    void NotifyConfigurationChanged();
    void ProcessScheduledSources();
    void UpdateMixers();
    void UpdatePauseBookkeeping();
    void ApplyVolume();
    void CreateSoundManager();
    void DestroySoundManager();
    void ReleaseComponents();
    void ReloadComponents();
    void UpdateSourcesPauseState();
    void UpdateComponents();
    void FixedUpdateComponents();

    // Serialized settings.
    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    float m_DopplerFactor = 1.0f;
    int32_t m_SpeakerMode = 2;
    int32_t m_SampleRate = 0;
    int32_t m_DSPBufferSize = 0;
    int32_t m_VirtualVoiceCount = 512;
    int32_t m_RealVoiceCount = 32;
    core::string m_SpatializerPlugin;
    core::string m_AmbisonicDecoderPlugin;
    bool m_DisableAudio = false;
    bool m_VirtualizeEffects = true;

    audiokit::System* m_FMODSystem = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    audiokit::DSP* m_MasterDSP = nullptr;
    SoundManager* m_SoundManager = nullptr;
    AudioScriptBuffers* m_ScriptBuffers = nullptr;

    float m_AppliedVolume = 1.0f;
    int m_AppliedSpeakerMode = 2;
    int m_AppliedSampleRate = 0;
    int m_AppliedDSPBufferSize = 0;
    int m_AppliedVirtualVoiceCount = 512;
    int m_AppliedRealVoiceCount = 32;
    int m_DriverSpeakerMode = 2;
    unsigned m_DefaultDSPBufferSize = 0;

    core::string m_LastErrorString;
    int m_LastError = 0;

    bool m_ListenerPause = false;
    bool m_ApplicationPause = false;
    uint64_t m_PauseStartClock = 0;
    uint64_t m_PausedTicks = 0;

    bool m_ConfigurationChanged = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetRequested = false;
    bool m_EmulatedOutput = false;
    int m_NotifyRecursion = 0;

    uint8_t m_ActiveDevice[16] = {};
    uint8_t m_RequestedDevice[16] = {};

    AudioList<AudioSource> m_Sources;
    AudioList<AudioListener> m_Listeners;
    AudioList<AudioSource> m_ScheduledSources;
    AudioList<AudioReverbZone> m_ReverbZones;
    AudioList<AudioMixer> m_Mixers;
    dynamic_array<EffectDefinitionHolder*> m_EffectDefinitions;
    SpatializerData* m_DefaultSpatializerData;
    core::string m_CachedSpatializerName;
    core::string m_CachedAmbisonicDecoderName;
    EffectDefinitionHolder* FindPluginDefinition(uint64_t kind, const core::string& name);
    const char* GetPluginName(uint64_t kind, const core::string& setting, core::string& cached);
};

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerIfExists();
SoundManager* GetSoundManager();

// The DSP-clock start of a scheduled time: t > 0 is an absolute DSP time in
// seconds (shifted by the ticks spent paused), t < 0 a delay from `now`.
// A time that is not finite or whose clock value would leave 64 bits is
// refused (false).
bool ComputeScheduledStartClock(double time, int sampleRate, uint64_t pausedTicks, uint64_t now, uint64_t* clock);
