#pragma once
// System.Threading.SynchronizationContext: the per-thread current context
// that code running on a thread posts work through, and the managed ids of
// threads.
#include <atomic>
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"

namespace sys
{
class SynchronizationContext : public Object
{
    BRUME_SCRIPT_CLASS(SynchronizationContext, Object)
public:
    // The calling thread's context; null when none was installed.
    static SynchronizationContext* get_Current();
    // Installs (or clears, with null) the calling thread's context, which it
    // counts. A context left installed lives as long as its thread.
    static void SetSynchronizationContext(SynchronizationContext* context);
};

// System.Threading.ManualResetEvent without waiting: a flag set once some
// work has run, read from any thread.
class ManualResetEvent : public Object
{
    BRUME_SCRIPT_CLASS(ManualResetEvent, Object)
public:
    void Set() { m_Set.store(true, std::memory_order_release); }
    void Reset() { m_Set.store(false, std::memory_order_release); }
    bool IsSet() const { return m_Set.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_Set{false};
};

// The calling thread's managed id: 1 for the first thread that asks (the
// main thread asks at start-up), then counting up; fixed for the thread's
// life.
int32_t RuntimeCurrentManagedThreadId();
} // namespace sys
