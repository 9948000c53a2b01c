#include "platform/audiokit/BuiltinDSP.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace audiokit
{
namespace
{
const float kPi = 3.14159265358979f;

float FromMillibels(float mB)
{
    return std::pow(10.0f, mB / 2000.0f);
}

class PassThrough : public BuiltinEffect
{
public:
    void Process(const float* in, float* out, int frames, int channels, int, const float*) override
    {
        std::copy(in, in + size_t(frames) * size_t(channels), out);
    }
};

// Second-order section (the audio cookbook's low- and high-pass forms).
class Biquad : public BuiltinEffect
{
public:
    explicit Biquad(bool highPass) : m_HighPass(highPass) {}
    void Process(const float* in, float* out, int frames, int channels, int rate, const float* p) override
    {
        const float cutoff = std::min(std::max(p[0], 10.0f), 0.49f * float(rate));
        const float q = std::max(p[1], 0.1f);
        const float w = 2.0f * kPi * cutoff / float(rate);
        const float alpha = std::sin(w) / (2.0f * q);
        const float c = std::cos(w);
        const float a0 = 1.0f + alpha;
        const float b1 = (m_HighPass ? -(1.0f + c) : (1.0f - c)) / a0;
        const float b0 = (m_HighPass ? (1.0f + c) / 2.0f : (1.0f - c) / 2.0f) / a0;
        const float a1 = -2.0f * c / a0, a2 = (1.0f - alpha) / a0;
        m_State.resize(size_t(channels) * 4, 0.0f);
        for (int ch = 0; ch < channels; ++ch)
        {
            float* s = &m_State[size_t(ch) * 4];  // x1, x2, y1, y2
            for (int i = 0; i < frames; ++i)
            {
                const float x = in[size_t(i) * size_t(channels) + size_t(ch)];
                const float y = b0 * x + b1 * s[0] + b0 * s[1] - a1 * s[2] - a2 * s[3];
                s[1] = s[0];
                s[0] = x;
                s[3] = s[2];
                s[2] = y;
                out[size_t(i) * size_t(channels) + size_t(ch)] = y;
            }
        }
    }

private:
    bool m_HighPass;
    std::vector<float> m_State;
};

// A delay line per channel, fed back by the decay ratio.
class Echo : public BuiltinEffect
{
public:
    void Process(const float* in, float* out, int frames, int channels, int rate, const float* p) override
    {
        const size_t delay = std::max<size_t>(1, size_t(std::min(std::max(p[0], 10.0f), 5000.0f) * float(rate) / 1000.0f));
        if (m_Lines.size() != size_t(channels) || m_Delay != delay)
        {
            m_Lines.assign(size_t(channels), std::vector<float>(delay, 0.0f));
            m_Delay = delay;
            m_Position = 0;
        }
        const float decay = p[1], dry = p[3], wet = p[4];
        for (int i = 0; i < frames; ++i)
        {
            for (int ch = 0; ch < channels; ++ch)
            {
                float& cell = m_Lines[size_t(ch)][m_Position];
                const size_t at = size_t(i) * size_t(channels) + size_t(ch);
                const float delayed = cell;
                cell = in[at] + delayed * decay;
                out[at] = in[at] * dry + delayed * wet;
            }
            m_Position = (m_Position + 1) % m_Delay;
        }
    }

private:
    std::vector<std::vector<float>> m_Lines;
    size_t m_Delay = 0;
    size_t m_Position = 0;
};

class Distortion : public BuiltinEffect
{
public:
    void Process(const float* in, float* out, int frames, int channels, int, const float* p) override
    {
        const float level = std::min(std::max(p[0], 0.0f), 0.999f);
        const float k = 2.0f * level / (1.0f - level);
        for (size_t i = 0; i < size_t(frames) * size_t(channels); ++i)
            out[i] = (1.0f + k) * in[i] / (1.0f + k * std::fabs(in[i]));
    }
};

// Three taps a quarter period apart swinging around the delay.
class Chorus : public BuiltinEffect
{
public:
    void Process(const float* in, float* out, int frames, int channels, int rate, const float* p) override
    {
        const size_t length = size_t(0.25f * float(rate)) + 2;
        if (m_Lines.size() != size_t(channels))
        {
            m_Lines.assign(size_t(channels), std::vector<float>(length, 0.0f));
            m_Write = 0;
        }
        const float delay = std::min(std::max(p[4], 0.1f), 100.0f) * float(rate) / 1000.0f;
        const float depth = std::min(std::max(p[6], 0.0f), 1.0f);
        const float step = 2.0f * kPi * std::max(p[5], 0.0f) / float(rate);
        for (int i = 0; i < frames; ++i)
        {
            for (int ch = 0; ch < channels; ++ch)
            {
                std::vector<float>& line = m_Lines[size_t(ch)];
                const size_t at = size_t(i) * size_t(channels) + size_t(ch);
                line[m_Write] = in[at];
                float sum = in[at] * p[0];
                for (int tap = 0; tap < 3; ++tap)
                {
                    const float offset = delay * (1.0f + depth * std::sin(m_Phase + float(tap) * kPi / 2.0f));
                    const float back = std::min(std::max(offset, 1.0f), float(length - 2));
                    const float readAt = float(m_Write) + float(length) - back;
                    const size_t i0 = size_t(readAt) % length;
                    const float frac = readAt - std::floor(readAt);
                    sum += p[1 + tap] * (line[i0] + (line[(i0 + 1) % length] - line[i0]) * frac);
                }
                out[at] = sum;
            }
            m_Write = (m_Write + 1) % length;
            m_Phase = std::fmod(m_Phase + step, 2.0f * kPi);
        }
    }

private:
    std::vector<std::vector<float>> m_Lines;
    size_t m_Write = 0;
    float m_Phase = 0;
};

// Parallel feedback combs into series all-passes, per channel.
class SFXReverb : public BuiltinEffect
{
public:
    void Process(const float* in, float* out, int frames, int channels, int rate, const float* p) override
    {
        static const float kCombMs[4] = {29.7f, 37.1f, 41.1f, 43.7f};
        static const float kAllPassMs[2] = {5.0f, 1.7f};
        if (m_Channels.size() != size_t(channels) || m_Rate != rate)
        {
            m_Rate = rate;
            m_Channels.assign(size_t(channels), ChannelState());
            for (ChannelState& state : m_Channels)
            {
                for (int c = 0; c < 4; ++c)
                    state.combs[c].assign(size_t(kCombMs[c] * float(rate) / 1000.0f) + 1, 0.0f);
                for (int a = 0; a < 2; ++a)
                    state.allPasses[a].assign(size_t(kAllPassMs[a] * float(rate) / 1000.0f) + 1, 0.0f);
            }
        }
        const float dry = FromMillibels(std::min(p[0], 0.0f));
        const float wet = FromMillibels(std::min(p[1], 0.0f)) * FromMillibels(std::min(p[7], 2000.0f)) * 0.25f;
        const float decay = std::max(p[3], 0.1f);
        for (int ch = 0; ch < channels; ++ch)
        {
            ChannelState& state = m_Channels[size_t(ch)];
            for (int i = 0; i < frames; ++i)
            {
                const size_t at = size_t(i) * size_t(channels) + size_t(ch);
                const float x = in[at];
                float sum = 0;
                for (int c = 0; c < 4; ++c)
                {
                    std::vector<float>& line = state.combs[c];
                    size_t& pos = state.combPos[c];
                    const float feedback = std::pow(10.0f, -3.0f * float(line.size()) / (decay * float(rate)));
                    const float y = line[pos];
                    line[pos] = x + y * feedback;
                    pos = (pos + 1) % line.size();
                    sum += y;
                }
                for (int a = 0; a < 2; ++a)
                {
                    std::vector<float>& line = state.allPasses[a];
                    size_t& pos = state.allPassPos[a];
                    const float buffered = line[pos];
                    line[pos] = sum + buffered * 0.5f;
                    sum = buffered - sum * 0.5f;
                    pos = (pos + 1) % line.size();
                }
                out[at] = x * dry + sum * wet;
            }
        }
    }

private:
    struct ChannelState
    {
        std::vector<float> combs[4];
        std::vector<float> allPasses[2];
        size_t combPos[4] = {};
        size_t allPassPos[2] = {};
    };
    std::vector<ChannelState> m_Channels;
    int m_Rate = 0;
};
}

std::unique_ptr<BuiltinEffect> CreateBuiltinEffect(int type, char (&name)[32], int& parameterCount, float* defaults)
{
    auto named = [&name](const char* text) { std::strncpy(name, text, sizeof name - 1); };
    switch (type)
    {
    case kDSPTypeMixer:
        named("Mixer");
        parameterCount = 0;
        return std::make_unique<PassThrough>();
    case kDSPTypeLowPass:
    case kDSPTypeHighPass:
        named(type == kDSPTypeLowPass ? "Lowpass" : "Highpass");
        parameterCount = 2;
        defaults[0] = 5000.0f;
        defaults[1] = 1.0f;
        return std::make_unique<Biquad>(type == kDSPTypeHighPass);
    case kDSPTypeEcho:
        named("Echo");
        parameterCount = 5;
        defaults[0] = 500.0f;
        defaults[1] = 0.5f;
        defaults[2] = 0.0f;
        defaults[3] = 1.0f;
        defaults[4] = 1.0f;
        return std::make_unique<Echo>();
    case kDSPTypeDistortion:
        named("Distortion");
        parameterCount = 1;
        defaults[0] = 0.5f;
        return std::make_unique<Distortion>();
    case kDSPTypeChorus:
    {
        named("Chorus");
        parameterCount = 7;
        const float values[] = {0.5f, 0.5f, 0.5f, 0.5f, 40.0f, 0.8f, 0.03f};
        std::copy(values, values + 7, defaults);
        return std::make_unique<Chorus>();
    }
    case kDSPTypeSFXReverb:
    {
        named("SFX Reverb");
        parameterCount = 14;
        const float values[] = {0, -10000, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000, 0, 250};
        std::copy(values, values + 14, defaults);
        return std::make_unique<SFXReverb>();
    }
    default:
        return nullptr;
    }
}
}
