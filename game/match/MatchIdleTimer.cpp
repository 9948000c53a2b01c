#include "game/match/MatchIdleTimer.h"

namespace game
{
namespace
{
float s_Interval = 0.0f;
}

float MatchIdleTimer::get_Interval() { return s_Interval; }
void MatchIdleTimer::set_Interval(float seconds) { s_Interval = seconds; }

void MatchIdleTimer::Init()
{
    Counter = 0;
    Timer.SetCode(true);
}

void MatchIdleTimer::Arm()
{
    if (s_Interval > 0.0f)
        Timer.SetCode(true);
}

void MatchIdleTimer::Step(float deltaTime)
{
    if (!Timer.get_Code())
        return;
    Timer.set_Value(Timer.get_Value() + deltaTime);
    // Without an interval the timer only measures; nothing counts.
    if (s_Interval > 0.0f && Timer.get_Value() >= s_Interval)
    {
        ++Counter;
        Timer.SetCode(true);
    }
}
} // namespace game
