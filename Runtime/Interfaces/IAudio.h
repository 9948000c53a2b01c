#pragma once
// What the player asks of the audio module when it is registered
// (ModuleInterfaces::GetAudio).
#include <cstdint>

class AudioCustomFilter;
class MonoBehaviour;
namespace audiokit
{
class DSP;
}

class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetPaused(bool paused) = 0;
    virtual void StopVideoTextures() = 0;

    // Script audio filters: the custom filter that hands a script
    // component's OnAudioFilterRead the blocks of its DSP. A module without
    // them makes none.
    virtual AudioCustomFilter* CreateCustomFilter(MonoBehaviour&) { return nullptr; }
    virtual void DestroyCustomFilter(AudioCustomFilter*) {}
    virtual audiokit::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter*) { return nullptr; }
    virtual audiokit::DSP* GetCustomFilterDSP(AudioCustomFilter*) { return nullptr; }
    virtual int32_t SetDSPBypass(audiokit::DSP*, bool) { return 0; }
};
