#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audiokit/AudioKitResult.h"

namespace audiokit
{
// A whole RIFF/WAVE file decoded to interleaved floats in [-1, 1].
struct WavData
{
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    uint64_t frames = 0;
    std::vector<float> samples;
};

// Accepts 8/16/24/32-bit PCM and 32-bit float (plain or extensible format
// tags); anything else, or any chunk that runs past the bytes given, is
// kErrFormat and leaves `out` empty.
Result ReadWav(const uint8_t* data, size_t size, WavData& out);
}
