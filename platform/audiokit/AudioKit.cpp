#include "platform/audiokit/AudioKit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/audiokit/BuiltinDSP.h"
#include "platform/audiokit/OggReader.h"
#include "platform/audiokit/WavReader.h"

namespace audiokit
{
namespace
{
SoftwareDriver g_Driver;
int g_AutodetectOutput = kOutputNoSound;

bool IsManual(int output) { return output == kOutputNoSoundManual || output == kOutputWavWriterManual; }

uint64_t MsToFrames(unsigned ms, int rate) { return uint64_t(ms) * uint64_t(rate) / 1000; }

// Moves every output link of `top` onto `dsp`, then makes `top` feed `dsp`.
Result InsertAfter(DSP* top, DSP* dsp, DSPConnection** connection)
{
    std::vector<std::pair<DSP*, float>> outputs;
    int count = 0;
    top->getNumOutputs(&count);
    for (int i = 0; i < count; ++i)
    {
        DSP* out = nullptr;
        DSPConnection* link = nullptr;
        top->getOutput(i, &out, &link);
        float mix = 1.0f;
        link->getMix(&mix);
        outputs.emplace_back(out, mix);
    }
    for (auto& o : outputs)
        o.first->disconnectFrom(top);
    for (auto& o : outputs)
    {
        DSPConnection* link = nullptr;
        if (Result r = o.first->addInput(dsp, &link))
            return r;
        link->setMix(o.second);
    }
    return dsp->addInput(top, connection);
}
}

// ---------------------------------------------------------------- connections
Result DSPConnection::setMix(float volume)
{
    if (!std::isfinite(volume))
        return kErrInvalidParam;
    m_Mix = volume;
    return kOK;
}
Result DSPConnection::getMix(float* volume) const { *volume = m_Mix; return kOK; }
Result DSPConnection::getInputUnit(DSP** dsp) const { *dsp = m_Input; return kOK; }
Result DSPConnection::getOutputUnit(DSP** dsp) const { *dsp = m_Output; return kOK; }

// ---------------------------------------------------------------- DSP units
Result DSP::release()
{
    if (m_Kind != kCustom && m_Kind != kBuiltin)
        return kErrInvalidParam;  // group heads and channel sources belong to their owners
    RunReleaseCallback();
    remove();
    m_System->DestroyDsp(this);
    return kOK;
}

Result DSP::getSystemObject(System** system) const { *system = m_System; return kOK; }

static bool Feeds(const DSP* from, const DSP* target)
{
    // True when `target` is `from` or lies upstream of it.
    if (from == target)
        return true;
    int count = 0;
    from->getNumInputs(&count);
    for (int i = 0; i < count; ++i)
    {
        DSP* in = nullptr;
        from->getInput(i, &in, nullptr);
        if (Feeds(in, target))
            return true;
    }
    return false;
}

Result DSP::addInput(DSP* input, DSPConnection** connection)
{
    if (input == nullptr || input->m_System != m_System || Feeds(input, this))
        return kErrDspConnection;
    DSPConnection* link = new DSPConnection();
    link->m_Input = input;
    link->m_Output = this;
    m_Inputs.push_back(link);
    input->m_Outputs.push_back(link);
    if (connection)
        *connection = link;
    return kOK;
}

Result DSP::disconnectFrom(DSP* input)
{
    for (size_t i = 0; i < m_Inputs.size(); ++i)
    {
        DSPConnection* link = m_Inputs[i];
        if (link->m_Input != input)
            continue;
        auto& outs = input->m_Outputs;
        outs.erase(std::find(outs.begin(), outs.end(), link));
        m_Inputs.erase(m_Inputs.begin() + long(i));
        delete link;
        return kOK;
    }
    return kErrDspConnection;
}

Result DSP::disconnectAll(bool inputs, bool outputs)
{
    while (inputs && !m_Inputs.empty())
        disconnectFrom(m_Inputs.back()->m_Input);
    while (outputs && !m_Outputs.empty())
        m_Outputs.back()->m_Output->disconnectFrom(this);
    return kOK;
}

Result DSP::remove()
{
    std::vector<std::pair<DSP*, float>> outputs;
    for (DSPConnection* link : m_Outputs)
        outputs.emplace_back(link->m_Output, link->m_Mix);
    std::vector<DSP*> inputs;
    for (DSPConnection* link : m_Inputs)
        inputs.push_back(link->m_Input);
    m_System->OnRemove(this, inputs.empty() ? nullptr : inputs.front());
    disconnectAll(true, true);
    for (auto& o : outputs)
        for (DSP* in : inputs)
        {
            DSPConnection* link = nullptr;
            if (o.first->addInput(in, &link) == kOK)
                link->m_Mix = o.second;
        }
    return kOK;
}

Result DSP::getNumInputs(int* count) const { *count = int(m_Inputs.size()); return kOK; }
Result DSP::getNumOutputs(int* count) const { *count = int(m_Outputs.size()); return kOK; }

Result DSP::getInput(int index, DSP** input, DSPConnection** connection) const
{
    if (index < 0 || size_t(index) >= m_Inputs.size())
        return kErrInvalidParam;
    if (input)
        *input = m_Inputs[size_t(index)]->m_Input;
    if (connection)
        *connection = m_Inputs[size_t(index)];
    return kOK;
}

Result DSP::getOutput(int index, DSP** output, DSPConnection** connection) const
{
    if (index < 0 || size_t(index) >= m_Outputs.size())
        return kErrInvalidParam;
    if (output)
        *output = m_Outputs[size_t(index)]->m_Output;
    if (connection)
        *connection = m_Outputs[size_t(index)];
    return kOK;
}

Result DSP::setActive(bool active) { m_Active = active; return kOK; }
Result DSP::getActive(bool* active) const { *active = m_Active; return kOK; }
Result DSP::setBypass(bool bypass) { m_Bypass = bypass; return kOK; }
Result DSP::getBypass(bool* bypass) const { *bypass = m_Bypass; return kOK; }

Result DSP::setParameter(int index, float value)
{
    if (index < 0 || size_t(index) >= m_Parameters.size())
        return kErrInvalidParam;
    if (!std::isfinite(value) || std::fpclassify(value) == FP_SUBNORMAL)
        return kErrInvalidFloat;
    m_Parameters[size_t(index)] = value;
    if (m_Kind == kCustom && m_Description.setParameter)
    {
        DSPState state{this, m_Description.userData};
        return m_Description.setParameter(&state, index, value);
    }
    return kOK;
}

void DSP::RunReleaseCallback()
{
    if (m_Kind != kCustom || m_Description.release == nullptr)
        return;
    DSPState state{this, m_Description.userData};
    const DSPCallback release = m_Description.release;
    m_Description.release = nullptr;  // once
    release(&state);
}

Result DSP::getParameter(int index, float* value) const
{
    if (index < 0 || size_t(index) >= m_Parameters.size())
        return kErrInvalidParam;
    *value = m_Parameters[size_t(index)];
    return kOK;
}

Result DSP::getInfo(char* name, int nameLength, int* channels) const
{
    if (name && nameLength > 0)
    {
        std::strncpy(name, m_Description.name, size_t(nameLength) - 1);
        name[nameLength - 1] = 0;
    }
    if (channels)
        *channels = m_Description.channels;
    return kOK;
}

Result DSP::setUserData(void* data) { m_UserData = data; return kOK; }
Result DSP::getUserData(void** data) const { *data = m_UserData; return kOK; }

const float* DSP::Render(int frames)
{
    const uint64_t clock = m_System->m_Clock;
    if (m_RenderedAt == clock)
        return m_Buffer.data();  // a unit with several outputs renders once per block
    m_RenderedAt = clock;
    const int channels = m_System->m_OutChannels;
    const size_t count = size_t(frames) * size_t(channels);
    m_Buffer.assign(count, 0.0f);
    if (!m_Active)
        return m_Buffer.data();
    if (m_Kind == kChannelSource && m_Channel && m_Inputs.empty())
    {
        // A voice renders straight into its buffer: no mix of inputs to keep.
        m_Channel->Produce(m_Buffer.data(), frames, channels);
        return m_Buffer.data();
    }
    m_Scratch.assign(count, 0.0f);
    for (size_t i = 0; i < m_Inputs.size(); ++i)
    {
        const float mix = m_Inputs[i]->m_Mix;
        const float* in = m_Inputs[i]->m_Input->Render(frames);
        for (size_t s = 0; s < count; ++s)
            m_Scratch[s] += in[s] * mix;
    }
    if (m_Kind == kChannelSource && m_Channel)
        m_Channel->Produce(m_Scratch.data(), frames, channels);
    if (m_Kind == kReverbSend)
        m_System->MixReverbSends(m_Scratch.data(), frames);
    if (m_Kind == kCustom && !m_Bypass && m_Description.read)
    {
        DSPState state{this, m_Description.userData};
        m_Description.read(&state, m_Scratch.data(), m_Buffer.data(), unsigned(frames), channels, channels);
    }
    else if (m_Kind == kBuiltin && !m_Bypass && m_Effect)
        m_Effect->Process(m_Scratch.data(), m_Buffer.data(), frames, channels, m_System->m_SampleRate, m_Parameters.data());
    else
    {
        for (size_t s = 0; s < count; ++s)
            m_Buffer[s] = m_Scratch[s] * m_Gain;
    }
    return m_Buffer.data();
}

// ---------------------------------------------------------------- sounds
Result Sound::release()
{
    m_System->DestroySound(this);
    return kOK;
}

Result Sound::getNumSubSounds(int* count) const { *count = int(m_SubSounds.size()); return kOK; }

Result Sound::getSubSound(int index, Sound** sound) const
{
    if (index < 0 || size_t(index) >= m_SubSounds.size())
        return kErrInvalidParam;
    *sound = m_SubSounds[size_t(index)];
    return kOK;
}

Result Sound::getOpenState(int* state, unsigned* percentBuffered, bool* starving) const
{
    if (state)
        *state = m_OpenState;
    if (percentBuffered)
        *percentBuffered = m_OpenState == kOpenStateReady ? 100 : 0;
    if (starving)
        *starving = false;
    return kOK;
}

Result Sound::setLoopPoints(unsigned start, unsigned startType, unsigned end, unsigned endType)
{
    if ((startType != kTimeUnitPcm && startType != kTimeUnitMs) || (endType != kTimeUnitPcm && endType != kTimeUnitMs))
        return kErrInvalidParam;
    const uint64_t s = startType == kTimeUnitPcm ? start : MsToFrames(start, m_Frequency);
    const uint64_t e = endType == kTimeUnitPcm ? end : MsToFrames(end, m_Frequency);
    if (s > e || e >= m_Frames)
        return kErrInvalidParam;
    m_LoopStart = s;
    m_LoopEnd = e;
    return kOK;
}

Result Sound::getLoopPoints(unsigned* start, unsigned startType, unsigned* end, unsigned endType) const
{
    auto convert = [this](uint64_t frames, unsigned type) {
        return unsigned(type == kTimeUnitMs && m_Frequency > 0 ? frames * 1000 / uint64_t(m_Frequency) : frames);
    };
    if (start)
        *start = convert(m_LoopStart, startType);
    if (end)
        *end = convert(m_LoopEnd, endType);
    return kOK;
}

Result Sound::getLength(unsigned* length, unsigned type) const
{
    if (type == kTimeUnitPcm)
        *length = unsigned(m_Frames);
    else if (type == kTimeUnitMs)
        *length = m_Frequency > 0 ? unsigned(m_Frames * 1000 / uint64_t(m_Frequency)) : 0;
    else
        return kErrInvalidParam;
    return kOK;
}

Result Sound::getFormat(int* channels, int* frequency) const
{
    if (channels)
        *channels = m_Channels;
    if (frequency)
        *frequency = m_Frequency;
    return kOK;
}

Result Sound::setUserData(void* data) { m_UserData = data; return kOK; }
Result Sound::getUserData(void** data) const { *data = m_UserData; return kOK; }
Result Sound::getMode(unsigned* mode) const { *mode = m_Mode; return kOK; }

// ---------------------------------------------------------------- channels
#define AUDIOKIT_CHANNEL_CHECK() \
    if (!m_InUse)                \
        return kErrInvalidHandle;

Result Channel::stop()
{
    AUDIOKIT_CHANNEL_CHECK();
    End();
    return kOK;
}

void Channel::End()
{
    if (!m_InUse || m_Ending)
        return;
    // The callback still reaches the channel's user data; a stop from
    // inside it finds the channel already ending.
    m_Ending = true;
    m_Top->disconnectAll(false, true);
    if (m_Top != m_Dsp)
        m_Dsp->disconnectAll(false, true);
    m_Top = m_Dsp;
    m_Paused = true;
    m_PlayDsp = nullptr;
    if (m_Callback)
        m_Callback(this, kChannelCallbackEnd, nullptr, nullptr);
    m_Sound = nullptr;
    m_InUse = false;
    m_Ending = false;
}

Result Channel::setPaused(bool paused) { AUDIOKIT_CHANNEL_CHECK(); m_Paused = paused; return kOK; }
Result Channel::getPaused(bool* paused) const { AUDIOKIT_CHANNEL_CHECK(); *paused = m_Paused; return kOK; }

Result Channel::setVolume(float volume)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (!std::isfinite(volume))
        return kErrInvalidParam;
    m_Volume = volume;
    return kOK;
}
Result Channel::getVolume(float* volume) const { AUDIOKIT_CHANNEL_CHECK(); *volume = m_Volume; return kOK; }

