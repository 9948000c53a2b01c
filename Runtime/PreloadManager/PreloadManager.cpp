#include "Runtime/PreloadManager/PreloadManager.h"

#include <algorithm>
#include <climits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
constexpr ThreadPriority kLoadingThreadPriority = 1;
constexpr ThreadPriority kCompleteAllPriority = 4;
constexpr uint32_t kLoadingThreadStackSize = 256 * 1024;
constexpr size_t kLoadingThreadTempAllocatorSize = 256 * 1024;
constexpr int32_t kCompleteAllSliceMs = 16;

PreloadManager* g_PreloadManager = nullptr;

float TicksToMilliseconds(uint64_t ticks)
{
    return float(double(TicksToNanoseconds(ticks)) * 1e-9 * 1000.0);
}

// The quality level's upload time slice and buffer go to the graphics device
// before each integration step; with no device there is nothing to hand.
void HandAsyncUploadSettingsToDevice()
{
}
}

PreloadManagerOperation::PreloadManagerOperation(MemLabelId label) : AsyncOperation(label) {}

void PreloadManagerOperation::ReportTiming(float, float, float, float) {}

bool PreloadManagerOperation::IntegrateTimeSliced(int32_t)
{
    return true;
}

void PreloadManagerOperation::IntegrateMainThread() {}

bool PreloadManagerOperation::MustCompleteNextFrame()
{
    return false;
}

bool PreloadManagerOperation::CanPerformNextBeforeIntegration()
{
    return true;
}

core::string PreloadManagerOperation::GetDescription()
{
    return core::string();
}

PreloadManager::PreloadManager() : m_QueuedOperations(kMemManager), m_IntegrationQueue(kMemManager)
{
    m_QueueSemaphore.Create();
    m_IntegrationSemaphore.Create();
    m_Thread.SetName("BrumePreload");
    m_Thread.SetPriority(kLoadingThreadPriority);
    m_Thread.SetTempAllocatorSize(kLoadingThreadTempAllocatorSize);
}

PreloadManager::~PreloadManager()
{
    Stop();
    m_QueueSemaphore.Destroy();
    m_IntegrationSemaphore.Destroy();
}

int32_t PreloadManager::IntegrationBudgetMs(ThreadPriority priority)
{
    static const int32_t kBudgets[] = {2, 4, 10, 4, 50};
    // Negative priorities compare as large unsigned values.
    return uint32_t(priority) < 5 ? kBudgets[priority] : 4;
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        operation->AddRef();
        m_QueuedOperations.push_back(operation);
    }
    m_QueueSemaphore.Signal();
}

bool PreloadManager::HasPendingOperations()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_QueuedOperations.empty() || !m_IntegrationQueue.empty();
}

void* PreloadManager::LoadingThreadEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->LoadingThreadLoop();
    return nullptr;
}

void PreloadManager::LoadingThreadLoop()
{
    // Attaching to the scripting runtime is the scripting bridge's step; with
    // no runtime there is nothing to attach.
    for (;;)
    {
        m_QueueSemaphore.Wait();
        m_GateMutex.WaitForUnlock();
        GetGlobalCallbacks().loadingThreadTick.Invoke();
        if (m_Thread.IsQuitSignaled())
            break;
        PerformNextOperation();
    }
}

void PreloadManager::PerformNextOperation()
{
    PreloadManagerOperation* operation = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_QueuedOperations.empty())
            return;
        size_t chosen = 0;
        int32_t best = m_QueuedOperations[0]->GetPriority();
        for (size_t i = 1; i < m_QueuedOperations.size(); ++i)
        {
            const int32_t priority = m_QueuedOperations[i]->GetPriority();
            if (priority > best)
            {
                best = priority;
                chosen = i;
            }
        }
        operation = m_QueuedOperations[chosen];
        m_QueuedOperations.erase(m_QueuedOperations.begin() + chosen);
        m_IntegrationQueue.push_back(operation);
    }
    operation->m_PerformStartTime = MonotonicTicks();
    operation->Perform();
    operation->m_PerformDuration = MonotonicTicks() - operation->m_PerformStartTime;
    const bool performNext = operation->CanPerformNextBeforeIntegration();
    operation->m_State.store(PreloadManagerOperation::kPerformed, std::memory_order_seq_cst);
    if (!performNext)
        m_IntegrationSemaphore.Wait();
}

