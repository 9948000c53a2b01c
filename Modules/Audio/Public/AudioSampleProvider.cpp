#include "Modules/Audio/Public/AudioSampleProvider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "platform/audiokit/AudioKit.h"

namespace
{
ReadWriteSpinLock g_RegistryLock;
std::map<uint32_t, AudioSampleProvider*>* g_Registry = nullptr;
std::atomic<uint32_t> g_NextId{0};
std::set<AudioSampleProviderChannel*>* g_Channels = nullptr;

const float* Ramp()
{
    static const std::vector<float> ramp = [] {
        std::vector<float> table(AudioSampleProvider::kFadeFrames);
        for (int k = 0; k < AudioSampleProvider::kFadeFrames; ++k)
            table[size_t(k)] = 0.5f - 0.5f * std::cos(float(k) * 3.14159265358979f / 64.0f);
        return table;
    }();
    return ramp.data();
}

// The fade factor of frame i of a fade over L frames.
float FadeFactor(size_t i, size_t length)
{
    const float* ramp = Ramp();
    const float step = 64.0f / float(length);
    const float p = float(i) * step;
    const size_t a = size_t(p);
    const size_t b = std::min<size_t>(63, size_t(float(a) + step));
    return ramp[a] + (p - float(a)) * (ramp[b] - ramp[a]);
}
}

uint32_t AudioSampleProvider::Create(uint16_t channels, uint32_t sampleRate)
{
    uint32_t id = g_NextId.fetch_add(1, std::memory_order_relaxed) + 1;
    if (id == 0)
        id = g_NextId.fetch_add(1, std::memory_order_relaxed) + 1;
    AudioSampleProvider* provider = new AudioSampleProvider(id, channels, sampleRate);
    g_RegistryLock.WriteLock();
    if (g_Registry == nullptr)
        g_Registry = new std::map<uint32_t, AudioSampleProvider*>();
    (*g_Registry)[id] = provider;
    g_RegistryLock.WriteUnlock();
    return id;
}

bool AudioSampleProvider::Release(uint32_t id)
{
    AudioSampleProvider* provider = nullptr;
    g_RegistryLock.WriteLock();
    if (g_Registry)
    {
        auto it = g_Registry->find(id);
        if (it != g_Registry->end())
        {
            provider = it->second;
            g_Registry->erase(it);
        }
    }
    g_RegistryLock.WriteUnlock();
    if (provider == nullptr)
        return false;
    provider->Unref();
    return true;
}

bool AudioSampleProvider::Acquire(uint32_t id, AudioSampleProvider*& holder)
{
    AudioSampleProvider* found = nullptr;
    g_RegistryLock.ReadLock();
    if (g_Registry)
    {
        auto it = g_Registry->find(id);
        if (it != g_Registry->end())
        {
            found = it->second;
            found->AddRef();
        }
    }
    g_RegistryLock.ReadUnlock();
    if (found == nullptr)
        return false;
    if (holder)
        holder->Unref();
    holder = found;
    return true;
}

void AudioSampleProvider::Unref()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

AudioSampleProvider::AudioSampleProvider(uint32_t id, uint16_t channels, uint32_t sampleRate)
    : m_Id(id), m_Channels(channels), m_SampleRate(sampleRate), m_Storage(size_t(channels) * size_t(sampleRate), 0.0f)
{
}

void AudioSampleProvider::SetPlaybackSpeed(float speed)
{
    if (speed >= 0)
        m_PlaybackSpeed.store(speed, std::memory_order_relaxed);
}

void AudioSampleProvider::SetAvailableHandler(FramesHandler handler, void* userData)
{
    m_AvailableHandler = handler;
    m_AvailableUserData = userData;
}

void AudioSampleProvider::SetOverflowHandler(FramesHandler handler, void* userData)
{
    m_OverflowHandler = handler;
    m_OverflowUserData = userData;
}

uint32_t AudioSampleProvider::GetFreeSampleFrameCount() const
{
    if (m_Channels == 0)
        return 0;
    const uint64_t used = m_WritePosition.load(std::memory_order_acquire) - m_ReadPosition.load(std::memory_order_acquire);
    return uint32_t((m_Storage.size() - used) / m_Channels);
}