Result Channel::setFrequency(float frequency)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (!std::isfinite(frequency) || frequency < 0)
        return kErrInvalidParam;
    m_Frequency = frequency;
    return kOK;
}
Result Channel::getFrequency(float* frequency) const { AUDIOKIT_CHANNEL_CHECK(); *frequency = m_Frequency; return kOK; }

Result Channel::setPan(float pan)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (!std::isfinite(pan))
        return kErrInvalidParam;
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
    return kOK;
}

Result Channel::setDelay(int type, unsigned hi, unsigned lo)
{
    AUDIOKIT_CHANNEL_CHECK();
    const uint64_t clock = uint64_t(hi) << 32 | lo;
    if (type == kDelayDspClockStart)
        m_StartClock = clock;
    else if (type == kDelayDspClockEnd)
        m_EndClock = clock;
    else
        return kErrInvalidParam;
    return kOK;
}

Result Channel::setMute(bool mute) { AUDIOKIT_CHANNEL_CHECK(); m_Mute = mute; return kOK; }
Result Channel::getMute(bool* mute) const { AUDIOKIT_CHANNEL_CHECK(); *mute = m_Mute; return kOK; }
Result Channel::setPriority(int priority)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    m_Priority = priority;
    return kOK;
}

Result Channel::setPosition(unsigned position, unsigned unit)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (m_Sound == nullptr)
        return unit == kTimeUnitPcm || unit == kTimeUnitMs ? kOK : kErrInvalidParam;  // a unit's output has no position
    uint64_t frames = position;
    if (unit == kTimeUnitMs)
        frames = MsToFrames(position, m_Sound->m_Frequency);
    else if (unit != kTimeUnitPcm)
        return kErrInvalidParam;
    if (frames >= m_Sound->m_Frames)
        return kErrInvalidParam;
    m_Position = double(frames);
    return kOK;
}

Result Channel::getPosition(unsigned* position, unsigned unit) const
{
    AUDIOKIT_CHANNEL_CHECK();
    const uint64_t frames = uint64_t(m_Position);
    if (unit == kTimeUnitPcm)
        *position = unsigned(frames);
    else if (unit == kTimeUnitMs)
        *position = m_Sound != nullptr ? unsigned(frames * 1000 / uint64_t(m_Sound->m_Frequency)) : 0;
    else
        return kErrInvalidParam;
    return kOK;
}

Result Channel::setReverbProperties(const ReverbChannelProperties* props) { AUDIOKIT_CHANNEL_CHECK(); m_Reverb = *props; return kOK; }
Result Channel::getReverbProperties(ReverbChannelProperties* props) const { AUDIOKIT_CHANNEL_CHECK(); *props = m_Reverb; return kOK; }

Result Channel::setChannelGroup(ChannelGroup* group)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (group == nullptr)
        group = m_System->m_Master;
    m_Group->m_Head->disconnectFrom(m_Top);
    m_Group = group;
    return group->m_Head->addInput(m_Top, nullptr);
}

