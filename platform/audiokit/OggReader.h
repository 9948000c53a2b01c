#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/audiokit/WavReader.h"

namespace audiokit
{
// True when the bytes start like an Ogg stream.
bool LooksLikeOgg(const uint8_t* data, size_t size);

// A whole Ogg Vorbis stream decoded (libvorbisfile) to interleaved floats.
// Streams the library refuses, that decode nothing, or whose PCM would pass
// kMaxDecodedSamples answer kErrFormat and leave `out` empty.
Result ReadOggVorbis(const uint8_t* data, size_t size, WavData& out);

const uint64_t kMaxDecodedSamples = uint64_t(1) << 28;  // 1 GiB of floats
}