uint32_t AudioSampleProvider::GetAvailableSampleFrameCount() const
{
    if (m_Channels == 0)
        return 0;
    const uint64_t used = m_WritePosition.load(std::memory_order_acquire) - m_ReadPosition.load(std::memory_order_acquire);
    return uint32_t(used / m_Channels);
}

uint32_t AudioSampleProvider::QueueSampleFrames(const float* data, uint32_t frames)
{
    const size_t asked = size_t(m_Channels) * size_t(frames);
    if (data == nullptr || !IsValid() || asked == 0)
        return 0;
    const uint32_t freeBefore = GetFreeSampleFrameCount();
    const size_t capacity = m_Storage.size();
    size_t written = 0;
    for (int piece = 0; piece < 2 && written < asked; ++piece)
    {
        const uint64_t write = m_WritePosition.load(std::memory_order_relaxed);
        const uint64_t used = write - m_ReadPosition.load(std::memory_order_acquire);
        const size_t room = capacity - size_t(used);
        const size_t at = size_t(write % capacity);
        const size_t count = std::min({asked - written, room, capacity - at});
        if (count == 0)
            break;
        std::memcpy(m_Storage.data() + at, data + written, count * sizeof(float));
        m_WritePosition.fetch_add(count, std::memory_order_release);
        written += count;
    }
    const uint32_t writtenFrames = uint32_t(written / m_Channels);
    const uint32_t freeAfter = freeBefore - writtenFrames;
    const uint32_t threshold = m_FreeThreshold.load(std::memory_order_relaxed);
    if ((freeBefore > threshold && freeAfter <= threshold) ||
        (freeBefore <= threshold && threshold > m_LastNotifiedThreshold && freeAfter <= threshold))
    {
        m_LastNotifiedThreshold = threshold;
        int64_t count = int64_t(GetAvailableSampleFrameCount()) - m_FramesToDiscard.load(std::memory_order_relaxed);
        count = std::max<int64_t>(count, 0);
        if (!m_FadeInPending)
            count = std::max<int64_t>(count - kFadeFrames, 0);
        if (m_AvailableHandler)
            m_AvailableHandler(m_AvailableUserData, m_Id, uint32_t(count));
    }
    if (written < asked)
    {
        const uint32_t dropped = uint32_t((asked - written) / m_Channels);
        if (m_OverflowHandler)
            m_OverflowHandler(m_OverflowUserData, m_Id, dropped);
        LOG_WARNING("AudioSampleProvider buffer overflow. %u sample frames discarded.", dropped);
    }
    return writtenFrames;
}

size_t AudioSampleProvider::ReadRing(float* out, size_t samples)
{
    const size_t capacity = m_Storage.size();
    size_t done = 0;
    for (int piece = 0; piece < 2 && done < samples; ++piece)
    {
        const uint64_t read = m_ReadPosition.load(std::memory_order_relaxed);
        const size_t available = size_t(m_WritePosition.load(std::memory_order_acquire) - read);
        const size_t at = size_t(read % capacity);
        const size_t count = std::min({samples - done, available, capacity - at});
        if (count == 0)
            break;
        std::memcpy(out + done, m_Storage.data() + at, count * sizeof(float));
        m_ReadPosition.fetch_add(count, std::memory_order_release);
        done += count;
    }
    return done;
}

size_t AudioSampleProvider::SkipRing(size_t samples)
{
    const uint64_t read = m_ReadPosition.load(std::memory_order_relaxed);
    const size_t available = size_t(m_WritePosition.load(std::memory_order_acquire) - read);
    const size_t count = std::min(samples, available);
    m_ReadPosition.fetch_add(count, std::memory_order_release);
    return count;
}

void AudioSampleProvider::FadeIn(float* data, size_t frames)
{
    const size_t length = std::min<size_t>(kFadeFrames, frames);
    for (size_t i = 0; i < length; ++i)
    {
        const float factor = FadeFactor(i, length);
        for (size_t c = 0; c < m_Channels; ++c)
            data[i * m_Channels + c] *= factor;
    }
    m_FadeInPending = false;
}