Result Channel::getChannelGroup(ChannelGroup** group) const { AUDIOKIT_CHANNEL_CHECK(); *group = m_Group; return kOK; }
Result Channel::setCallback(ChannelCallback callback) { AUDIOKIT_CHANNEL_CHECK(); m_Callback = callback; return kOK; }
Result Channel::set3DAttributes(const Vector3* position, const Vector3* velocity)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (position)
        m_Position3D = *position;
    if (velocity)
        m_Velocity3D = *velocity;
    return kOK;
}
Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (!(minDistance >= 0) || !(maxDistance >= minDistance))
        return kErrInvalidParam;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    return kOK;
}
Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    AUDIOKIT_CHANNEL_CHECK();
    m_ConeInside = insideAngle;
    m_ConeOutside = outsideAngle;
    m_ConeOutsideVolume = outsideVolume;
    return kOK;
}
Result Channel::set3DConeOrientation(const Vector3* orientation) { AUDIOKIT_CHANNEL_CHECK(); m_ConeOrientation = *orientation; return kOK; }
Result Channel::set3DSpread(float angle)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (!(angle >= 0 && angle <= 360))
        return kErrInvalidParam;
    m_Spread = angle;
    return kOK;
}
Result Channel::set3DPanLevel(float level)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (!(level >= 0 && level <= 1))
        return kErrInvalidParam;
    m_PanLevel = level;
    return kOK;
}

Result Channel::isPlaying(bool* playing) const
{
    *playing = m_InUse && !m_Ending;
    return kOK;
}
Result Channel::isVirtual(bool* isVirtual) const { AUDIOKIT_CHANNEL_CHECK(); *isVirtual = m_Virtual; return kOK; }
Result Channel::setMode(unsigned mode)
{
    AUDIOKIT_CHANNEL_CHECK();
    m_Mode = (m_Mode & ~unsigned(kModeLoopOff | kModeLoopNormal)) | (mode & (kModeLoopOff | kModeLoopNormal));
    return kOK;
}
Result Channel::getMode(unsigned* mode) const { AUDIOKIT_CHANNEL_CHECK(); *mode = m_Mode; return kOK; }
Result Channel::setUserData(void* data) { AUDIOKIT_CHANNEL_CHECK(); m_UserData = data; return kOK; }
Result Channel::getUserData(void** data) const { AUDIOKIT_CHANNEL_CHECK(); *data = m_UserData; return kOK; }
Result Channel::getCurrentSound(Sound** sound) const { AUDIOKIT_CHANNEL_CHECK(); *sound = m_Sound; return kOK; }
Result Channel::getDSPHead(DSP** dsp) const { AUDIOKIT_CHANNEL_CHECK(); *dsp = m_Dsp; return kOK; }

Result Channel::addDSP(DSP* dsp, DSPConnection** connection)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (dsp == nullptr || (dsp->m_Kind != DSP::kCustom && dsp->m_Kind != DSP::kBuiltin))
        return kErrInvalidParam;
    if (Result r = InsertAfter(m_Top, dsp, connection))
        return r;
    m_Top = dsp;
    return kOK;
}

float Channel::Audibility() const
{
    if (m_Mute)
        return 0.0f;
    return m_Group ? m_Volume * m_Group->EffectiveAudibility() : m_Volume;
}

