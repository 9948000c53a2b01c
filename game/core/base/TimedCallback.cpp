#include "game/core/base/TimedCallback.h"

#include <utility>

namespace game
{
TimedCallback::TimedCallback(int32_t seconds, Action action, bool repeat)
    : m_Seconds(seconds), m_Active(true), m_Repeat(repeat), m_Action(std::move(action))
{
    m_Timer.SetSeconds(seconds);
}

void TimedCallback::Start(int32_t seconds, Action action)
{
    m_Seconds = seconds;
    m_Action = std::move(action);
    m_Active = true;
    m_Timer.SetSeconds(seconds);
}

void TimedCallback::Stop()
{
    m_Seconds = 0;
    m_Active = false;
    m_Action = nullptr;
    m_Timer.SetSeconds(0);
}

void TimedCallback::Tick()
{
    if (!m_Active || m_Seconds <= 0 || !m_Timer.IsExpired())
        return;
    if (m_Action)
    {
        // A copy: the action may Stop this callback, which drops m_Action.
        Action action = m_Action;
        action();
    }
    if (m_Repeat)
        m_Timer.SetSeconds(m_Seconds);
    else
        Stop();
}
} // namespace game