void AudioSampleProvider::FadeOut(float* data, size_t frames)
{
    const size_t length = std::min<size_t>(kFadeFrames, frames);
    float* tail = data + (frames - length) * m_Channels;
    for (size_t i = 0; i < length; ++i)
    {
        const float factor = FadeFactor(length - 1 - i, length);
        for (size_t c = 0; c < m_Channels; ++c)
            tail[i * m_Channels + c] *= factor;
    }
    m_FadeInPending = true;
}

size_t AudioSampleProvider::ReadAtSpeed(float* out, size_t samples, float speed)
{
    if (speed == 0.0f)
        return 0;
    if (speed == 1.0f)
        return ReadRing(out, samples);
    const size_t frames = samples / m_Channels;
    const size_t wanted = size_t(speed * float(frames));
    const bool pending = m_FadeInPending;
    size_t read;
    if (speed > 1.0f)
    {
        read = ReadRing(out, samples);
        const size_t readFrames = read / m_Channels;
        if (wanted > readFrames)
            SkipRing((wanted - readFrames) * m_Channels);
    }
    else
    {
        read = ReadRing(out, std::min(wanted, frames) * m_Channels);
        std::fill(out + read, out + samples, 0.0f);
    }
    const size_t readFrames = read / m_Channels;
    if (readFrames == 0)
        return speed > 1.0f ? 0 : samples;
    FadeIn(out, readFrames);
    FadeOut(out, readFrames);
    m_FadeInPending = pending;
    if (speed < 1.0f)
    {
        for (size_t at = read; at + read < samples; at += read)
            std::memcpy(out + at, out, read * sizeof(float));
        return samples;
    }
    return read;
}

uint32_t AudioSampleProvider::ConsumeSampleFrames(float* out, uint32_t samples)
{
    if (m_Channels == 0 || samples / m_Channels == 0)
        return 0;
    if (GetAvailableSampleFrameCount() == 0)
    {
        if (!m_SilencePadding)
            return 0;
        std::fill(out, out + samples, 0.0f);
        return samples / m_Channels;
    }
    samples -= samples % m_Channels;
    float* start = out;
    float* end = out + samples;
    const float speed = m_PlaybackSpeed.load(std::memory_order_relaxed);
    const bool consume = m_ConsumeEnabled.load(std::memory_order_relaxed);
    int32_t discard = m_FramesToDiscard.load(std::memory_order_relaxed);
    if (discard != 0)
    {
        size_t handled = 0;
        if (!m_FadeInPending)
        {
            const size_t frames = std::min<size_t>({size_t(kFadeFrames), size_t(discard), size_t(end - start) / m_Channels});
            const size_t read = ReadAtSpeed(start, frames * m_Channels, speed) / m_Channels;
            FadeOut(start, read);
            start += read * m_Channels;
            handled += read;
        }
        if (size_t(discard) > handled)
            handled += SkipRing((size_t(discard) - handled) * m_Channels) / m_Channels;
        m_FramesToDiscard.fetch_sub(int32_t(handled), std::memory_order_relaxed);
    }
    else if (consume && m_FadeInPending)
    {
        const size_t frames = std::min<size_t>(kFadeFrames, size_t(end - start) / m_Channels);
        std::fill(start, start + frames * m_Channels, 0.0f);
        start += frames * m_Channels;
    }
    size_t read = 0;
    bool ranEmpty = true;
    if (consume)
    {
        read = ReadAtSpeed(start, size_t(end - start), speed);
        ranEmpty = GetAvailableSampleFrameCount() == 0;
    }
    const size_t readFrames = read / m_Channels;
    if (readFrames > 0 && m_FadeInPending)
        FadeIn(start, readFrames);
    if (read < size_t(end - start) || ranEmpty)
    {
        if (readFrames > 0)
            FadeOut(start, readFrames);
        if (read < size_t(end - start))
        {
            if (m_SilencePadding)
                std::fill(start + read, end, 0.0f);
            else
                end = start + read;
        }
    }
    return uint32_t(size_t(end - out) / m_Channels);
}

void AudioSampleProvider::DiscardAvailableFrames()
{
    int32_t expected = m_FramesToDiscard.load(std::memory_order_relaxed);
    while (!m_FramesToDiscard.compare_exchange_weak(expected, int32_t(GetAvailableSampleFrameCount()), std::memory_order_relaxed))
    {
    }
}