void Channel::Gains(float& left, float& right, float& gainOut)
{
    float gain = m_Mute ? 0.0f : m_Volume;
    float pan = m_Pan;
    if ((m_Mode & kMode3D) && m_PanLevel > 0)
    {
        // 3D voices pan by their direction from the listener and fade by
        // distance, blended with the 2D pan by the pan level.
        const System& s = *m_System;
        const Vector3 d{m_Position3D.x - s.m_ListenerPosition.x, m_Position3D.y - s.m_ListenerPosition.y,
                        m_Position3D.z - s.m_ListenerPosition.z};
        const Vector3& u = s.m_ListenerUp;
        const Vector3& f = s.m_ListenerForward;
        const Vector3 right{u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        float pan3D = 0.0f;
        if (distance > 1e-5f)
            pan3D = (d.x * right.x + d.y * right.y + d.z * right.z) / distance * (1.0f - m_Spread / 360.0f);
        float rolloff = 1.0f;
        if (s.m_Rolloff)
            rolloff = s.m_Rolloff(this, distance * s.m_DistanceFactor);
        else if (distance > m_MinDistance)
            rolloff = m_MinDistance / (m_MinDistance + (distance - m_MinDistance) * s.m_RolloffScale);
        pan = (1.0f - m_PanLevel) * m_Pan + m_PanLevel * std::max(-1.0f, std::min(1.0f, pan3D));
        gain *= 1.0f + m_PanLevel * (rolloff - 1.0f);
    }
    left = gain * (pan > 0 ? 1.0f - pan : 1.0f);
    right = gain * (pan < 0 ? 1.0f + pan : 1.0f);
    gainOut = gain;
}

template<class Pull>
void Channel::ProduceResampled(float* out, int frames, int outChannels, int channels, Pull pull)
{
    const double step = double(m_Frequency) * double(m_Group->EffectivePitch()) / double(m_System->m_SampleRate);
    if (!(step > 0) || channels <= 0)
        return;
    const size_t need = size_t(std::ceil(m_DspPosition + step * double(frames))) + 2;
    // Pull whole blocks until the resampler has what it needs.
    while (m_DspFifo.size() / size_t(channels) < need)
    {
        const size_t at = m_DspFifo.size();
        const unsigned length = m_System->m_BlockLength;
        m_DspFifo.resize(at + size_t(length) * size_t(channels), 0.0f);
        pull(m_DspFifo.data() + at, length);
    }
    float left = 0, right = 0, gain = 0;
    Gains(left, right, gain);
    double position = m_DspPosition;
    const float* data = m_DspFifo.data();
    for (int i = 0; i < frames; ++i)
    {
        const size_t i0 = size_t(position);
        const float frac = float(position - double(i0));
        float* o = out + size_t(i) * size_t(outChannels);
        for (int c = 0; c < channels && c < outChannels; ++c)
        {
            const float s0 = data[i0 * size_t(channels) + size_t(c)];
            const float s1 = data[(i0 + 1) * size_t(channels) + size_t(c)];
            const float v = frac == 0.0f ? s0 : s0 + (s1 - s0) * frac;
            if (channels == 1)
            {
                o[0] += v * left;
                if (outChannels > 1)
                    o[1] += v * right;
            }
            else
                o[c] += v * (c == 0 ? left : c == 1 ? right : gain);
        }
        position += step;
    }
    const size_t used = size_t(position);
    m_DspFifo.erase(m_DspFifo.begin(), m_DspFifo.begin() + std::ptrdiff_t(used * size_t(channels)));
    m_DspPosition = position - double(used);
    if (m_StreamEnded)
    {
        m_StreamValidFrames = used < m_StreamValidFrames ? m_StreamValidFrames - used : 0;
        if (m_StreamValidFrames == 0)
            m_System->m_Ending.push_back(this);
    }
}

void Channel::ProduceFromDsp(float* out, int frames, int outChannels)
{
    const int channels = m_PlayDsp->m_Description.channels > 0 ? m_PlayDsp->m_Description.channels : outChannels;
    ProduceResampled(out, frames, outChannels, channels, [this, channels](float* to, unsigned length) {
        m_DspIn.assign(size_t(length) * size_t(channels), 0.0f);
        DSPState state{m_PlayDsp, m_PlayDsp->m_Description.userData};
        if (m_PlayDsp->m_Description.read && !m_PlayDsp->m_Bypass)
            m_PlayDsp->m_Description.read(&state, m_DspIn.data(), to, length, channels, channels);
    });
}

// A user stream plays what its read callback gives, block by block; at its
// end it starts again (looping) or the channel ends once the rest played.
void Channel::ProduceFromStream(float* out, int frames, int outChannels)
{
    Sound& sound = *m_Sound;
    const int channels = sound.m_Channels;
    ProduceResampled(out, frames, outChannels, channels, [this, &sound, channels](float* to, unsigned length) {
        uint64_t done = 0;
        while (done < length && !m_StreamEnded)
        {
            if (m_StreamRead >= sound.m_Frames)
            {
                if (!(m_Mode & kModeLoopNormal))
                {
                    // What the FIFO holds before this block, and this block's part.
                    m_StreamEnded = true;
                    m_StreamValidFrames = (m_DspFifo.size() / size_t(channels)) - (length - size_t(done));
                    break;
                }
                m_StreamRead = 0;
                if (sound.m_PcmSetPos)
                    sound.m_PcmSetPos(&sound, 0, 0, kTimeUnitPcm);
            }
            const uint64_t n = std::min<uint64_t>(length - done, sound.m_Frames - m_StreamRead);
            sound.ReadUser(to + done * uint64_t(channels), n, m_StreamRaw);
            m_StreamRead += n;
            done += n;
        }
    });
}

void Channel::Produce(float* out, int frames, int outChannels)
{
    if (!m_InUse || m_Paused)
        return;
    if (m_PlayDsp)
    {
        ProduceFromDsp(out, frames, outChannels);
        return;
    }
    if (m_Sound == nullptr)
        return;
    if (m_Sound->m_Frames == 0)
    {
        m_System->m_Ending.push_back(this);  // an empty sound ends at once instead of holding its slot
        return;
    }
    if (m_Sound->m_UserStream)
    {
        if (m_StartClock <= m_System->m_Clock)
            ProduceFromStream(out, frames, outChannels);
        return;
    }
    const uint64_t blockStart = m_System->m_Clock;
    int first = 0;
    if (m_StartClock > blockStart)
    {
        if (m_StartClock - blockStart >= uint64_t(frames))
            return;
        first = int(m_StartClock - blockStart);
    }
    int last = frames;
    if (m_EndClock != 0 && m_EndClock < blockStart + uint64_t(frames))
        last = m_EndClock > blockStart ? int(m_EndClock - blockStart) : 0;

    const Sound& sound = *m_Sound;
    const int inChannels = sound.m_Channels;
    const bool loop = (m_Mode & kModeLoopNormal) != 0;
    const uint64_t end = loop ? sound.m_LoopEnd + 1 : sound.m_Frames;
    const double step = double(m_Frequency) * double(m_Group->EffectivePitch()) / double(m_System->m_SampleRate);
    float left = 0, right = 0, gain = 0;
    Gains(left, right, gain);
    const float* data = sound.m_Samples.data();

    for (int i = first; i < last; ++i)
    {
        // Away from the end every frame has its successor: a tight run.
        if (!m_Virtual && (inChannels == 1 || inChannels == 2) && outChannels >= 2 && m_Position + step < double(end) - 1.0)
        {
            const double room = (double(end) - 1.0 - m_Position) / step;
            const int run = int(std::min(double(last - i), std::floor(room)));
            double position = m_Position;
            float* o = out + size_t(i) * size_t(outChannels);
            if (inChannels == 1)
                for (int k = 0; k < run; ++k, o += outChannels)
                {
                    const uint64_t i0 = uint64_t(position);
                    const float frac = float(position - double(i0));
                    const float s0 = data[i0];
                    const float v = s0 + (data[i0 + 1] - s0) * frac;
                    o[0] += v * left;
                    o[1] += v * right;
                    position += step;
                }
            else
                for (int k = 0; k < run; ++k, o += outChannels)
                {
                    const uint64_t i0 = uint64_t(position);
                    const float frac = float(position - double(i0));
                    const float* a = data + i0 * 2;
                    o[0] += (a[0] + (a[2] - a[0]) * frac) * left;
                    o[1] += (a[1] + (a[3] - a[1]) * frac) * right;
                    position += step;
                }
            m_Position = position;
            i += run;
            if (i >= last)
                break;
        }
        if (m_Position >= double(end))
        {
            if (!loop)
            {
                m_System->m_Ending.push_back(this);
                return;
            }
            const double span = double(end - sound.m_LoopStart);
            m_Position = double(sound.m_LoopStart) + std::fmod(m_Position - double(end), span);
        }
        const uint64_t i0 = uint64_t(m_Position);
        const float frac = float(m_Position - double(i0));
        uint64_t i1 = i0 + 1;
        if (i1 >= end)
            i1 = loop ? sound.m_LoopStart : i0;
        float* o = out + size_t(i) * size_t(outChannels);
        for (int c = 0; c < inChannels && c < outChannels && !m_Virtual; ++c)
        {
            const float s0 = data[i0 * uint64_t(inChannels) + uint64_t(c)];
            const float s1 = data[i1 * uint64_t(inChannels) + uint64_t(c)];
            const float s = frac == 0.0f ? s0 : s0 + (s1 - s0) * frac;
            if (inChannels == 1)
            {
                // Mono goes to both front speakers.
                o[0] += s * left;
                if (outChannels > 1)
                    o[1] += s * right;
            }
            else
                o[c] += s * (c == 0 ? left : c == 1 ? right : gain);
        }
        m_Position += step;
    }
    if (m_EndClock != 0 && last < frames)
        m_System->m_Ending.push_back(this);
}

// ---------------------------------------------------------------- channel groups
Result ChannelGroup::release()
{
    if (this == m_System->m_Master)
        return kErrInvalidParam;
    ChannelGroup* master = m_System->m_Master;
    for (ChannelGroup* child : std::vector<ChannelGroup*>(m_Children))
        master->addGroup(child);
    for (auto& channel : m_System->m_Channels)
        if (channel->m_InUse && channel->m_Group == this)
            channel->setChannelGroup(master);
    m_Top->disconnectAll(false, true);
    if (m_Parent)
    {
        auto& siblings = m_Parent->m_Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    m_Head->disconnectAll(true, true);
    m_System->DestroyDsp(m_Head);
    m_System->DestroyGroup(this);
    return kOK;
}

// Audibility only weighs voices against each other (virtual voices); the
// signal is scaled by the group's own volume.
void ChannelGroup::UpdateGain() { m_Head->m_Gain = m_Mute ? 0.0f : m_Volume; }

float ChannelGroup::EffectiveAudibility() const
{
    return m_Parent ? m_Audibility * m_Parent->EffectiveAudibility() : m_Audibility;
}

float ChannelGroup::EffectivePitch() const { return m_Parent ? m_Pitch * m_Parent->EffectivePitch() : m_Pitch; }

Result ChannelGroup::setVolume(float volume)
{
    if (!std::isfinite(volume))
        return kErrInvalidParam;
    m_Volume = volume;
    UpdateGain();
    return kOK;
}
Result ChannelGroup::getVolume(float* volume) const { *volume = m_Volume; return kOK; }
Result ChannelGroup::setPitch(float pitch)
{
    if (!std::isfinite(pitch) || pitch < 0)
        return kErrInvalidParam;
    m_Pitch = pitch;
    return kOK;
}
Result ChannelGroup::getPitch(float* pitch) const { *pitch = m_Pitch; return kOK; }
Result ChannelGroup::setMute(bool mute) { m_Mute = mute; UpdateGain(); return kOK; }
Result ChannelGroup::getMute(bool* mute) const { *mute = m_Mute; return kOK; }
Result ChannelGroup::setAudibilityFactor(float factor)
{
    if (!std::isfinite(factor))
        return kErrInvalidParam;
    m_Audibility = factor;
    UpdateGain();
    return kOK;
}

Result ChannelGroup::addGroup(ChannelGroup* group)
{
    if (group == nullptr || group == m_System->m_Master)
        return kErrInvalidParam;
    for (const ChannelGroup* g = this; g; g = g->m_Parent)
        if (g == group)
            return kErrInvalidParam;  // would nest a group inside itself
    if (group->m_Parent)
    {
        group->m_Parent->m_Head->disconnectFrom(group->m_Top);
        auto& siblings = group->m_Parent->m_Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), group));
    }
    group->m_Parent = this;
    m_Children.push_back(group);
    return m_Head->addInput(group->m_Top, nullptr);
}

Result ChannelGroup::getNumGroups(int* count) const { *count = int(m_Children.size()); return kOK; }
Result ChannelGroup::getGroup(int index, ChannelGroup** group) const
{
    if (index < 0 || size_t(index) >= m_Children.size())
        return kErrInvalidParam;
    *group = m_Children[size_t(index)];
    return kOK;
}
Result ChannelGroup::getParentGroup(ChannelGroup** group) const { *group = m_Parent; return kOK; }
Result ChannelGroup::getDSPHead(DSP** dsp) const { *dsp = m_Head; return kOK; }

Result ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    if (dsp == nullptr || (dsp->m_Kind != DSP::kCustom && dsp->m_Kind != DSP::kBuiltin))
        return kErrInvalidParam;
    if (Result r = InsertAfter(m_Top, dsp, connection))
        return r;
    m_Top = dsp;
    return kOK;
}

