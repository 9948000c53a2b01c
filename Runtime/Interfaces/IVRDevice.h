#pragma once
// What the player asks of an XR device when one is registered
// (ModuleInterfaces::GetVRDevice); none is on this platform, so the slot
// stays empty.
class IVRDevice
{
public:
    virtual ~IVRDevice() = default;
    // May the pause state go from `current` to `next`?
    virtual bool CanChangePause(int current, int next) = 0;
    virtual void OnPauseChanged(bool paused) = 0;
    // The device presents frames itself.
    virtual bool PresentsFrame() = 0;
    // The device shows its own splash, which loads the first scene.
    virtual bool WantsSplash() = 0;
    virtual void StartSplash() = 0;
};
