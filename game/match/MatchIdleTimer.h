#pragma once
// The match's idle watcher: times how long a play has waited without a new
// event. Each full idle interval that passes adds one to the counter, which
// every raised event sets back to 0; whoever advances an idle play reads it.
// An interval of 0 or less leaves the timer stopped (no idle advance).
#include <cstdint>

#include "game/data/PlayEvent.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchIdleTimer : public sys::Object
{
public:
    // Starts the timer.
    void Init();
    // Reads the interval again and restarts the timer when it is above 0.
    void Arm();
    // Frame step: the timer grows by the frame time while it runs.
    void Step(float deltaTime);

    // Seconds; a game setting, 0 (off) until set.
    static float get_Interval();
    static void set_Interval(float seconds);

    int32_t Counter = 0;
    PlayEvent Timer;
};
} // namespace game