Result ChannelGroup::getNumChannels(int* count) const
{
    int n = 0;
    for (auto& channel : m_System->m_Channels)
        n += channel->m_InUse && channel->m_Group == this;
    *count = n;
    return kOK;
}

Result ChannelGroup::getChannel(int index, Channel** channel) const
{
    for (auto& c : m_System->m_Channels)
        if (c->m_InUse && c->m_Group == this && index-- == 0)
        {
            *channel = c.get();
            return kOK;
        }
    return kErrInvalidParam;
}

// ---------------------------------------------------------------- system
struct System::WavFile
{
    FILE* file = nullptr;
    uint64_t frames = 0;
};

int SpeakerModeChannels(int mode)
{
    static const int kChannels[] = {2, 1, 2, 4, 5, 6, 8, 2};
    return mode >= 0 && mode <= kSpeakerModePrologic ? kChannels[mode] : 2;
}
void SetSoftwareDriver(const SoftwareDriver& driver) { g_Driver = driver; }
const SoftwareDriver& GetSoftwareDriver() { return g_Driver; }
void SetAutodetectOutput(int output) { g_AutodetectOutput = output == kOutputAutodetect ? kOutputNoSound : output; }

Result System::Create(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    *system = new System();
    return kOK;
}

System::~System() { close(); }

Result System::release()
{
    delete this;
    return kOK;
}

Result System::setOutput(int output)
{
    if (m_Initialized)
        return kErrInvalidParam;
    if (output != kOutputAutodetect && output != kOutputNoSound && output != kOutputWavWriter && output != kOutputNoSoundManual &&
        output != kOutputWavWriterManual)
        return kErrOutputInit;
    m_Output = output;
    return kOK;
}
Result System::getOutput(int* output) const { *output = m_Output == kOutputAutodetect ? g_AutodetectOutput : m_Output; return kOK; }
Result System::getNumDrivers(int* count) const { *count = 1; return kOK; }
Result System::getDriverInfo(int id, char* name, int nameLength, uint8_t guid[16]) const
{
    if (id != 0)
        return kErrInvalidParam;
    if (name && nameLength > 0)
    {
        std::strncpy(name, "Software mixer", size_t(nameLength) - 1);
        name[nameLength - 1] = 0;
    }
    if (guid)
        std::memset(guid, 0, 16);
    return kOK;
}
Result System::setDriver(int driver)
{
    if (driver < -1 || driver > 0)
        return kErrInvalidParam;
    m_Driver = driver < 0 ? 0 : driver;
    return kOK;
}
Result System::getDriver(int* driver) const { *driver = m_Driver; return kOK; }
Result System::getDriverCaps(int id, unsigned* caps, int* controlPanelRate, int* controlPanelSpeakerMode) const
{
    if (id != 0)
        return kErrInvalidParam;
    if (caps)
        *caps = 0;
    if (controlPanelRate)
        *controlPanelRate = g_Driver.rate;
    if (controlPanelSpeakerMode)
        *controlPanelSpeakerMode = g_Driver.speakerMode;
    return kOK;
}
Result System::setSpeakerMode(int mode)
{
    if (m_Initialized || mode < kSpeakerModeRaw || mode > kSpeakerModePrologic)
        return kErrInvalidParam;
    // A driver plays at most the channels of its own layout.
    if (mode != kSpeakerModePrologic && SpeakerModeChannels(mode) > SpeakerModeChannels(g_Driver.speakerMode))
        return kErrUnsupported;
    m_SpeakerMode = mode;
    return kOK;
}
Result System::getSpeakerMode(int* mode) const { *mode = m_SpeakerMode; return kOK; }
Result System::setStreamBufferSize(unsigned size, unsigned unit)
{
    if (size == 0 || (unit != kTimeUnitMs && unit != kTimeUnitPcm && unit != kTimeUnitRawBytes))
        return kErrInvalidParam;
    m_StreamBufferSize = size;
    return kOK;
}
Result System::set3DRolloffCallback(RolloffCallback callback) { m_Rolloff = callback; return kOK; }
Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    if (!(dopplerScale >= 0) || !(distanceFactor > 0) || !(rolloffScale >= 0))
        return kErrInvalidParam;
    m_DopplerScale = dopplerScale;
    m_DistanceFactor = distanceFactor;
    m_RolloffScale = rolloffScale;
    return kOK;
}
Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const
{
    if (dopplerScale)
        *dopplerScale = m_DopplerScale;
    if (distanceFactor)
        *distanceFactor = m_DistanceFactor;
    if (rolloffScale)
        *rolloffScale = m_RolloffScale;
    return kOK;
}
Result System::set3DListenerAttributes(int listener, const Vector3* position, const Vector3* velocity, const Vector3* forward,
                                       const Vector3* up)
{
    if (listener != 0)
        return kErrInvalidParam;
    if (position)
        m_ListenerPosition = *position;
    if (velocity)
        m_ListenerVelocity = *velocity;
    if (forward)
        m_ListenerForward = *forward;
    if (up)
        m_ListenerUp = *up;
    return kOK;
}
Result System::get3DListenerAttributes(int listener, Vector3* position, Vector3* velocity, Vector3* forward, Vector3* up) const
{
    if (listener != 0)
        return kErrInvalidParam;
    if (position)
        *position = m_ListenerPosition;
    if (velocity)
        *velocity = m_ListenerVelocity;
    if (forward)
        *forward = m_ListenerForward;
    if (up)
        *up = m_ListenerUp;
    return kOK;
}
Result System::setSoftwareChannels(int count)
{
    if (m_Initialized || count < 0 || count > 4096)
        return kErrInvalidParam;
    m_SoftwareChannels = count;
    return kOK;
}
Result System::setSoftwareFormat(int sampleRate, int outputChannels)
{
    if (m_Initialized || sampleRate < 8000 || sampleRate > 192000 || outputChannels < 0 || outputChannels > 8)
        return kErrInvalidParam;
    m_SampleRate = sampleRate;
    m_RequestedOutChannels = outputChannels;
    m_OutChannels = outputChannels != 0 ? outputChannels : SpeakerModeChannels(m_SpeakerMode);
    return kOK;
}
Result System::getSoftwareFormat(int* sampleRate, int* outputChannels) const
{
    if (sampleRate)
        *sampleRate = m_SampleRate;
    if (outputChannels)
        *outputChannels = m_OutChannels;
    return kOK;
}
Result System::setDSPBufferSize(unsigned length, int count)
{
    if (m_Initialized || length < 16 || length > 16384 || count < 1 || count > 32)
        return kErrInvalidParam;
    m_BlockLength = length;
    m_BlockCount = count;
    return kOK;
}
Result System::getDSPBufferSize(unsigned* length, int* count) const
{
    if (length)
        *length = m_BlockLength;
    if (count)
        *count = m_BlockCount;
    return kOK;
}
Result System::setCallback(SystemCallback callback) { m_Callback = callback; return kOK; }
Result System::getVersion(unsigned* version) const { *version = 0x00010000; return kOK; }

Result System::init(int maxChannels, unsigned, const char* extraDriverData)
{
    if (m_Initialized)
        return kErrInvalidParam;
    if (maxChannels < 1 || maxChannels > 4096)
        return kErrInvalidParam;
    if (m_RequestedOutChannels == 0)
        m_OutChannels = SpeakerModeChannels(m_SpeakerMode);
    if (m_Output == kOutputAutodetect)
        m_Output = g_AutodetectOutput;
    if (m_Output == kOutputWavWriter || m_Output == kOutputWavWriterManual)
    {
        m_WavFile.reset(new WavFile());
        m_WavFile->file = std::fopen(extraDriverData ? extraDriverData : "audiokit.wav", "wb");
        if (m_WavFile->file == nullptr || WriteWavHeader(false) != kOK)
        {
            if (m_WavFile->file)
                std::fclose(m_WavFile->file);
            m_WavFile.reset();
            return kErrOutputInit;
        }
    }
    m_Master = NewGroup();
    for (int i = 0; i < maxChannels; ++i)
    {
        auto channel = std::make_unique<Channel>();
        channel->m_System = this;
        channel->m_Index = i;
        channel->m_Dsp = NewDsp(DSP::kChannelSource, 0);
        channel->m_Dsp->m_Channel = channel.get();
        channel->m_Top = channel->m_Dsp;
        m_Channels.push_back(std::move(channel));
    }
    m_Initialized = true;
    return kOK;
}

