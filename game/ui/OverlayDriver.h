#pragma once
// The in-match overlay driver as the match state creates and steps it,
// until the overlays land: each call is counted.
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchState;

class OverlayDriver : public sys::Object
{
public:
    explicit OverlayDriver(MatchState* match) : Match(match) {}
    void Init(bool light)
    {
        Light = light;
        Initialised = true;
    }
    void Step() { ++Steps; }
    void Reset() { ++Resets; }
    void Release() { Released = true; }

    MatchState* Match; // borrowed: the match owns its driver
    bool Light = false;
    bool Initialised = false;
    int32_t Steps = 0;
    int32_t Resets = 0;
    bool Released = false;
};
} // namespace game
