#pragma once
// The component that plays sound in the scene: its clip plays on one kit
// channel through the source's dry and wet channel groups into the audio
// manager's output groups; every update turns the transform, the listener
// and the distance curves into volume, pitch, pan and reverb send.
#include <cstdint>
#include <vector>

#include "Modules/Audio/Public/AudioBehaviour.h"
#include "Modules/Audio/Public/AudioList.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

class AudioClip;
struct SpatializerData;
struct AmbisonicDecoderData;
class AudioCustomFilter;
class AudioMixerGroup;
class MonoBehaviour;

enum AudioRolloffMode : int32_t
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2,
};

// The values of one update, shared by every channel of the source.
struct AudioSourceCache
{
    Vector3f position{0, 0, 0};
    Vector3f velocity{0, 0, 0};
    float distance = 0;
    Vector3f relativeVelocity{0, 0, 0};
    Vector3f listenerToSource{0, 0, 0};
    float spatialBlendLevel = 0;
    float spread = 0;
    float stereoPan = 0;
    float minDistance = 0, maxDistance = 0;
    float reverbZoneMix = 0;
    int32_t reverbLevel = 0;
    float dopplerPitch = 0;
    float dopplerLevel = 0;
    Matrix4x4f sourceMatrix;
    Matrix4x4f listenerMatrix;
    int32_t speakerChannels = 0;
    float attenuation = 0;
    float volume = 0;
    bool mute = false;
    int32_t priority = 0;
};

class AudioSource : public AudioBehaviour
{
public:
    AudioSource(MemLabelId label, ObjectCreationMode mode);
    ~AudioSource() override;

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void AfterLoad(AfterLoadMode mode) override;
    void PrepareForDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;

    void PlayWithTime(double time);
    void Play() { PlayWithTime(0); }
    void StopPlayback();
    void Pause();
    void UnPause();
    void UpdatePauseState();
    bool IsPlaying() const;

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    void SetPlayOnAwake(bool playOnAwake);
    void SetMute(bool mute) { m_Mute = mute; }
    void SetPan2D(float pan) { m_Pan2D = pan; }
    void SetPriority(int priority) { m_Priority = priority; }
    void SetDopplerLevel(float level) { m_DopplerLevel = level; }
    void SetMinDistance(float distance) { m_MinDistance = distance; }
    void SetMaxDistance(float distance) { m_MaxDistance = distance; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    void SetBypassEffects(bool bypass) { m_BypassEffects = bypass; }
    void SetBypassListenerEffects(bool bypass) { m_BypassListenerEffects = bypass; }
    void SetBypassReverbZones(bool bypass) { m_BypassReverbZones = bypass; }
    // 0 plays in 2D, 1 fully in 3D (a one-key pan-level curve).
    void SetSpatialBlend(float blend);
    AnimationCurve& GetCustomCurve(int which);
    bool GetSpatialize() const { return m_Spatialize; }
    // A spatializer plug-in (the one the audio settings name) takes over
    // panning and, unless it is placed after the effects, attenuation.
    void SetSpatialize(bool spatialize);
    void SetSpatializePostEffects(bool post) { m_SpatializePostEffects = post; }
    audiokit::DSP* GetSpatializerDSP() const { return m_SpatializerDSP; }
    const SpatializerData* GetSpatializerData() const { return m_SpatializerData; }
    const AmbisonicDecoderData* GetAmbisonicDecoderData() const { return m_AmbisonicData; }
    AudioClip* GetAudioClip() const;
    void SetAudioClip(AudioClip* clip);
    SoundChannel& GetChannel() { return m_Channel; }
    AudioCustomFilter* GetPlayingCustomFilter() const { return m_PlayingCustomFilter; }

    void SetupGroups();
    void ApplyOutputRouting();
    PPtr<AudioMixerGroup> GetOutputAudioMixerGroup() const { return m_OutputAudioMixerGroup; }
    // Takes effect at once when the source has its groups.
    void SetOutputAudioMixerGroup(PPtr<AudioMixerGroup> group);
    void ApplyFilters();
    void ApplyParameters();
    void ReleaseKitObjects();

    void DoUpdate();
    void UpdateCache();
    bool UpdateChannel(SoundChannel& channel);
    float ComputeRolloff(float distance) const;
    const AudioSourceCache& GetCache() const { return m_Cache; }

    // Set by the audio manager.
    void SetScheduledTime(double time) { m_ScheduledTime = time; }
    double GetScheduledTime() const { return m_ScheduledTime; }
    void SetHasScheduledStart(bool scheduled) { m_HasScheduledStart = scheduled; }
    audiokit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    audiokit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }

    AudioListNode<AudioSource> m_PlayingNode{this};
    AudioListNode<AudioSource> m_ScheduledNode{this};

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    float LookupCurve(const AnimationCurve& curve) const;
    void UpdatePositions();
    void UpdateSpatialBlend();
    void UpdateReverbZoneMix();
    void UpdateDoppler();
    void UpdateMatrices();
    void UpdateVolume();
    void ReleaseFiltersWhenIdle(bool force);
    // The DSPs of the filters on the game object, in component order.
    bool CollectFilterDSPs(bool create, std::vector<audiokit::DSP*>& out) const;
    void SetSpatializerActive(bool active);
    void SetDSPInputMix(audiokit::DSP* dsp, float gain);
    void UpdateAttenuation();
    void CopyMatricesToSpatializer();
    void CopyMatricesToAmbisonicDecoder();
    void UpdateAmbisonicDecoder(SoundChannel& channel);
    // Without a clip: the first script filter on the game object plays as the sound.
    void PlayCustomFilter();
    void PlayCustomFilterDSP(MonoBehaviour& behaviour, audiokit::DSP* dsp);
    void UpdateLowPassByDistance();

    // A mixer group to play into; none plays into the listener groups.
    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_Spatialize = false;
    bool m_SpatializePostEffects = false;
    int32_t m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    int32_t m_RolloffMode = kRolloffLogarithmic;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

    SoundChannel m_Channel;
    AudioCustomFilter* m_PlayingCustomFilter = nullptr;
    audiokit::ChannelGroup* m_DryGroup = nullptr;
    audiokit::DSP* m_SpatializerDSP = nullptr;
    SpatializerData* m_SpatializerData = nullptr;  // owned by the DSP
    AmbisonicDecoderData* m_AmbisonicData = nullptr;
    audiokit::ChannelGroup* m_WetGroup = nullptr;
    bool m_PlayOnAwakePending = false;
    bool m_HasScheduledStart = false;
    bool m_PausedByScript = false;
    bool m_EffectsVirtualized = false;
    uint64_t m_PauseStartClock = 0;
    double m_ScheduledTime = 0;
    AudioSourceCache m_Cache;
};