Result System::WriteWavHeader(bool final)
{
    uint8_t h[44];
    const uint64_t dataBytes = m_WavFile->frames * uint64_t(m_OutChannels) * 4;
    const uint32_t data32 = dataBytes > 0xFFFFFFF0u - 36 ? 0xFFFFFFF0u - 36 : uint32_t(dataBytes);
    auto put32 = [&h](int at, uint32_t v) { for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i)); };
    auto put16 = [&h](int at, uint32_t v) { h[at] = uint8_t(v); h[at + 1] = uint8_t(v >> 8); };
    std::memcpy(h, "RIFF", 4);
    put32(4, 36 + data32);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 3);  // float samples
    put16(22, uint32_t(m_OutChannels));
    put32(24, uint32_t(m_SampleRate));
    put32(28, uint32_t(m_SampleRate * m_OutChannels * 4));
    put16(32, uint32_t(m_OutChannels * 4));
    put16(34, 32);
    std::memcpy(h + 36, "data", 4);
    put32(40, data32);
    if (final && std::fseek(m_WavFile->file, 0, SEEK_SET) != 0)
        return kErrFileBad;
    if (std::fwrite(h, 1, sizeof h, m_WavFile->file) != sizeof h)
        return kErrFileBad;
    return kOK;
}

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace
{
double (*g_TimeSource)() = &SteadySeconds;
}

void SetTimeSource(double (*seconds)())
{
    g_TimeSource = seconds ? seconds : &SteadySeconds;
}

Result System::update()
{
    if (!m_Initialized)
        return kErrUninitialized;
    m_Block.resize(size_t(m_BlockLength) * size_t(m_OutChannels));
    if (IsManual(m_Output))
        return MixBlocks(m_Block.data(), m_BlockLength);
    // Real-time outputs play what the wall clock says is due, in whole
    // blocks. A long stall is not caught up beyond half a second: the
    // clock slips instead, as a device that underran.
    const double now = g_TimeSource();
    if (m_LastMixTime < 0)
        m_LastMixTime = now;
    const double due = (now - m_LastMixTime) * double(m_SampleRate);
    uint64_t blocks = due > 0 ? uint64_t(due / double(m_BlockLength)) : 0;
    m_LastMixTime += double(blocks) * double(m_BlockLength) / double(m_SampleRate);
    const uint64_t limit = uint64_t(m_SampleRate / 2) / m_BlockLength + 1;
    if (blocks > limit)
    {
        blocks = limit;
        m_LastMixTime = now;
    }
    for (uint64_t i = 0; i < blocks; ++i)
        if (Result r = MixBlocks(m_Block.data(), m_BlockLength))
            return r;
    return kOK;
}

Result System::mix(float* out, unsigned frames)
{
    if (!m_Initialized)
        return kErrUninitialized;
    if (!IsManual(m_Output))
        return kErrUnsupported;
    return MixBlocks(out, frames);
}

// Only the software channel count of voices is heard: the most important
// (lowest priority number, then loudest) play, the rest go virtual and keep
// their place in the sound silently.
void System::UpdateVirtualVoices()
{
    m_Ranked.clear();
    for (auto& channel : m_Channels)
    {
        channel->m_Virtual = false;
        if (channel->m_InUse && !channel->m_Paused)
            m_Ranked.push_back(channel.get());
    }
    if (m_Ranked.size() <= size_t(m_SoftwareChannels))
        return;
    std::stable_sort(m_Ranked.begin(), m_Ranked.end(), [](const Channel* a, const Channel* b) {
        if (a->m_Priority != b->m_Priority)
            return a->m_Priority < b->m_Priority;
        return a->Audibility() > b->Audibility();
    });
    for (size_t i = size_t(m_SoftwareChannels); i < m_Ranked.size(); ++i)
        m_Ranked[i]->m_Virtual = true;
}

Result System::MixBlocks(float* out, unsigned frames)
{
    while (frames > 0)
    {
        const unsigned n = std::min(frames, m_BlockLength);
        if (m_ReverbUnit)
            UpdateReverbUnit();
        UpdateVirtualVoices();
        const float* block = m_Master->m_Top->Render(int(n));
        const size_t count = size_t(n) * size_t(m_OutChannels);
        std::memcpy(out, block, count * sizeof(float));
        if (m_WavFile)
        {
            std::fwrite(block, sizeof(float), count, m_WavFile->file);
            m_WavFile->frames += n;
        }
        m_Clock += n;
        // Channels that ran out end between blocks, so their callbacks may
        // touch the graph.
        std::vector<Channel*> ending;
        ending.swap(m_Ending);
        for (Channel* channel : ending)
            channel->End();
        out += count;
        frames -= n;
    }
    return kOK;
}

Result System::close()
{
    if (!m_Initialized)
        return kOK;
    for (auto& channel : m_Channels)
        channel->End();
    if (m_WavFile)
    {
        WriteWavHeader(true);
        std::fclose(m_WavFile->file);
        m_WavFile.reset();
    }
    m_Channels.clear();
    m_Sounds.clear();
    m_Reverbs.clear();
    m_ReverbSend = m_ReverbUnit = nullptr;
    for (size_t i = 0; i < m_Dsps.size(); ++i)
        m_Dsps[i]->RunReleaseCallback();
    for (auto& dsp : m_Dsps)
        for (DSPConnection* link : dsp->m_Inputs)
            delete link;
    m_Dsps.clear();
    m_Groups.clear();
    m_Master = nullptr;
    m_Initialized = false;
    m_Clock = 0;
    m_LastMixTime = -1;
    return kOK;
}

DSP* System::NewDsp(DSP::Kind kind, int channels)
{
    auto dsp = std::make_unique<DSP>();
    dsp->m_System = this;
    dsp->m_Kind = kind;
    dsp->m_Description.channels = channels;
    m_Dsps.push_back(std::move(dsp));
    return m_Dsps.back().get();
}

void System::DestroyDsp(DSP* dsp)
{
    dsp->disconnectAll(true, true);
    m_Dsps.erase(std::find_if(m_Dsps.begin(), m_Dsps.end(), [dsp](const std::unique_ptr<DSP>& d) { return d.get() == dsp; }));
}

void System::OnRemove(DSP* dsp, DSP* replacement)
{
    for (auto& group : m_Groups)
        if (group->m_Top == dsp)
            group->m_Top = replacement ? replacement : group->m_Head;
    for (auto& channel : m_Channels)
        if (channel->m_Top == dsp)
            channel->m_Top = replacement ? replacement : channel->m_Dsp;
}

ChannelGroup* System::NewGroup()
{
    auto group = std::make_unique<ChannelGroup>();
    group->m_System = this;
    group->m_Head = NewDsp(DSP::kUnit, 0);
    group->m_Top = group->m_Head;
    m_Groups.push_back(std::move(group));
    return m_Groups.back().get();
}

void System::DestroyGroup(ChannelGroup* group)
{
    m_Groups.erase(std::find_if(m_Groups.begin(), m_Groups.end(), [group](const std::unique_ptr<ChannelGroup>& g) { return g.get() == group; }));
}

Result System::createChannelGroup(const char*, ChannelGroup** group)
{
    if (!m_Initialized)
        return kErrUninitialized;
    ChannelGroup* created = NewGroup();
    m_Master->addGroup(created);
    *group = created;
    return kOK;
}

Result System::playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel)
{
    if (!m_Initialized)
        return kErrUninitialized;
    if (dsp == nullptr || channel == nullptr || dsp->m_Kind != DSP::kCustom)
        return kErrInvalidParam;
    Channel* free = nullptr;
    if (Result r = AllocateChannel(channelIndex, &free))
        return r;
    StartChannel(*free, nullptr, paused);
    free->m_PlayDsp = dsp;
    free->m_Frequency = float(m_SampleRate);
    free->m_Mode = kModeLoopNormal;
    *channel = free;
    return kOK;
}

Result System::getMasterChannelGroup(ChannelGroup** group) const
{
    if (!m_Initialized)
        return kErrUninitialized;
    *group = m_Master;
    return kOK;
}

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    if (!m_Initialized)
        return kErrUninitialized;
    if (description == nullptr || description->numParameters < 0 || description->numParameters > 256)
        return kErrInvalidParam;
    DSP* created = NewDsp(DSP::kCustom, description->channels);
    created->m_Description = *description;
    created->m_Description.name[sizeof created->m_Description.name - 1] = 0;
    created->m_Parameters.assign(size_t(description->numParameters), 0.0f);
    created->m_UserData = description->userData;
    if (description->create)
    {
        DSPState state{created, description->userData};
        if (Result r = description->create(&state))
        {
            created->m_Description.release = nullptr;
            DestroyDsp(created);
            return r;
        }
    }
    *dsp = created;
    return kOK;
}

