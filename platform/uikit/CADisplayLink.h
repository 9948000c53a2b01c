#pragma once

// A timer tied to the screen refresh: it calls its target once per frame at
// the preferred rate (0: the main screen's maximum), on the main run loop,
// and can be paused. Here it is a run-loop timer.

#include <functional>
#include <memory>

class NSTimer;

class CADisplayLink
{
public:
    explicit CADisplayLink(std::function<void()> target);
    ~CADisplayLink();

    void SetPreferredFramesPerSecond(int framesPerSecond);
    int PreferredFramesPerSecond() const { return m_PreferredFramesPerSecond; }
    // The interval the link actually fires at.
    double FrameInterval() const;
    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused; }
    void AddToMainRunLoop();
    void Invalidate();
    bool IsValid() const;

private:
    std::function<void()> m_Target;
    std::shared_ptr<NSTimer> m_Timer;
    int m_PreferredFramesPerSecond = 0;
    bool m_Paused = false;
};

// The main screen's refresh rate.
int UIScreenMaximumFramesPerSecond();
