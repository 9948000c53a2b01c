#include "platform/foundation/NSRunLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

struct NSRunLoop::State
{
    std::vector<std::shared_ptr<NSTimer>> timers;
    std::mutex queueMutex;
    std::deque<std::function<void()>> queue;
    int wakeRead = -1;
    int wakeWrite = -1;
    bool stopped = false;
    void (*turnHook)() = nullptr;
};

void NSTimer::SetInterval(double seconds)
{
    m_Interval = seconds;
    m_FireDate = NSRunLoop::Now() + std::max(0.0, seconds);
}

void NSTimer::SetPaused(bool paused)
{
    if (m_Paused && !paused)
        m_FireDate = NSRunLoop::Now() + std::max(0.0, m_Interval);
    m_Paused = paused;
}

NSRunLoop::NSRunLoop() : m_State(new State)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        m_State->wakeRead = fds[0];
        m_State->wakeWrite = fds[1];
    }
}

NSRunLoop& NSRunLoop::Main()
{
    // Never destroyed: signal handlers and late blocks may still reach it.
    static NSRunLoop* loop = new NSRunLoop();
    return *loop;
}

double NSRunLoop::Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::shared_ptr<NSTimer> NSRunLoop::ScheduleTimer(double interval, bool repeats, std::function<void()> action)
{
    auto timer = std::make_shared<NSTimer>();
    timer->m_Interval = interval;
    timer->m_Repeats = repeats;
    timer->m_Action = std::move(action);
    timer->m_FireDate = Now() + std::max(0.0, interval);
    m_State->timers.push_back(timer);
    return timer;
}

void NSRunLoop::PerformAfterDelay(double delay, std::function<void()> action)
{
    ScheduleTimer(delay, false, std::move(action));
}

void NSRunLoop::DispatchAsyncMain(std::function<void()> action)
{
    {
        std::lock_guard<std::mutex> lock(m_State->queueMutex);
        m_State->queue.push_back(std::move(action));
    }
    WakeUpFromSignal();
}

void NSRunLoop::WakeUpFromSignal()
{
    if (m_State->wakeWrite >= 0)
    {
        const char byte = 1;
        ssize_t written = write(m_State->wakeWrite, &byte, 1);
        (void)written; // a full pipe already wakes the loop
    }
}

void NSRunLoop::SetTurnHook(void (*hook)())
{
    m_State->turnHook = hook;
}

void NSRunLoop::RunOnce(double date)
{
    State& state = *m_State;
    if (state.turnHook != nullptr)
        state.turnHook();

    // The main queue: blocks queued while these run wait for the next turn.
    std::deque<std::function<void()>> blocks;
    {
        std::lock_guard<std::mutex> lock(state.queueMutex);
        blocks.swap(state.queue);
    }
    for (auto& block : blocks)
        block();

    // Due timers, on a snapshot: a timer's action may schedule or invalidate others.
    const double now = Now();
    std::vector<std::shared_ptr<NSTimer>> due;
    for (auto& timer : state.timers)
        if (timer->m_Valid && !timer->m_Paused && timer->m_FireDate <= now)
            due.push_back(timer);
    for (auto& timer : due)
    {
        if (!timer->m_Valid || timer->m_Paused)
            continue;
        if (timer->m_Repeats)
        {
            // Missed firings are dropped, not queued.
            const double interval = std::max(0.0, timer->m_Interval);
            timer->m_FireDate = interval > 0 ? std::max(timer->m_FireDate + interval, now) : now;
        }
        else
            timer->m_Valid = false;
        std::function<void()> action = timer->m_Action;
        action();
    }
    state.timers.erase(std::remove_if(state.timers.begin(), state.timers.end(),
                                      [](const std::shared_ptr<NSTimer>& t) { return !t->m_Valid; }),
                       state.timers.end());

    if (!blocks.empty() || !due.empty())
        return; // work was done: let the caller decide whether to go on

    double wake = date;
    for (auto& timer : state.timers)
        if (!timer->m_Paused)
            wake = std::min(wake, timer->m_FireDate);
    {
        std::lock_guard<std::mutex> lock(state.queueMutex);
        if (!state.queue.empty())
            return;
    }
    const double wait = wake - Now();
    if (wait <= 0 || state.stopped)
        return;
    pollfd fd{state.wakeRead, POLLIN, 0};
    const int milliseconds = int(std::min(std::ceil(wait * 1000.0), 1e6));
    if (poll(&fd, state.wakeRead >= 0 ? 1 : 0, milliseconds) > 0)
    {
        char drain[64];
        while (read(state.wakeRead, drain, sizeof(drain)) > 0)
        {
        }
    }
}

void NSRunLoop::RunUntilDate(double date)
{
    while (!m_State->stopped && Now() < date)
        RunOnce(date);
}

void NSRunLoop::Run()
{
    m_State->stopped = false;
    while (!m_State->stopped)
        RunOnce(Now() + 3600.0);
}

void NSRunLoop::Stop()
{
    m_State->stopped = true;
    WakeUpFromSignal();
}

void NSRunLoop::Reset()
{
    m_State->timers.clear();
    std::lock_guard<std::mutex> lock(m_State->queueMutex);
    m_State->queue.clear();
    m_State->stopped = false;
}

size_t NSRunLoop::TimerCount() const
{
    size_t count = 0;
    for (auto& timer : m_State->timers)
        count += timer->m_Valid ? 1 : 0;
    return count;
}
