#pragma once
// The mixer's own units: the ducking compressor, the side-chain send and
// receive points, the group faders (with meters and the silence detector
// of suspension) and the capture unit of output sinks. They run on the
// kit's mixer thread; the fields the main thread writes while they run are
// relaxed atomics.
#include <atomic>
#include <cstdint>

#include "Modules/Audio/Public/AudioEffectDefinition.h"

namespace audiokit
{
class DSP;
class DSPConnection;
}

enum FaderStateBits : uint32_t
{
    kFaderApplyGain = 1,
    kFaderMeters = 2,
    kFaderSuspendDetection = 4,
};

struct FaderState
{
    std::atomic<float> targetGain{0.0f};  // written by the mixer update
    float currentGain = 0.0f;
    float meanSquareCoefficient = 0.0f;
    float peakRelease = 0.0f;
    float holdRelease = 0.0f;
    std::atomic<float> suspendLevel{0.0f};  // read by the suspend check
    int32_t holdSamples = 0;
    std::atomic<uint32_t> bits{0};
    std::atomic<int32_t> suspendHoldOff{0};
    float peak[8] = {};
    float peakHold[8] = {};
    float meanSquare[8] = {};
    float meanSquareHold[8] = {};
    int32_t peakHoldCount[8] = {};
    int32_t meanSquareHoldCount[8] = {};
    float maxPeak = 0.0f;
    float maxPeakHold = 0.0f;
    float maxMeanSquare = 0.0f;
    float maxMeanSquareHold = 0.0f;
};

// The runtime's record of one effect of the mixer.
struct EffectMemory
{
    audiokit::DSP* dsp = nullptr;
    audiokit::DSPConnection* wetConnection = nullptr;
    audiokit::DSPConnection* dryConnection = nullptr;
    std::atomic<float> wetLevel{0.0f};  // a send's send level
    float previousSendLevel = 0.0f;
    float* sideChainBuffer = nullptr;
};

// What a capture unit appends to; nothing in the player adds sinks.
struct AudioMixerOutputSink
{
    class AudioMixerGroup* group = nullptr;
    float* buffer = nullptr;
    uint32_t capacity = 0;
    uint32_t filled = 0;
    audiokit::DSP* dsp = nullptr;
    bool muteOutput = false;
};

struct DuckVolumeState
{
    float level;
    float gain;
    float gainStep;
    // Threshold dB, ratio, attack s, release s, make-up dB, knee dB,
    // side-chain mix 0-1.
    float parameters[7];
    int32_t framesLeft;
};

// The definitions the mixer fills in when it makes its units.
void FillDuckVolumeDefinition(AudioEffectDefinition& definition);
void FillReceiveDefinition(AudioEffectDefinition& definition);
void FillSendDefinition(AudioEffectDefinition& definition);
void FillEmbeddedFaderDefinition(AudioEffectDefinition& definition);
void FillVUFaderDefinition(AudioEffectDefinition& definition);
void FillMixerSinkDefinition(AudioEffectDefinition& definition);

// Meter and smoothing coefficients for a sample rate; gains and bits stay.
void InitFaderState(FaderState& state, float sampleRate);

// The fast approximations the mixer computes its gains with.
float FastExp2(float y);
float FastPowComplement(float a, float b);
// -80 dB or less is silence.
float DecibelsToGain(float dB);
float DecibelsToPowerRatio(float dB);
