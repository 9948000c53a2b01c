#include "Runtime/Jobs/BackgroundWorker.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
BackgroundWorker* g_BackgroundWorker = nullptr;
} // namespace

BackgroundWorker* GetBackgroundWorker()
{
    return g_BackgroundWorker;
}

void BackgroundWorker::Create()
{
    if (g_BackgroundWorker == nullptr)
        g_BackgroundWorker = BRUME_NEW(BackgroundWorker, kMemJobScheduler)();
}

void BackgroundWorker::Destroy()
{
    BackgroundWorker* worker = g_BackgroundWorker;
    g_BackgroundWorker = nullptr;
    BRUME_DELETE(worker, kMemJobScheduler);
}

BackgroundWorker::BackgroundWorker(int32_t workerCount)
{
    m_JobSystem = new JobSystem(workerCount, kTempAllocatorSize, -1, "BackgroundWorker", "BackgroundWorker");
    m_JobSystem->SetThreadPriority(kLowPriority);
    m_MainThreadCallbacks = CreateAtomicQueue(m_Label);
    m_FreeCallbackNodes = CreateAtomicStack();
}

BackgroundWorker::~BackgroundWorker()
{
    StopWorkers();
    while (AtomicNode* node = m_MainThreadCallbacks->Dequeue())
        m_FreeCallbackNodes->Push(node);
    while (AtomicNode* node = m_FreeCallbackNodes->Pop())
    {
        node->~AtomicNode();
        BRUME_FREE(m_Label, node);
    }
    DestroyAtomicStack(m_FreeCallbackNodes);
    DestroyAtomicQueue(m_MainThreadCallbacks, m_Label);
    delete m_JobSystem;
}

JobCompletionHandle BackgroundWorker::ScheduleJob(JobFunc function, void* userData,
                                                  const JobCompletionHandle& dependency, uint32_t kickMode)
{
    return m_JobSystem->ScheduleGroup(function, userData, dependency, kickMode);
}

void BackgroundWorker::QueueMainThreadCallback(MainThreadCallback function, void* userData)
{
    AtomicNode* node = m_FreeCallbackNodes->Pop();
    if (node == nullptr)
        node = new (BRUME_MALLOC_ALIGNED(m_Label, sizeof(AtomicNode), alignof(AtomicNode))) AtomicNode();
    node->SetData(0, reinterpret_cast<void*>(function));
    node->SetData(1, userData);
    m_MainThreadCallbacks->Enqueue(node);
}

void BackgroundWorker::RunMainThreadCallbacks()
{
    while (AtomicNode* node = m_MainThreadCallbacks->Dequeue())
    {
        MainThreadCallback function = reinterpret_cast<MainThreadCallback>(node->Data(0));
        void* userData = node->Data(1);
        m_FreeCallbackNodes->Push(node);
        function(userData);
    }
}

void BackgroundWorker::StopWorkers()
{
    m_JobSystem->Shutdown(kJobQuitWhenIdle);
}
