#include "Modules/Audio/Public/mixer/AudioMixerUnits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

// ---------------------------------------------------------------- numeric helpers
float FastExp2(float y)
{
    // Exponents from stored values can be anything: beyond a float's range
    // the result saturates (0 or infinity) and NaN stays NaN, so the
    // integer part always fits an int.
    if (std::isnan(y))
        return y;
    y = std::clamp(y, -127.0f, 129.0f);
    const float n = std::floor(y);
    const float f = y - n;
    return std::ldexp(1.0f + 0.6822701f * f + 0.31772992f * f * f, int(n));
}

namespace
{
float FastLog2(float x)
{
    int exponent = 0;
    const float mantissa = std::frexp(x, &exponent);  // [0.5, 1)
    const float m = mantissa * 2.0f - 1.0f;             // [0, 1)
    return float(exponent - 1) + 1.4379071f * m - 0.6322882f * m * m + 0.19438113f * m * m * m;
}
} // namespace

float FastPowComplement(float a, float b)
{
    if (b <= 0.0f)
        return 1.0f;
    const float x = 1.0f - a;
    return 1.0f - FastExp2(FastLog2(x) / b);
}

float DecibelsToGain(float dB)
{
    return dB <= -80.0f ? 0.0f : FastExp2(3.322996f * 0.05f * dB);
}

float DecibelsToPowerRatio(float dB)
{
    return FastExp2(3.322996f * 0.1f * dB);
}

void InitFaderState(FaderState& state, float r)
{
    state.meanSquareCoefficient = FastPowComplement(0.99f, 0.3f * r);
    state.peakRelease = 1.0f - FastPowComplement(0.9f, 1.7f * r);
    state.holdRelease = FastExp2(3.322996f * (-0.5f / r));
    state.holdSamples = int32_t(2.0f * r);
}

