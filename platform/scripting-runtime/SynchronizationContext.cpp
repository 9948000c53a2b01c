#include "platform/scripting-runtime/SynchronizationContext.h"

#include <atomic>

#include "platform/scripting-runtime/ScriptBuilder.h"

namespace sys
{
BRUME_SCRIPT_CLASS_IMPL(SynchronizationContext, "mscorlib.dll", "System.Threading",
                        [](ClassBuilder<SynchronizationContext>& c) {
                            c.Method("get_Current", &SynchronizationContext::get_Current)
                                .Method("SetSynchronizationContext", &SynchronizationContext::SetSynchronizationContext);
                        })

BRUME_SCRIPT_CLASS_IMPL(ManualResetEvent, "mscorlib.dll", "System.Threading", [](ClassBuilder<ManualResetEvent>& c) {
    c.Flags(kClassSealed).Method("Set", &ManualResetEvent::Set).Method("Reset", &ManualResetEvent::Reset);
})

namespace
{
// A raw counted pointer, not a Ref: a thread-exit destructor could run after
// the runtime has stopped.
thread_local SynchronizationContext* t_Current = nullptr;
std::atomic<int32_t> g_NextThreadId{1};
thread_local int32_t t_ThreadId = 0;
} // namespace

SynchronizationContext* SynchronizationContext::get_Current()
{
    return t_Current;
}

void SynchronizationContext::SetSynchronizationContext(SynchronizationContext* context)
{
    if (context != nullptr)
        context->AddRef();
    SynchronizationContext* previous = t_Current;
    t_Current = context;
    if (previous != nullptr)
        previous->Release();
}

int32_t RuntimeCurrentManagedThreadId()
{
    if (t_ThreadId == 0)
        t_ThreadId = g_NextThreadId.fetch_add(1, std::memory_order_relaxed);
    return t_ThreadId;
}
} // namespace sys
