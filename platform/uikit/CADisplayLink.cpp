#include "platform/uikit/CADisplayLink.h"

#include "platform/foundation/NSRunLoop.h"

int UIScreenMaximumFramesPerSecond()
{
    return 60;
}

CADisplayLink::CADisplayLink(std::function<void()> target) : m_Target(std::move(target))
{
}

CADisplayLink::~CADisplayLink()
{
    Invalidate();
}

double CADisplayLink::FrameInterval() const
{
    const int maximum = UIScreenMaximumFramesPerSecond();
    const int rate = m_PreferredFramesPerSecond <= 0 || m_PreferredFramesPerSecond > maximum ? maximum : m_PreferredFramesPerSecond;
    return 1.0 / rate;
}

void CADisplayLink::SetPreferredFramesPerSecond(int framesPerSecond)
{
    m_PreferredFramesPerSecond = framesPerSecond;
    if (m_Timer)
        m_Timer->SetInterval(FrameInterval());
}

void CADisplayLink::SetPaused(bool paused)
{
    m_Paused = paused;
    if (m_Timer)
        m_Timer->SetPaused(paused);
}

void CADisplayLink::AddToMainRunLoop()
{
    if (m_Timer)
        return;
    m_Timer = NSRunLoop::Main().ScheduleTimer(FrameInterval(), true, [this] { m_Target(); });
    m_Timer->SetPaused(m_Paused);
}

void CADisplayLink::Invalidate()
{
    if (m_Timer)
        m_Timer->Invalidate();
    m_Timer.reset();
}

bool CADisplayLink::IsValid() const
{
    return m_Timer && m_Timer->IsValid();
}
