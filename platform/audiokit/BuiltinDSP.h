#pragma once
// The kit's built-in effect units, made by System::createDSPByType.
#include <memory>

namespace audiokit
{
enum DSPType : int
{
    kDSPTypeMixer = 1,  // passes its input through
    kDSPTypeLowPass = 3,
    kDSPTypeHighPass = 5,
    kDSPTypeEcho = 6,
    kDSPTypeDistortion = 8,
    kDSPTypeChorus = 12,
    kDSPTypeSFXReverb = 17,
};

class BuiltinEffect
{
public:
    virtual ~BuiltinEffect() = default;
    // `in` and `out` hold `frames` x `channels` interleaved samples.
    virtual void Process(const float* in, float* out, int frames, int channels, int rate, const float* parameters) = 0;
};

// Null for a type the kit does not have. Fills the name, the parameter
// count and the defaults.
std::unique_ptr<BuiltinEffect> CreateBuiltinEffect(int type, char (&name)[32], int& parameterCount, float* defaults);
const int kMaxBuiltinParameters = 16;
}
