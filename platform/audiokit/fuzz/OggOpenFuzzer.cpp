#include "platform/audiokit/fuzz/OpenSoundFuzz.h"

// Seeded with Ogg Vorbis streams: the Vorbis open and decode paths.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzOpenSound(data, size);
}
