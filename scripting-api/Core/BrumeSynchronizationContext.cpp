#include "scripting-api/Core/BrumeSynchronizationContext.h"

#include "platform/scripting-runtime/ScriptBuilder.h"

namespace BrumeEngine
{
void BrumeSynchronizationContext::QueuedWork::Invoke()
{
    void* arguments[] = {state.Get()};
    sys::Object* exception = nullptr;
    callback->Invoke(arguments, &exception);
    if (exception != nullptr)
        sys::Raise(exception);
    if (waitHandle)
        waitHandle->Set();
}

BrumeSynchronizationContext::BrumeSynchronizationContext() : m_MainThreadId(sys::RuntimeCurrentManagedThreadId())
{
    m_AsyncWorkQueue.reserve(20);
}

void BrumeSynchronizationContext::InitializeSynchronizationContext()
{
    if (sys::SynchronizationContext::get_Current() != nullptr)
        return;
    sys::SynchronizationContext::SetSynchronizationContext(sys::New<BrumeSynchronizationContext>().Get());
}

void BrumeSynchronizationContext::ExecuteTasks()
{
    sys::SynchronizationContext* current = sys::SynchronizationContext::get_Current();
    if (current != nullptr && current->GetClass() == StaticClass())
        static_cast<BrumeSynchronizationContext*>(current)->RunQueued();
}

void BrumeSynchronizationContext::RunQueued()
{
    sys::Ref<BrumeSynchronizationContext> self(this);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const size_t count = m_AsyncWorkQueue.size();
    for (size_t i = 0; i < count; ++i)
    {
        // A copy: a callback that queues more may move the storage.
        QueuedWork work = m_AsyncWorkQueue[i];
        work.Invoke();
    }
}

void BrumeSynchronizationContext::Enqueue(QueuedWork work)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_AsyncWorkQueue.push_back(std::move(work));
}

size_t BrumeSynchronizationContext::QueuedCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_AsyncWorkQueue.size();
}
} // namespace BrumeEngine

using namespace BrumeEngine;
BRUME_SCRIPT_CLASS_IMPL(BrumeSynchronizationContext, "BrumeEngine.CoreModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeSynchronizationContext>& c) {
                            c.Flags(sys::kClassSealed)
                                .Method("InitializeSynchronizationContext",
                                        &BrumeSynchronizationContext::InitializeSynchronizationContext)
                                .Method("ExecuteTasks", &BrumeSynchronizationContext::ExecuteTasks)
                                .Method("RunQueued", &BrumeSynchronizationContext::RunQueued);
                        })