void AudioSampleProvider::DiscardSampleFrames(uint32_t frames)
{
    m_FramesToDiscard.fetch_add(int32_t(frames), std::memory_order_relaxed);
}

// ---------------------------------------------------------------- channels
AudioSampleProviderChannel* AudioSampleProviderChannel::Create(uint32_t providerId)
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetDisableAudio() || manager->GetFMODSystem() == nullptr)
        return nullptr;
    AudioSampleProviderChannel* channel = new AudioSampleProviderChannel();
    if (g_Channels == nullptr)
        g_Channels = new std::set<AudioSampleProviderChannel*>();
    g_Channels->insert(channel);
    if (!channel->Init(providerId))
    {
        Destroy(channel);
        return nullptr;
    }
    return channel;
}

bool AudioSampleProviderChannel::Init(uint32_t providerId)
{
    if (!AudioSampleProvider::Acquire(providerId, m_SampleProvider))
        return false;
    AudioSampleProvider& provider = *m_SampleProvider;
    if (!provider.IsFadeInPending())
        provider.ArmFadeIn();
    provider.SetSilencePadding(true);
    audiokit::System* system = GetAudioManager().GetFMODSystem();
    audiokit::DSPDescription description;
    std::strncpy(description.name, "AudioSampleProviderChannel", sizeof description.name - 1);
    description.channels = provider.GetChannelCount();
    description.read = &AudioSampleProviderChannel::Read;
    description.userData = this;
    if (AUDIOKIT_CHECK(system->createDSP(&description, &m_Dsp)) != audiokit::kOK || m_Dsp == nullptr)
        return false;
    m_Dsp->setUserData(this);
    audiokit::Channel* kitChannel = nullptr;
    if (AUDIOKIT_CHECK(system->playDSP(audiokit::kChannelFree, m_Dsp, true, &kitChannel)) != audiokit::kOK || kitChannel == nullptr)
    {
        m_Dsp->release();
        m_Dsp = nullptr;
        return false;
    }
    AUDIOKIT_CHECK(kitChannel->setMode(0x52));
    AUDIOKIT_CHECK(kitChannel->setFrequency(float(provider.GetSampleRate())));
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    if (SoundChannelInstance* instance = m_Channel.Get())
    {
        instance->SetFMODChannel(kitChannel);
        instance->SetPaused(false);
        instance->UpdatePauseState();
    }
    return true;
}

audiokit::Result AudioSampleProviderChannel::Read(audiokit::DSPState* state, float*, float* out, unsigned length, int,
                                                  int outChannels)
{
    void* data = nullptr;
    if (audiokit::Result result = AUDIOKIT_CHECK(state->instance->getUserData(&data)))
        return result;
    AudioSampleProviderChannel* channel = static_cast<AudioSampleProviderChannel*>(data);
    if (channel == nullptr || channel->m_SampleProvider == nullptr)
        return audiokit::Result(33);
    channel->m_SampleProvider->ConsumeSampleFrames(out, length * unsigned(outChannels));
    return audiokit::kOK;
}

void AudioSampleProviderChannel::SetVolume(float volume)
{
    if (SoundChannelInstance* instance = m_Channel.Get())
    {
        instance->SetSourceVolume(std::min(std::max(volume, 0.0f), 1.0f));
        instance->UpdateVolume();
    }
}

AudioSampleProviderChannel::~AudioSampleProviderChannel()
{
    if (SoundChannelInstance* instance = m_Channel.Get())
        instance->Stop();
    m_Channel = SoundChannel();
    if (m_Dsp)
        AUDIOKIT_CHECK(m_Dsp->release());
    if (m_SampleProvider)
        m_SampleProvider->Unref();
}

void AudioSampleProviderChannel::Destroy(AudioSampleProviderChannel* channel)
{
    if (channel == nullptr)
        return;
    if (g_Channels)
        g_Channels->erase(channel);
    delete channel;
}

void AudioSampleProviderChannel::DropAllSoundChannels()
{
    if (g_Channels == nullptr)
        return;
    for (AudioSampleProviderChannel* channel : *g_Channels)
    {
        if (SoundChannelInstance* instance = channel->m_Channel.Get())
            instance->Stop();
        channel->m_Channel = SoundChannel();
        // The kit closes with its units: forget them too.
        channel->m_Dsp = nullptr;
    }
}
