#pragma once
// A second job system for long-running background work (audio loading, web
// requests), with a queue of callbacks that run later on the main thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobCompletionHandle.h"

class AtomicQueue;
class AtomicStack;
class JobSystem;

class BackgroundWorker
{
public:
    static constexpr int32_t kWorkerCount = 16;
    static constexpr size_t kTempAllocatorSize = 32768;

    typedef void (*MainThreadCallback)(void* userData);

    // Run after the main job system exists; Destroy stops the workers and
    // drops the callbacks still queued without running them.
    static void Create();
    static void Destroy();

    explicit BackgroundWorker(int32_t workerCount = kWorkerCount);
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // kickMode as the job system's (bit 0: kick at once).
    JobCompletionHandle ScheduleJob(JobFunc function, void* userData, const JobCompletionHandle& dependency,
                                    uint32_t kickMode);
    // Any thread.
    void QueueMainThreadCallback(MainThreadCallback function, void* userData);
    // Main thread: runs every queued callback in queue order.
    void RunMainThreadCallbacks();
    // Shuts the pool down once it has no more work.
    void StopWorkers();

    JobSystem& GetJobSystem() { return *m_JobSystem; }

private:
    JobSystem* m_JobSystem;
    AtomicQueue* m_MainThreadCallbacks;
    AtomicStack* m_FreeCallbackNodes;
    MemLabelId m_Label = kMemJobScheduler;
};

// Null when it does not exist.
BackgroundWorker* GetBackgroundWorker();