bool PreloadManager::UpdatePreloadingSingleStep(uint32_t flags, int32_t budgetMs)
{
    if (!m_Thread.IsRunning() && (flags & kSynchronous) == 0)
    {
        bool queued;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            queued = !m_QueuedOperations.empty();
        }
        if (queued)
        {
            // A thread that ended on its own is joined before it is run again.
            m_Thread.WaitForExit(false);
            m_Thread.Run(&LoadingThreadEntry, this, kLoadingThreadStackSize);
        }
    }
    HandAsyncUploadSettingsToDevice();

    PreloadManagerOperation* operation;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_IntegrationQueue.empty())
            return false;
        operation = m_IntegrationQueue[0];
    }

    const int32_t state = operation->m_State.load(std::memory_order_seq_cst);
    const uint64_t slicedStart = MonotonicTicks();
    const bool sliceComplete = operation->IntegrateTimeSliced(budgetMs);
    operation->m_IntegrateTime += MonotonicTicks() - slicedStart;
    if (!sliceComplete)
        return false;

    const bool activationAllowed = operation->GetAllowSceneActivation();
    if (state != PreloadManagerOperation::kPerformed ||
        ((flags & (kSynchronous | kForce)) == 0 && !activationAllowed))
        return false;

    const uint64_t integrateStart = MonotonicTicks();
    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_IntegrationQueue.erase(m_IntegrationQueue.begin());
    }
    operation->IntegrateMainThread();
    if (!operation->CanPerformNextBeforeIntegration())
        m_IntegrationSemaphore.Signal();
    const uint64_t now = MonotonicTicks();
    operation->ReportTiming(TicksToMilliseconds(operation->m_PerformDuration), TicksToMilliseconds(now - integrateStart),
                            TicksToMilliseconds(operation->m_IntegrateTime),
                            TicksToMilliseconds(now - operation->m_PerformStartTime));

    operation->m_State.store(PreloadManagerOperation::kDone, std::memory_order_seq_cst);
    operation->InvokeCompletion();
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool completeAll = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_QueuedOperations)
            completeAll |= operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_IntegrationQueue)
            completeAll |= operation->MustCompleteNextFrame();
    }
    if (completeAll)
    {
        CompleteAll();
        return;
    }

    const int32_t budget = IntegrationBudgetMs(m_Thread.GetPriority());
    const uint64_t start = MonotonicTicks();
    int32_t remaining = budget;
    while (UpdatePreloadingSingleStep(0, remaining))
    {
        const int64_t elapsedMs = int64_t(TicksToNanoseconds(MonotonicTicks() - start) / 1000000);
        remaining = int32_t(std::max<int64_t>(int64_t(budget) - elapsedMs, 0));
        if (remaining <= 0)
            break;
    }
    GetGlobalCallbacks().loadingProgress.Invoke(false);
}

void PreloadManager::CompleteAll()
{
    const ThreadPriority previous = m_Thread.GetPriority();
    m_Thread.SetPriority(kCompleteAllPriority);
    while (HasPendingOperations())
    {
        UpdatePreloadingSingleStep(kForce, kCompleteAllSliceMs);
        // Gives the loading thread the processor while the main thread waits.
        Thread::Sleep(0.010);
        Thread::Sleep(0.001);
        GetGlobalCallbacks().loadingProgress.Invoke(HasPendingOperations());
    }
    m_Thread.SetPriority(previous);
}

void PreloadManager::Stop()
{
    m_Thread.SignalQuit();
    m_QueueSemaphore.Signal();
    for (;;)
    {
        bool integrating;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            integrating = !m_IntegrationQueue.empty();
        }
        if (!m_Thread.IsRunning() && !integrating)
            break;
        UpdatePreloadingSingleStep(kSynchronous, INT_MAX);
        Thread::Sleep(0.010);
    }
    m_Thread.WaitForExit(true);
    m_QueueSemaphore.Reset();

    Mutex::AutoLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_QueuedOperations)
    {
        operation->CancelCompletionCallback();
        operation->Release();
    }
    m_QueuedOperations.clear_dealloc();
}

PreloadManager& GetPreloadManager()
{
    if (g_PreloadManager == nullptr)
        g_PreloadManager = BRUME_NEW(PreloadManager, kMemManager)();
    return *g_PreloadManager;
}

void StopPreloadManager()
{
    if (g_PreloadManager != nullptr)
        g_PreloadManager->Stop();
}

void DestroyPreloadManager()
{
    if (g_PreloadManager == nullptr)
        return;
    BRUME_DELETE(g_PreloadManager, kMemManager);
    g_PreloadManager = nullptr;
}
