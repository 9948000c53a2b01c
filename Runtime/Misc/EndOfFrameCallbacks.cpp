#include "Runtime/Misc/EndOfFrameCallbacks.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/LazyStatic.h"

EndOfFrameCallbacks::EndOfFrameCallbacks()
{
    m_Queues[0] = CreateAtomicQueue(kMemThread);
    m_Queues[1] = CreateAtomicQueue(kMemThread);
}

EndOfFrameCallbacks::~EndOfFrameCallbacks()
{
    Run();
    Run();
    DestroyAtomicQueue(m_Queues[0], kMemThread);
    DestroyAtomicQueue(m_Queues[1], kMemThread);
}

void EndOfFrameCallbacks::Add(EndOfFrameCallback* callback, bool afterNextRun)
{
    AtomicNode* node = new (BRUME_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), alignof(AtomicNode))) AtomicNode();
    node->SetData(0, callback);
    // Relaxed: a producer that races the flip lands in either queue,
    // which only delays its callback by one run.
    const int32_t current = m_Current.load(std::memory_order_relaxed);
    m_Queues[afterNextRun ? 1 - current : current]->Enqueue(node);
}

void EndOfFrameCallbacks::Run()
{
    const int32_t current = m_Current.load(std::memory_order_relaxed);
    AtomicQueue* queue = m_Queues[current];
    while (AtomicNode* node = queue->Dequeue())
    {
        EndOfFrameCallback* callback = static_cast<EndOfFrameCallback*>(node->Data(0));
        node->~AtomicNode();
        BRUME_FREE(kMemThread, node);
        callback->Invoke();
    }
    m_Current.store(1 - current, std::memory_order_relaxed);
}

namespace
{
LazyStatic<EndOfFrameCallbacks> s_Callbacks(kMemManager, "Managers", "EndOfFrameCallbacks");
}

void AddEndOfFrameCallback(EndOfFrameCallback* callback, bool afterNextRun)
{
    s_Callbacks.Get().Add(callback, afterNextRun);
}

void RunEndOfFrameCallbacks()
{
    s_Callbacks.Get().Run();
}