Result System::createDSPByType(int type, DSP** dsp)
{
    if (!m_Initialized)
        return kErrUninitialized;
    if (dsp == nullptr)
        return kErrInvalidParam;
    DSPDescription description;
    float defaults[kMaxBuiltinParameters] = {};
    std::unique_ptr<BuiltinEffect> effect = CreateBuiltinEffect(type, description.name, description.numParameters, defaults);
    if (!effect)
        return kErrUnsupported;
    DSP* created = NewDsp(DSP::kBuiltin, 0);
    created->m_Description = description;
    created->m_Parameters.assign(defaults, defaults + description.numParameters);
    created->m_Effect = std::move(effect);
    *dsp = created;
    return kOK;
}

// ---------------------------------------------------------------- reverbs
Result Reverb::release()
{
    System* system = m_System;
    system->m_Reverbs.erase(std::find_if(system->m_Reverbs.begin(), system->m_Reverbs.end(),
                                         [this](const std::unique_ptr<Reverb>& r) { return r.get() == this; }));
    return kOK;
}
Result Reverb::set3DAttributes(const Vector3* position, float minDistance, float maxDistance)
{
    if (!(minDistance >= 0) || !(maxDistance >= minDistance))
        return kErrInvalidParam;
    if (position)
        m_Position = *position;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    return kOK;
}
Result Reverb::get3DAttributes(Vector3* position, float* minDistance, float* maxDistance) const
{
    if (position)
        *position = m_Position;
    if (minDistance)
        *minDistance = m_MinDistance;
    if (maxDistance)
        *maxDistance = m_MaxDistance;
    return kOK;
}
Result Reverb::setProperties(const ReverbProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    m_Properties = *properties;
    return kOK;
}
Result Reverb::getProperties(ReverbProperties* properties) const
{
    *properties = m_Properties;
    return kOK;
}
Result Reverb::setActive(bool active)
{
    m_Active = active;
    return kOK;
}
Result Reverb::getActive(bool* active) const
{
    *active = m_Active;
    return kOK;
}

Result System::createReverb(Reverb** reverb)
{
    if (!m_Initialized)
        return kErrUninitialized;
    if (reverb == nullptr)
        return kErrInvalidParam;
    if (m_ReverbUnit == nullptr)
    {
        // One shared unit: voices send into it, it plays into the master.
        DSPDescription description;
        float defaults[kMaxBuiltinParameters] = {};
        std::unique_ptr<BuiltinEffect> effect =
            CreateBuiltinEffect(kDSPTypeSFXReverb, description.name, description.numParameters, defaults);
        m_ReverbUnit = NewDsp(DSP::kBuiltin, 0);
        m_ReverbUnit->m_Description = description;
        m_ReverbUnit->m_Parameters.assign(defaults, defaults + description.numParameters);
        m_ReverbUnit->m_Parameters[0] = -10000.0f;  // wet only: the voices' dry signal goes its own way
        m_ReverbUnit->m_Effect = std::move(effect);
        m_ReverbSend = NewDsp(DSP::kReverbSend, 0);
        m_ReverbUnit->addInput(m_ReverbSend, nullptr);
        m_Master->m_Head->addInput(m_ReverbUnit, nullptr);
    }
    auto created = std::make_unique<Reverb>();
    created->m_System = this;
    m_Reverbs.push_back(std::move(created));
    *reverb = m_Reverbs.back().get();
    return kOK;
}

// The zone weighing most at the listener sets the unit's properties; its
// weight scales the wet level.
void System::UpdateReverbUnit()
{
    const Reverb* strongest = nullptr;
    float weight = 0.0f;
    for (auto& reverb : m_Reverbs)
    {
        if (!reverb->m_Active)
            continue;
        const Vector3& p = reverb->m_Position;
        const float dx = p.x - m_ListenerPosition.x, dy = p.y - m_ListenerPosition.y, dz = p.z - m_ListenerPosition.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        float w = 0.0f;
        if (d <= reverb->m_MinDistance)
            w = 1.0f;
        else if (d < reverb->m_MaxDistance)
            w = (reverb->m_MaxDistance - d) / (reverb->m_MaxDistance - reverb->m_MinDistance);
        if (w > weight)
        {
            weight = w;
            strongest = reverb.get();
        }
    }
    m_ReverbWeight = weight;
    if (strongest == nullptr)
        return;
    const ReverbProperties& r = strongest->m_Properties;
    float* p = m_ReverbUnit->m_Parameters.data();
    p[1] = float(r.room);
    p[2] = float(r.roomHF);
    p[3] = r.decayTime;
    p[4] = r.decayHFRatio;
    p[5] = float(r.reflections);
    p[6] = r.reflectionsDelay;
    p[7] = float(r.reverb);
    p[8] = r.reverbDelay;
    p[9] = r.diffusion;
    p[10] = r.density;
    p[11] = r.hfReference;
    p[12] = float(r.roomLF);
    p[13] = r.lfReference;
}

void System::MixReverbSends(float* out, int frames)
{
    if (m_ReverbWeight <= 0.0f)
        return;
    const size_t count = size_t(frames) * size_t(m_OutChannels);
    for (auto& channel : m_Channels)
    {
        if (!channel->m_InUse || channel->m_Paused || channel->m_Reverb.room <= -10000)
            continue;
        const float send = m_ReverbWeight * std::pow(10.0f, float(channel->m_Reverb.room) / 2000.0f);
        const float* dry = channel->m_Dsp->Render(frames);
        for (size_t i = 0; i < count; ++i)
            out[i] += dry[i] * send;
    }
}

Result System::getDSPClock(unsigned* hi, unsigned* lo) const
{
    *hi = unsigned(m_Clock >> 32);
    *lo = unsigned(m_Clock);
    return kOK;
}

Result System::getChannelsPlaying(int* count) const
{
    int n = 0;
    for (auto& channel : m_Channels)
        n += channel->m_InUse;
    *count = n;
    return kOK;
}

