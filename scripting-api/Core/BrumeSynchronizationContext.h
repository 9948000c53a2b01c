#pragma once
// BrumeEngine.BrumeSynchronizationContext: the main thread's synchronization
// context. The engine installs it from the main thread at start-up and runs
// its queued work each frame. Nothing in the engine posts work yet; the
// queue is what a poster will fill.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/scripting-runtime/Delegate.h"
#include "platform/scripting-runtime/SynchronizationContext.h"

namespace BrumeEngine
{
class BrumeSynchronizationContext : public sys::SynchronizationContext
{
    BRUME_SCRIPT_CLASS(BrumeSynchronizationContext, sys::SynchronizationContext)
public:
    // A callback taking one object, its state and an optional handle set
    // once the callback has run.
    struct QueuedWork
    {
        sys::Ref<sys::Delegate> callback;
        sys::Ref<sys::Object> state;
        sys::Ref<sys::ManualResetEvent> waitHandle;
        void Invoke();
    };
    // The queue with room for 20 items; the creating thread's managed id.
    BrumeSynchronizationContext();

    // Installs a new context on the calling thread unless it has one.
    static void InitializeSynchronizationContext();
    // Runs the queued work when the thread's context is exactly this class.
    static void ExecuteTasks();
    // Under the queue's lock, the items queued at the start, in order; an
    // exception leaves the lock and goes to the caller.
    void RunQueued();

    int32_t MainThreadId() const { return m_MainThreadId; }
    // For tests and a future poster: appends under the queue's lock.
    void Enqueue(QueuedWork work);
    size_t QueuedCount();

private:
    std::recursive_mutex m_Lock; // a callback may touch the queue again
    std::vector<QueuedWork> m_AsyncWorkQueue;
    int32_t m_MainThreadId = 0;
};
} // namespace BrumeEngine
