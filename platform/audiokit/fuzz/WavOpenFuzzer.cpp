#include "platform/audiokit/fuzz/OpenSoundFuzz.h"

// Seeded with WAV files.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzOpenSound(data, size);
}