namespace
{
// ---------------------------------------------------------------- duck volume
const AudioEffectParameterDefinition kDuckParameters[] = {
    {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f, 1.0f, 1.0f, 0},
    {"Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f, 0},
    {"Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f, 0},
    {"Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f, 0},
    {"Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f, 0},
    {"Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f, 0},
    {"Sidechain Mix", "%",
     "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f, 1.0f,
     1.0f, 100.0f, 1.0f, 0},
};

int DuckCreate(AudioEffectInstanceState* state)
{
    void* memory = BRUME_MALLOC_ALIGNED(kMemAudio, sizeof(DuckVolumeState), alignof(DuckVolumeState));
    std::memset(memory, 0, sizeof(DuckVolumeState));
    state->effectData = memory;
    return 0;
}

int DuckRelease(AudioEffectInstanceState* state)
{
    if (state->effectData != nullptr)
        BRUME_FREE(kMemAudio, state->effectData);
    state->effectData = nullptr;
    return 0;
}

int DuckSetFloat(AudioEffectInstanceState* state, int index, float value)
{
    DuckVolumeState* duck = static_cast<DuckVolumeState*>(state->effectData);
    if (duck == nullptr || index < 0 || index > 6)
        return 0;
    duck->parameters[index] = value;
    return 0;
}

int DuckGetFloatBuffer(AudioEffectInstanceState* state, const char*, float* buffer, int count)
{
    const DuckVolumeState* duck = static_cast<const DuckVolumeState*>(state->effectData);
    if (duck == nullptr || buffer == nullptr || count < 2)
        return 0;
    buffer[0] = 10.0f * std::log10(duck->level);
    buffer[1] = 20.0f * std::log10(duck->gain);
    return 0;
}

float DetectorCoefficient(float seconds, float rate, int channels)
{
    const float samples = seconds * rate * float(channels);
    return samples > 0.0f ? 1.0f - std::pow(0.00999999046f, 1.0f / samples) : 1.0f;
}

int DuckProcess(AudioEffectInstanceState* state, float* in, float* out, unsigned n, int c, int)
{
    DuckVolumeState* duck = static_cast<DuckVolumeState*>(state->effectData);
    if (duck == nullptr)
        return 0;
    const float rate = float(state->sampleRate);
    const float* side = state->sideChainBuffer;
    const float* p = duck->parameters;
    const float knee = p[5];
    const float attack = DetectorCoefficient(p[2], rate, c);
    const float release = DetectorCoefficient(p[3], rate, c);
    const float makeUp = std::pow(10.0f, 0.05f * p[4]);
    const float threshold = std::pow(10.0f, -0.1f * p[0]);
    const float kneeLow = std::pow(10.0f, -0.1f * knee);
    const float kneeHigh = 1.0f / kneeLow;
    const float slope = (1.0f / p[1] - 1.0f) * 0.5f;
    const float kneeFactor = slope * 0.025f / (knee > 0.0f ? knee : 1.0f);
    const float mix = p[6];
    for (unsigned i = 0; i < n; ++i)
    {
        float* frameIn = in + size_t(i) * size_t(c);
        float peak = 1e-11f;
        for (int j = 0; j < c; ++j)
        {
            const float s = side != nullptr ? side[size_t(i) * size_t(c) + size_t(j)] : 0.0f;
            const float v = frameIn[j] + (s - frameIn[j]) * mix;
            peak = std::max(peak, v * v);
        }
        duck->level += (peak - duck->level) * (peak > duck->level ? attack : release) + 1e-16f;
        if (--duck->framesLeft > 0)
            duck->gain += duck->gainStep;
        else
        {
            const float x = duck->level * threshold;
            float target;
            if (x < kneeLow)
                target = makeUp;
            else if (x < kneeHigh)
            {
                const float y = 10.0f * std::log10(x) + knee;
                target = makeUp * std::pow(10.0f, kneeFactor * y * y);
            }
            else
                target = makeUp * std::pow(x, slope);
            duck->gainStep = (target - duck->gain) * 0.125f;
            duck->framesLeft = 8;
            duck->gain += duck->gainStep;
        }
        for (int j = 0; j < c; ++j)
            out[size_t(i) * size_t(c) + size_t(j)] = frameIn[j] * duck->gain;
    }
    return 0;
}

// ---------------------------------------------------------------- side-chain points
int ReceiveProcess(AudioEffectInstanceState* state, float* in, float* out, unsigned n, int c, int)
{
    const size_t count = size_t(n) * size_t(c);
    const float* side = state->sideChainBuffer;
    for (size_t s = 0; s < count; ++s)
        out[s] = in[s] + (side != nullptr ? side[s] : 0.0f);
    return 0;
}

int SendProcess(AudioEffectInstanceState* state, float* in, float* out, unsigned n, int c, int)
{
    const size_t count = size_t(n) * size_t(c);
    std::copy(in, in + count, out);
    EffectMemory* effect = static_cast<EffectMemory*>(state->effectData);
    if (effect == nullptr || count == 0)
        return 0;
    const float start = effect->previousSendLevel;
    const float end = effect->wetLevel.load(std::memory_order_relaxed);
    const float step = (end - start) / float(count);
    float level = start;
    if (float* target = effect->sideChainBuffer)
        for (size_t s = 0; s < count; ++s)
        {
            target[s] += level * in[s];
            level += step;
        }
    else
        level += step * float(count);
    effect->previousSendLevel = level;
    return 0;
}

// ---------------------------------------------------------------- faders
void Meter(FaderState& state, const float* out, unsigned n, int c)
{
    const int channels = std::min(c, 8);
    for (unsigned i = 0; i < n; ++i)
    {
        float maxPeak = 0, maxPeakHold = 0, maxMeanSquare = 0, maxMeanSquareHold = 0;
        for (int j = 0; j < channels; ++j)
        {
            const float x = out[size_t(i) * size_t(c) + size_t(j)];
            const float a = std::fabs(x);
            state.meanSquare[j] += (x * x - state.meanSquare[j]) * state.meanSquareCoefficient + 1e-16f;
            state.peak[j] = a >= state.peak[j] ? a : state.peak[j] * state.peakRelease + 1e-16f;
            auto hold = [&state](float value, float& held, int32_t& count) {
                if (value >= held)
                {
                    held = value;
                    count = state.holdSamples;
                }
                else if (count > 0)
                    --count;
                else
                    held = held * state.holdRelease + 1e-16f;
            };
            hold(state.peak[j], state.peakHold[j], state.peakHoldCount[j]);
            hold(state.meanSquare[j], state.meanSquareHold[j], state.meanSquareHoldCount[j]);
            maxPeak = std::max(maxPeak, state.peak[j]);
            maxPeakHold = std::max(maxPeakHold, state.peakHold[j]);
            maxMeanSquare = std::max(maxMeanSquare, state.meanSquare[j]);
            maxMeanSquareHold = std::max(maxMeanSquareHold, state.meanSquareHold[j]);
        }
        state.maxPeak = maxPeak;
        state.maxPeakHold = maxPeakHold;
        state.maxMeanSquare = maxMeanSquare;
        state.maxMeanSquareHold = maxMeanSquareHold;
    }
}

int FaderProcess(AudioEffectInstanceState* instance, float* in, float* out, unsigned n, int, int c)
{
    FaderState* state = static_cast<FaderState*>(instance->effectData);
    const size_t count = size_t(n) * size_t(c);
    if (state == nullptr)
    {
        std::copy(in, in + count, out);
        return 0;
    }
    const uint32_t bits = state->bits.load(std::memory_order_relaxed);
    const float target = state->targetGain.load(std::memory_order_relaxed);
    if ((bits & kFaderApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f && n > 0)
    {
        const float step = (target - state->currentGain) / float(n);
        float gain = state->currentGain;
        for (unsigned i = 0; i < n; ++i)
        {
            for (int j = 0; j < c; ++j)
                out[size_t(i) * size_t(c) + size_t(j)] = in[size_t(i) * size_t(c) + size_t(j)] * gain;
            gain += step;
        }
        state->currentGain = gain;
    }
    else if (out != in)
        std::copy(in, in + count, out);
    if ((bits & kFaderMeters) != 0)
        Meter(*state, out, n, c);
    if ((bits & kFaderSuspendDetection) != 0)
    {
        float level = state->suspendLevel.load(std::memory_order_relaxed);
        for (unsigned i = 0; i < n; ++i)
        {
            float p = 0.0f;
            for (int j = 0; j < c; ++j)
                p = std::max(p, std::fabs(out[size_t(i) * size_t(c) + size_t(j)]));
            level += (p * p - level) * state->meanSquareCoefficient + 1e-16f;
        }
        state->suspendLevel.store(level, std::memory_order_relaxed);
        const int32_t holdOff = state->suspendHoldOff.load(std::memory_order_relaxed);
        if (holdOff > 0)
            state->suspendHoldOff.store(std::max<int32_t>(holdOff - int32_t(n), 0), std::memory_order_relaxed);
    }
    return 0;
}

// ---------------------------------------------------------------- capture
int CaptureProcess(AudioEffectInstanceState* state, float* in, float* out, unsigned n, int c, int)
{
    AudioMixerOutputSink* sink = static_cast<AudioMixerOutputSink*>(state->effectData);
    const size_t count = size_t(n) * size_t(c);
    if (sink != nullptr && sink->buffer != nullptr && sink->filled < sink->capacity)
    {
        const size_t taken = std::min<size_t>(count, sink->capacity - sink->filled);
        std::copy(in, in + taken, sink->buffer + sink->filled);
        sink->filled += uint32_t(taken);
    }
    if (sink != nullptr && sink->muteOutput)
        std::fill(out, out + count, 0.0f);
    else
        std::copy(in, in + count, out);
    return 0;
}

void Fill(AudioEffectDefinition& definition, const char* name, uint64_t flags, AudioEffectProcessCallback process)
{
    std::memset(&definition, 0, sizeof definition);
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.paramStructSize = sizeof(AudioEffectParameterDefinition);
    std::strncpy(definition.name, name, sizeof definition.name - 1);
    definition.flags = flags;
    definition.process = process;
}
} // namespace

void FillDuckVolumeDefinition(AudioEffectDefinition& definition)
{
    Fill(definition, "Duck Volume", kAudioEffectSideChainTarget, &DuckProcess);
    definition.numParameters = 7;
    definition.parameterDefinitions = const_cast<AudioEffectParameterDefinition*>(kDuckParameters);
    definition.create = &DuckCreate;
    definition.release = &DuckRelease;
    definition.setFloatParameter = &DuckSetFloat;
    definition.getFloatBuffer = &DuckGetFloatBuffer;
}

void FillReceiveDefinition(AudioEffectDefinition& definition)
{
    Fill(definition, "Receive", kAudioEffectSideChainTarget, &ReceiveProcess);
}

void FillSendDefinition(AudioEffectDefinition& definition)
{
    Fill(definition, "Send", 0, &SendProcess);
}

void FillEmbeddedFaderDefinition(AudioEffectDefinition& definition)
{
    Fill(definition, "EmbeddedFader", 0, &FaderProcess);
}

void FillVUFaderDefinition(AudioEffectDefinition& definition)
{
    Fill(definition, "VUFader", 0, &FaderProcess);
}

void FillMixerSinkDefinition(AudioEffectDefinition& definition)
{
    Fill(definition, "Mixer", 0, &CaptureProcess);
}