namespace
{
Result ReadFile(const char* path, uint64_t offset, uint64_t length, std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return kErrFileNotFound;
    Result result = kOK;
    off_t size = -1;
    if (fseeko(file, 0, SEEK_END) == 0)
        size = ftello(file);
    if (size < 0 || offset > uint64_t(size))
        result = kErrFileBad;
    else
    {
        const uint64_t available = uint64_t(size) - offset;
        const uint64_t take = length == 0 ? available : std::min(length, available);
        bytes.resize(size_t(take));
        if (fseeko(file, off_t(offset), SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
            result = kErrFileBad;
    }
    std::fclose(file);
    return result;
}

// The whole file through the caller's callbacks: bytes still to come are
// waited for, a millisecond at a time, for at most ten seconds.
Result ReadUserFile(const char* name, const CreateSoundExInfo& info, std::vector<uint8_t>& bytes)
{
    uint64_t size = 0;
    void* handle = nullptr;
    void* userData = nullptr;
    if (Result r = info.fileOpen(name, &size, &handle, &userData))
        return r;
    Result result = kOK;
    if (size > (uint64_t(1) << 31))
        result = kErrMemory;
    else
        bytes.resize(size_t(size));
    size_t done = 0;
    int waits = 0;
    while (result == kOK && done < bytes.size())
    {
        unsigned read = 0;
        const unsigned ask = unsigned(std::min<size_t>(bytes.size() - done, 1 << 16));
        const Result r = info.fileRead(handle, bytes.data() + done, ask, &read, userData);
        done += std::min<size_t>(read, ask);
        if (r == kErrNotReady && read == 0)
        {
            if (++waits > 10000)
                result = kErrFileBad;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        else if (r == kErrFileEof)
            break;
        else if (r != kOK)
            result = r;
    }
    bytes.resize(done);
    if (info.fileClose)
        info.fileClose(handle, userData);
    return result;
}

Result Decode(const uint8_t* data, size_t size, WavData& wav)
{
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0)
        return ReadWav(data, size, wav);
    if (LooksLikeOgg(data, size))
        return ReadOggVorbis(data, size, wav);
    return kErrFormat;  // sound banks, MPEG, AAC and modules are not decoded here
}
}

Result System::createSound(const char* nameOrData, unsigned mode, const CreateSoundExInfo* exinfo, Sound** sound)
{
    if (!m_Initialized)
        return kErrUninitialized;
    if (sound == nullptr || (nameOrData == nullptr && !(mode & kModeOpenUser)))
        return kErrInvalidParam;
    *sound = nullptr;
    if (mode & kModeOpenUser)
        return CreateUserSound(mode, exinfo, sound);

    WavData wav;
    Result result = kOK;
    if (mode & (kModeOpenMemory | kModeOpenMemoryPoint))
    {
        if (exinfo == nullptr || exinfo->length == 0 || exinfo->fileOffset > exinfo->length)
            return kErrInvalidParam;
        result = Decode(reinterpret_cast<const uint8_t*>(nameOrData) + exinfo->fileOffset, exinfo->length - exinfo->fileOffset, wav);
    }
    else
    {
        std::vector<uint8_t> bytes;
        if (exinfo && exinfo->fileOpen && exinfo->fileRead)
            result = ReadUserFile(nameOrData, *exinfo, bytes);
        else
            result = ReadFile(nameOrData, exinfo ? exinfo->fileOffset : 0, exinfo ? exinfo->length : 0, bytes);
        if (result == kOK)
            result = Decode(bytes.data(), bytes.size(), wav);
    }
    if (result != kOK && !(mode & kModeNonBlocking))
        return result;

    auto created = std::make_unique<Sound>();
    created->m_System = this;
    created->m_Mode = mode;
    created->m_OpenState = result == kOK ? kOpenStateReady : kOpenStateError;
    created->m_OpenResult = result;
    if (exinfo)
        created->m_UserData = exinfo->userData;
    if (result == kOK)
    {
        created->m_Channels = wav.channels;
        created->m_Frequency = wav.sampleRate;
        created->m_Frames = wav.frames;
        created->m_Samples = std::move(wav.samples);
        created->m_LoopEnd = wav.frames > 0 ? wav.frames - 1 : 0;
    }
    *sound = created.get();
    std::lock_guard<std::mutex> lock(m_SoundsMutex);
    m_Sounds.push_back(std::move(created));
    return kOK;
}

Result Sound::ReadUser(float* out, uint64_t frames, std::vector<uint8_t>& raw)
{
    const size_t samples = size_t(frames) * size_t(m_Channels);
    const size_t bytesPerSample = m_Format == kSoundFormatPcm16 ? 2 : 4;
    raw.assign(samples * bytesPerSample, 0);
    Result result = kOK;
    // The callback takes 32-bit lengths: long reads go in pieces.
    const size_t piece = size_t(1) << 30;
    for (size_t at = 0; at < raw.size() && m_PcmRead && result == kOK; at += piece)
        result = m_PcmRead(this, raw.data() + at, unsigned(std::min(piece, raw.size() - at)));
    if (result != kOK)
        std::fill(raw.begin(), raw.end(), 0);
    if (m_Format == kSoundFormatPcm16)
        for (size_t i = 0; i < samples; ++i)
        {
            int16_t v;
            std::memcpy(&v, raw.data() + i * 2, 2);
            out[i] = float(v) / 32768.0f;
        }
    else
        std::memcpy(out, raw.data(), samples * sizeof(float));
    return result;
}

Result System::CreateUserSound(unsigned mode, const CreateSoundExInfo* exinfo, Sound** sound)
{
    if (exinfo == nullptr || exinfo->numChannels <= 0 || exinfo->numChannels > 32 || exinfo->defaultFrequency <= 0 ||
        (exinfo->format != kSoundFormatPcm16 && exinfo->format != kSoundFormatPcmFloat))
        return kErrInvalidParam;
    const uint64_t frameBytes = uint64_t(exinfo->numChannels) * (exinfo->format == kSoundFormatPcm16 ? 2u : 4u);
    const uint64_t frames = exinfo->length / frameBytes;
    const bool stream = (mode & kModeCreateStream) != 0;
    // A sample is read whole now; its size must fit in memory.
    if (!stream && frames * uint64_t(exinfo->numChannels) > (uint64_t(1) << 28))
        return kErrMemory;
    auto created = std::make_unique<Sound>();
    created->m_System = this;
    created->m_Mode = mode;
    created->m_UserData = exinfo->userData;
    created->m_Channels = exinfo->numChannels;
    created->m_Frequency = exinfo->defaultFrequency;
    created->m_Frames = frames;
    created->m_LoopEnd = frames > 0 ? frames - 1 : 0;
    created->m_Format = exinfo->format;
    created->m_PcmRead = exinfo->pcmReadCallback;
    created->m_PcmSetPos = exinfo->pcmSetPosCallback;
    created->m_UserStream = stream;
    if (!stream)
    {
        created->m_Samples.assign(size_t(frames) * size_t(exinfo->numChannels), 0.0f);
        std::vector<uint8_t> raw;
        if (created->m_PcmSetPos)
            created->m_PcmSetPos(created.get(), 0, 0, kTimeUnitPcm);
        created->ReadUser(created->m_Samples.data(), frames, raw);
    }
    *sound = created.get();
    std::lock_guard<std::mutex> lock(m_SoundsMutex);
    m_Sounds.push_back(std::move(created));
    return kOK;
}

void System::DestroySound(Sound* sound)
{
    for (auto& channel : m_Channels)
        if (channel->m_InUse && channel->m_Sound == sound)
            channel->End();
    std::lock_guard<std::mutex> lock(m_SoundsMutex);
    m_Sounds.erase(std::find_if(m_Sounds.begin(), m_Sounds.end(), [sound](const std::unique_ptr<Sound>& s) { return s.get() == sound; }));
}

Result System::playSound(int channelIndex, Sound* sound, bool paused, Channel** channel)
{
    if (!m_Initialized)
        return kErrUninitialized;
    if (sound == nullptr || channel == nullptr)
        return kErrInvalidParam;
    if (sound->m_OpenState == kOpenStateLoading)
        return kErrNotReady;
    if (sound->m_OpenState == kOpenStateError)
        return sound->m_OpenResult;
    Channel* free = nullptr;
    if (Result r = AllocateChannel(channelIndex, &free))
        return r;
    StartChannel(*free, sound, paused);
    *channel = free;
    return kOK;
}

Result System::AllocateChannel(int channelIndex, Channel** channel)
{
    Channel* free = nullptr;
    if (channelIndex == kChannelFree)
    {
        for (auto& c : m_Channels)
            if (!c->m_InUse)
            {
                free = c.get();
                break;
            }
        if (free == nullptr)
            return kErrChannelAlloc;
    }
    else
    {
        if (channelIndex < 0 || size_t(channelIndex) >= m_Channels.size())
            return kErrInvalidParam;
        free = m_Channels[size_t(channelIndex)].get();
        free->End();
    }
    *channel = free;
    return kOK;
}

void System::StartChannel(Channel& c, Sound* sound, bool paused)
{
    c.m_InUse = true;
    c.m_Sound = sound;
    c.m_PlayDsp = nullptr;
    c.m_DspFifo.clear();
    c.m_DspPosition = 0;
    c.m_StreamRead = 0;
    c.m_StreamEnded = false;
    c.m_StreamValidFrames = 0;
    if (sound && sound->m_UserStream && sound->m_PcmSetPos)
        sound->m_PcmSetPos(sound, 0, 0, kTimeUnitPcm);
    c.m_Position = 0;
    c.m_Volume = 1.0f;
    c.m_Frequency = sound ? float(sound->m_Frequency) : float(m_SampleRate);
    c.m_Pan = 0;
    c.m_Paused = paused;
    c.m_Mute = false;
    c.m_Priority = 128;
    c.m_Mode = sound ? sound->m_Mode : 0;
    c.m_StartClock = 0;
    c.m_EndClock = 0;
    c.m_Reverb = ReverbChannelProperties();
    c.m_Position3D = c.m_Velocity3D = Vector3();
    c.m_MinDistance = 1.0f;
    c.m_MaxDistance = 10000.0f;
    c.m_Spread = 0.0f;
    c.m_PanLevel = 1.0f;
    c.m_Callback = nullptr;
    c.m_UserData = nullptr;
    c.m_Group = m_Master;
    c.m_Dsp->m_RenderedAt = UINT64_MAX;
    m_Master->m_Head->addInput(c.m_Top, nullptr);
}
}
