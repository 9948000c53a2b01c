#pragma once
// What the player asks of the audio module when it is registered
// (ModuleInterfaces::GetAudio).
class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetPaused(bool paused) = 0;
    virtual void StopVideoTextures() = 0;
};
