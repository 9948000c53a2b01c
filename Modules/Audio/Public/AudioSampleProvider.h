#pragma once
// A thread-safe ring of interleaved float PCM (one second) that a producer
// fills on its own thread and the kit mixer drains through a custom unit
// played as a voice. Starts, stops and discontinuities are smoothed with
// 64-frame fades; other playback speeds drop or repeat chunks.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Modules/Audio/Public/sound/SoundChannel.h"

namespace audiokit
{
class DSP;
}

class AudioSampleProvider
{
public:
    typedef void (*FramesHandler)(void* userData, uint32_t id, uint32_t frames);
    static const int kFadeFrames = 64;

    // Registry (any thread).
    static uint32_t Create(uint16_t channels, uint32_t sampleRate);
    static bool Release(uint32_t id);
    // Puts a new reference in `holder` (dropping the one it held).
    static bool Acquire(uint32_t id, AudioSampleProvider*& holder);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Unref();

    uint32_t GetId() const { return m_Id; }
    uint16_t GetChannelCount() const { return m_Channels; }
    uint32_t GetSampleRate() const { return m_SampleRate; }

    // Producer.
    uint32_t QueueSampleFrames(const float* data, uint32_t frames);
    uint32_t GetFreeSampleFrameCount() const;
    uint32_t GetAvailableSampleFrameCount() const;
    // Consumer: fills `out` (n samples); answers the frames produced.
    uint32_t ConsumeSampleFrames(float* out, uint32_t samples);
    void DiscardAvailableFrames();
    void DiscardSampleFrames(uint32_t frames);

    void SetValid(bool valid) { m_Valid.store(valid, std::memory_order_relaxed); }
    bool IsValid() const { return m_Valid.load(std::memory_order_relaxed); }
    void SetConsumeEnabled(bool enabled) { m_ConsumeEnabled.store(enabled, std::memory_order_relaxed); }
    void SetPlaybackSpeed(float speed);
    void SetSilencePadding(bool padding) { m_SilencePadding = padding; }
    void SetFreeFrameThreshold(uint32_t frames) { m_FreeThreshold.store(frames, std::memory_order_relaxed); }
    void SetAvailableHandler(FramesHandler handler, void* userData);
    void SetOverflowHandler(FramesHandler handler, void* userData);
    bool IsFadeInPending() const { return m_FadeInPending; }
    void ArmFadeIn() { m_FadeInPending = true; }

private:
    AudioSampleProvider(uint32_t id, uint16_t channels, uint32_t sampleRate);
    size_t ReadRing(float* out, size_t samples);
    size_t SkipRing(size_t samples);
    size_t ReadAtSpeed(float* out, size_t samples, float speed);
    void FadeIn(float* data, size_t frames);
    void FadeOut(float* data, size_t frames);

    std::atomic<int32_t> m_RefCount{1};
    uint32_t m_Id;
    uint16_t m_Channels;
    uint32_t m_SampleRate;
    std::atomic<uint32_t> m_FreeThreshold{0};
    uint32_t m_LastNotifiedThreshold = 0;
    FramesHandler m_AvailableHandler = nullptr;
    void* m_AvailableUserData = nullptr;
    FramesHandler m_OverflowHandler = nullptr;
    void* m_OverflowUserData = nullptr;
    std::atomic<int32_t> m_FramesToDiscard{0};
    alignas(64) std::atomic<uint64_t> m_ReadPosition{0};
    alignas(64) std::atomic<uint64_t> m_WritePosition{0};
    alignas(64) std::vector<float> m_Storage;
    bool m_SilencePadding = false;
    bool m_FadeInPending = true;
    std::atomic<bool> m_Valid{true};
    std::atomic<bool> m_ConsumeEnabled{true};
    std::atomic<float> m_PlaybackSpeed{1.0f};
};

// A provider played as a kit voice through a custom unit.
class AudioSampleProviderChannel
{
public:
    static AudioSampleProviderChannel* Create(uint32_t providerId);
    static void Destroy(AudioSampleProviderChannel* channel);
    // The audio manager closing the kit: every channel lets go of its voice.
    static void DropAllSoundChannels();
    void SetVolume(float volume);
    SoundChannel& GetSoundChannel() { return m_Channel; }

private:
    AudioSampleProviderChannel() = default;
    ~AudioSampleProviderChannel();
    bool Init(uint32_t providerId);
    static audiokit::Result Read(audiokit::DSPState* state, float* in, float* out, unsigned length, int inChannels,
                                 int outChannels);

    audiokit::DSP* m_Dsp = nullptr;
    SoundChannel m_Channel;
    AudioSampleProvider* m_SampleProvider = nullptr;
};
