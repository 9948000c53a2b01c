#pragma once
// A custom wait on real time, for coroutines that must not follow the time
// scale or a pause.
#include "scripting-api/Core/AsyncOperation.h"

namespace BrumeEngine
{
// Polled each frame: waits while the real time since start-up (unaffected
// by the time scale or a pause) is before the wake-up time. 0 or a negative
// time stops waiting at the first poll.
class WaitForRealtimeSeconds : public CustomWaitInstruction
{
    BRUME_SCRIPT_CLASS(WaitForRealtimeSeconds, CustomWaitInstruction)
public:
    explicit WaitForRealtimeSeconds(float seconds);
    WaitForRealtimeSeconds() = default;
    bool get_keepWaiting();
    bool get_stillWaiting() override { return get_keepWaiting(); }

    float m_WaitUntilTime = 0.0f;
};
} // namespace BrumeEngine
