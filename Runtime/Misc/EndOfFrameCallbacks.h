#pragma once
// Work that must wait until the frame is over (freeing device caches a frame
// in flight may still use). Any thread queues; the main thread runs the
// queue once per frame from the player loop.
#include <atomic>
#include <cstdint>

class AtomicQueue;

class EndOfFrameCallback
{
public:
    // A callback that owns itself deletes itself here.
    virtual void Invoke() = 0;
    virtual ~EndOfFrameCallback() = default;
};

// Two queues: the next run drains m_Current's and then switches to the
// other, which holds what was added "after next run".
class EndOfFrameCallbacks
{
public:
    EndOfFrameCallbacks();
    // Runs both queues, so every callback still queued is invoked once.
    ~EndOfFrameCallbacks();
    EndOfFrameCallbacks(const EndOfFrameCallbacks&) = delete;
    EndOfFrameCallbacks& operator=(const EndOfFrameCallbacks&) = delete;

    void Add(EndOfFrameCallback* callback, bool afterNextRun);
    void Run();

private:
    std::atomic<int32_t> m_Current{0};
    AtomicQueue* m_Queues[2];
};

// The process-wide queues (created at runtime start, run out at its
// cleanup). Any thread. Runs at the next RunEndOfFrameCallbacks, or the one after
// when `afterNextRun` is set. A producer racing a run's end may land one run
// later.
void AddEndOfFrameCallback(EndOfFrameCallback* callback, bool afterNextRun);
// Main thread: invokes everything queued for this run, including what other
// threads add while it drains, then moves on to the other queue.
void RunEndOfFrameCallbacks();
