#pragma once
// An action after whole seconds of wall-clock time, once or repeating. The
// owner calls Tick regularly; the action runs inside that call.
#include <cstdint>
#include <functional>

#include "game/core/base/ExpireTimer.h"

namespace game
{
class TimedCallback
{
public:
    using Action = std::function<void()>;

    TimedCallback() = default;
    // Armed; 0 seconds stays active but never fires.
    TimedCallback(int32_t seconds, Action action, bool repeat);

    // Keeps the repeat flag.
    void Start(int32_t seconds, Action action);
    void Stop();
    // Runs the action once expired, then re-arms from now (repeat) or stops.
    void Tick();

    void SetRepeat(bool repeat) { m_Repeat = repeat; }
    bool IsRepeat() const { return m_Repeat; }
    bool IsActive() const { return m_Active; }
    int32_t GetSeconds() const { return m_Seconds; }
    // False below 1 second whatever the timer says.
    bool IsExpired() const { return m_Seconds >= 1 && m_Timer.IsExpired(); }
    const ExpireTimer& GetTimer() const { return m_Timer; }

private:
    int32_t m_Seconds = 0;
    bool m_Active = false;
    bool m_Repeat = false;
    ExpireTimer m_Timer;
    Action m_Action;
};
} // namespace game
