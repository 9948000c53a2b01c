#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/audiokit/AudioKit.h"

// Opens the bytes as an in-memory sound and, when that works, mixes a block
// of it, so decoding and playback both see hostile data.
inline int FuzzOpenSound(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    audiokit::System* system = nullptr;
    audiokit::System::Create(&system);
    system->setOutput(audiokit::kOutputNoSoundManual);
    system->setDSPBufferSize(256, 2);
    system->init(4, 0, nullptr);
    audiokit::CreateSoundExInfo info;
    info.cbsize = sizeof info;
    info.length = size;
    audiokit::Sound* sound = nullptr;
    if (system->createSound(reinterpret_cast<const char*>(data), audiokit::kModeOpenMemory | audiokit::kModeLoopNormal, &info, &sound) ==
        audiokit::kOK)
    {
        audiokit::Channel* channel = nullptr;
        system->playSound(audiokit::kChannelFree, sound, false, &channel);
        float out[512];
        system->mix(out, 256);
    }
    system->release();
    return 0;
}
