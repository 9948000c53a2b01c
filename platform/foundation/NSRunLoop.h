#pragma once

// The main thread's run loop: timers, the main dispatch queue, delayed
// performs and running until a date or until stopped. Timers belong to the
// main thread; DispatchAsyncMain may be called from any thread, and
// WakeUpFromSignal from a signal handler.

#include <cstdint>
#include <functional>
#include <memory>

class NSTimer
{
public:
    // Seconds between firings; 0 or less fires at every turn of the loop.
    double Interval() const { return m_Interval; }
    void SetInterval(double seconds);
    // A paused timer keeps its place and fires one interval after resuming.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused; }
    void Invalidate() { m_Valid = false; }
    bool IsValid() const { return m_Valid; }

private:
    friend class NSRunLoop;
    double m_Interval = 0;
    bool m_Repeats = false;
    bool m_Paused = false;
    bool m_Valid = true;
    double m_FireDate = 0; // seconds on the loop's clock
    std::function<void()> m_Action;
};

class NSRunLoop
{
public:
    static NSRunLoop& Main();

    // Seconds on a monotonic clock.
    static double Now();

    std::shared_ptr<NSTimer> ScheduleTimer(double interval, bool repeats, std::function<void()> action);
    // One-shot timer: runs after this turn of the loop even with a zero delay.
    void PerformAfterDelay(double delay, std::function<void()> action);
    // Any thread: runs on the main thread at the loop's next turn, in order.
    void DispatchAsyncMain(std::function<void()> action);

    // Runs due work, waiting at most until `date` (Now() clock) for some.
    void RunOnce(double date);
    // Turns the loop until `date` has passed.
    void RunUntilDate(double date);
    // Turns the loop until Stop().
    void Run();
    void Stop();

    // Called at each turn before waiting (the application checks signals).
    void SetTurnHook(void (*hook)());
    // Async-signal-safe: makes a waiting loop turn.
    void WakeUpFromSignal();

    // Drops every timer and queued block (tests).
    void Reset();
    size_t TimerCount() const;

private:
    NSRunLoop();
    struct State;
    std::unique_ptr<State> m_State;
};
