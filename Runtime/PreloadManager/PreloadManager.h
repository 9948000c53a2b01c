#pragma once
// Loading and unloading work that must not stall the frame (scene loads and
// unloads, unused-asset unloading). An operation is queued on the main
// thread, performed on the loading thread "BrumePreload" (highest priority
// first, equal priorities in queue order), then integrated back on the main
// thread a few milliseconds per frame, in the order it was performed.
#include <atomic>
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/PlatformSemaphore.h"
#include "Runtime/Threads/Thread.h"

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State : int32_t
    {
        kQueued = 0,
        kPerformed = 1, // waiting for integration
        kDone = 2,
    };

    explicit PreloadManagerOperation(MemLabelId label);

    bool IsDone() override { return m_State.load(std::memory_order_seq_cst) == kDone; }
    float GetProgress() override { return m_Progress.load(std::memory_order_relaxed); }
    int32_t GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Milliseconds: perform, main-thread integration, time-sliced
    // integration, total.
    virtual void ReportTiming(float performMs, float integrateMs, float timeSlicedMs, float totalMs);
    // Loading thread.
    virtual void Perform() = 0;
    // Main thread, possibly while Perform still runs. True when this part of
    // the integration is complete.
    virtual bool IntegrateTimeSliced(int32_t budgetMs);
    virtual void IntegrateMainThread();
    virtual bool MustCompleteNextFrame();
    // False makes the loading thread wait until this operation is integrated.
    virtual bool CanPerformNextBeforeIntegration();
    virtual core::string GetDescription();

    State GetState() const { return State(m_State.load(std::memory_order_seq_cst)); }

protected:
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }

private:
    friend class PreloadManager;
    // Stored sequentially consistent: whoever sees a new state sees the
    // results of Perform or of integration.
    std::atomic<int32_t> m_State{kQueued};
    uint64_t m_PerformStartTime = 0;
    uint64_t m_IntegrateTime = 0;
    uint64_t m_PerformDuration = 0;
    std::atomic<int32_t> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};

class PreloadManager
{
public:
    // Bits of UpdatePreloadingSingleStep's flags.
    enum : uint32_t
    {
        // Do not start the loading thread; integrate whatever scene activation says.
        kSynchronous = 1,
        // Integrate whatever scene activation says.
        kForce = 2,
    };

    // No thread until the first integration step that finds queued work.
    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Main thread. The manager holds a reference until the operation is
    // completed (or dropped by Stop).
    void AddToQueue(PreloadManagerOperation* operation);
    // Main thread, once a frame: integration within the frame's budget, or
    // everything when an operation must complete next frame.
    void UpdatePreloading();
    // True when the head of the integration queue was completed.
    bool UpdatePreloadingSingleStep(uint32_t flags, int32_t budgetMs);
    // Main thread: integrates until nothing is queued or being performed.
    void CompleteAll();
    bool HasPendingOperations();
    // Integrates all the loading thread has taken, ends the thread and drops
    // the never-performed operations (their completion clean-up only). The
    // next queued operation starts a new thread.
    void Stop();

    bool IsLoadingThreadRunning() const { return m_Thread.IsRunning(); }
    ThreadPriority GetThreadPriority() const { return m_Thread.GetPriority(); }
    void SetThreadPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }
    // Whoever holds it keeps the loading thread from starting its next
    // operation.
    Mutex& GetGateMutex() { return m_GateMutex; }

    // Milliseconds of integration per frame for a loading-thread priority.
    static int32_t IntegrationBudgetMs(ThreadPriority priority);

private:
    static void* LoadingThreadEntry(void* manager);
    void LoadingThreadLoop();
    void PerformNextOperation();

    Thread m_Thread;
    PlatformSemaphore m_QueueSemaphore;
    PlatformSemaphore m_IntegrationSemaphore;
    Mutex m_QueueMutex;
    Mutex m_GateMutex;
    dynamic_array<PreloadManagerOperation*> m_QueuedOperations;
    dynamic_array<PreloadManagerOperation*> m_IntegrationQueue;
};

// The process-wide manager, made on first use.
PreloadManager& GetPreloadManager();
// The player's quit step: stops the manager if it exists.
void StopPreloadManager();
// Player shutdown: stops and destroys it if it exists.
void DestroyPreloadManager();
