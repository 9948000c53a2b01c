#pragma once
// The engine's side of one playing voice. It exists before the kit has a
// channel for it (sound still loading, playback deferred): every setting is
// kept in a parameter buffer and given to the kit channel in one fixed-order
// pass once it is attached. It deletes itself when its kit channel ends;
// users hold it through SoundChannel, a weak reference.
#include <cstdint>

#include "Modules/Audio/Public/AudioList.h"
#include "Runtime/Utilities/WeakPtr.h"
#include "platform/audiokit/AudioKit.h"

class SoundHandle;
class SoundChannelInstance;

// Records handed to the kit as user data: the tag (CRC-32 of the type
// string) says what the object is; a receiver ignores foreign tags.
struct SoundUserData
{
    uint32_t tag;
    void* object;
    const char* type;
};

class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(WeakPtrSharedData<SoundChannelInstance>* data) : m_Ptr(data) {}
    static SoundChannel Create(const SoundHandle& handle, bool paused);

    // The instance, or null once it is gone.
    SoundChannelInstance* Get() const;
    SoundChannelInstance* operator->() const { return Get(); }
    bool IsNull() const { return Get() == nullptr; }
    explicit operator bool() const { return !IsNull(); }

private:
    WeakPtr<SoundChannelInstance> m_Ptr;
};

class SoundChannelInstance
{
public:
    enum ParameterBits : uint32_t
    {
        kPosition3D = 1u << 0,
        kVelocity3D = 1u << 1,
        kConeOrientation = 1u << 2,
        kConeSettings = 7u << 3,
        kMinMaxDistance = 3u << 6,
        kPanLevel = 1u << 8,
        kSpread = 1u << 9,
        kCallback = 1u << 10,
        kChannelGroup = 1u << 11,
        kPan = 1u << 20,
        kPositionPCM = 1u << 21,
        kPriority = 1u << 22,
        kReverb = 1u << 23,
        kMute = 1u << 24,
        kLoop = 1u << 25,
        kPending = 1u << 26,
    };
    static uint32_t DelayHighBit(int type) { return 1u << (12 + type); }
    static uint32_t DelayLowBit(int type) { return 1u << (16 + type); }

    struct ParameterBuffer
    {
        audiokit::Vector3 position, velocity, coneOrientation;
        float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
        float minDistance = 1.0f, maxDistance = 10000.0f;
        float panLevel = 1.0f, spread = 0.0f;
        audiokit::ChannelCallback callback = nullptr;
        audiokit::ChannelGroup* group = nullptr;
        unsigned delayHigh[4] = {};
        unsigned delayLow[4] = {};
        float pan = 0.0f;
        unsigned positionPCM = 0;
        int priority = 128;
        audiokit::ReverbChannelProperties reverb;
        bool mute = false;
        bool loop = false;
        uint32_t mask = 0;

        void Apply(audiokit::Channel* channel);
    };

    SoundChannelInstance(const SoundHandle& handle, bool paused);
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    void SetFMODChannel(audiokit::Channel* channel);
    audiokit::Channel* GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();

    audiokit::Result set3DAttributes(const audiokit::Vector3* position, const audiokit::Vector3* velocity);
    audiokit::Result set3DMinMaxDistance(float minDistance, float maxDistance);
    audiokit::Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    audiokit::Result set3DConeOrientation(const audiokit::Vector3* orientation);
    audiokit::Result set3DPanLevel(float level);
    audiokit::Result set3DSpread(float angle);
    audiokit::Result setCallback(audiokit::ChannelCallback callback);
    audiokit::Result setChannelGroup(audiokit::ChannelGroup* group);
    audiokit::Result setDelay(int type, unsigned high, unsigned low);
    audiokit::Result getDelay(int type, unsigned* high, unsigned* low) const;
    audiokit::Result setMute(bool mute);
    audiokit::Result setPan(float pan);
    audiokit::Result setPriority(int priority);
    audiokit::Result setReverbProperties(const audiokit::ReverbChannelProperties* properties);
    audiokit::Result getReverbProperties(audiokit::ReverbChannelProperties* properties) const;
    audiokit::Result SetPositionPCM(unsigned frame);
    audiokit::Result SetLoop(bool loop);
    bool isPlaying() const;
    bool isVirtual() const;

    void SetSourceVolume(float volume) { m_SourceVolume = volume; }
    void SetDistanceAttenuation(float attenuation) { m_DistanceAttenuation = attenuation; }
    void SetPitch(float pitch) { m_Pitch = pitch; }
    void SetDopplerPitch(float pitch) { m_DopplerPitch = pitch; }
    // The decoder of the audio settings' ambisonic plug-in on this channel
    // (made once, with `data` as its ambisonic data); null when none.
    audiokit::DSP* AttachAmbisonicDecoder(uint64_t kind, void* data);
    audiokit::DSP* GetAmbisonicDecoderDSP() const { return m_AmbisonicDecoderDSP; }
    float GetAmbisonicGain() const { return m_AmbisonicGain; }
    void SetAmbisonicGain(float gain) { m_AmbisonicGain = gain; }
    void SetPaused(bool paused) { m_Paused = paused; }
    bool GetPaused() const { return m_Paused; }
    float GetBaseFrequency() const { return m_BaseFrequency; }
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void Stop();
    void Update();

    const ParameterBuffer& GetBuffer() const { return m_Buffer; }
    const SoundHandle& GetSoundHandle() const;
    static uint32_t GetUserDataTag();
    static audiokit::Result FMODChannelCallback(audiokit::Channel* channel, int type, void* data1, void* data2);

private:
    friend class SoundChannel;
    friend class SoundManager;
    friend class SoundHandle;
    // Stores under `bits`; with a kit channel the caller applies at once.
    bool Buffer(uint32_t bits);

    ParameterBuffer m_Buffer;
    SoundUserData m_UserData;
    audiokit::Channel* m_FMODChannel = nullptr;
    SoundHandle* m_Handle;
    float m_SourceVolume = 1.0f;
    float m_DistanceAttenuation = 1.0f;
    float m_Pitch = 1.0f;
    float m_DopplerPitch = 1.0f;
    audiokit::DSP* m_AmbisonicDecoderDSP = nullptr;
    float m_AmbisonicGain = 1.0f;
    void ReleaseAmbisonicDecoder();
    float m_BaseFrequency = 0.0f;
    bool m_Paused;
    WeakPtrSharedData<SoundChannelInstance>* m_WeakData;

public:
    AudioListNode<SoundChannelInstance> m_InstanceNode{this};
    AudioListNode<SoundChannelInstance> m_PendingNode{this};
    AudioListNode<SoundChannelInstance> m_ManagerNode{this};
};
