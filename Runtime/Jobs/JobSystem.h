#pragma once
// The worker pool that runs engine jobs, and the scheduling calls on its main
// instance. Scheduling and completion take no lock: the ready stack, the
// deferred-group queue, the pools and each group's job list are lock-free
// containers, and every group's tag counts its runs (see JobGroup.h).

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Jobs/JobCompletionHandle.h"
#include "Runtime/Threads/Thread.h"

class AtomicQueue;
struct AtomicNode;
class AtomicStack;
class CappedSemaphore;
class JobBatch;
struct JobNode;
struct JobRecycleBatch;

// Bit 0 of the flags of the scheduling calls: kick the jobs to the ready
// stack at once, or queue the group for a worker to start. Other bits have
// no effect on scheduling.
enum JobScheduleFlags : uint32_t
{
    kJobScheduleDeferred = 0,
    kJobScheduleKick = 1,
};

// Quit modes of JobSystem::Shutdown.
enum JobQuitMode : int32_t
{
    kJobQuitNone = 0,
    kJobQuitAfterCurrentJob = 1, // each worker leaves after its current job
    kJobQuitWhenIdle = 2,        // workers finish all work they can find first
};

class JobSystem
{
public:
    static constexpr int32_t kMaxWorkerCount = 128;
    static constexpr size_t kMainTempAllocatorSize = 262144;

    // firstProcessor -1 asks for no affinity; otherwise worker i is bound to
    // processor (firstProcessor + i) % 32. The names are copied.
    JobSystem(int32_t workerCount, size_t tempAllocatorSize, int32_t firstProcessor, const char* poolName,
              const char* threadName);
    ~JobSystem();
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    // The main instance (all on the main thread). Worker count -1 means one
    // worker per processor but one; the count is clamped to 1..128.
    static void Create(const char* poolName, const char* threadName, int32_t workerCount);
    // Create with the engine's names, then the background worker and the
    // global job batch.
    static void CreateDefault();
    // Kicks the global batch, stops the main instance after the current jobs
    // and the background worker once it is idle.
    static void StopDefault();
    static void DestroyDefault();
    static JobSystem& Get();
    static bool Exists();
    // Runs one ready job or dispatches one deferred group of the main
    // instance on the calling thread; true when there was one.
    static bool ExecuteOneJob();
    // The worker count a request gives on a device with that many processors.
    static int32_t ResolveWorkerCount(int32_t requested, int32_t processorCount);

    // Pool-level scheduling (any thread). kickMode is bit 0 of the flags.
    JobCompletionHandle ScheduleGroup(JobFunc function, void* userData, const JobCompletionHandle& dependency,
                                      uint32_t kickMode);
    // Job i is called as function(userData, i); the completion function, when
    // given, runs once after all of them as completion(userData).
    JobCompletionHandle ScheduleForEachGroup(JobForEachFunc function, void* userData, uint32_t count,
                                             JobFunc completion, const JobCompletionHandle& dependency,
                                             uint32_t kickMode);
    // One group whose jobs are the entries.
    JobCompletionHandle ScheduleListGroup(const JobListEntry* entries, uint32_t count,
                                          const JobCompletionHandle& dependency, uint32_t kickMode);
    // A handle that completes when all of them have; completion (may be null)
    // runs once before it does.
    JobCompletionHandle CombineDependencies(JobFunc completion, void* completionData,
                                            const JobCompletionHandle* handles, int count);
    // Waits for one run of a group, executing other ready jobs meanwhile.
    void WaitForGroup(JobGroup* group, uint32_t version);

    void SetThreadPriority(ThreadPriority priority);
    // Stops the workers once; later calls do nothing.
    void Shutdown(JobQuitMode quitMode);

    int32_t GetWorkerCount() const { return m_WorkerCount; }
    const char* GetPoolName() const { return m_PoolName; }
    // Jobs submitted and not yet executed (a hint: may run ahead or behind).
    int32_t GetPendingJobCount() const { return m_PendingJobCount.load(std::memory_order_relaxed); }

private:
    friend class JobBatch;
    friend struct JobCompletionHandle;

    static void* WorkerLoop(void* pool);
    static JobGroup* CreateGroup(uint32_t count, const JobCompletionHandle& dependency);
    static JobGroup* CreateForEachGroup(JobForEachFunc function, void* userData, uint32_t count, JobFunc completion,
                                        const JobCompletionHandle& dependency);
    static void RecycleGroup(JobGroup* group);
    static void RecycleWhenDone(JobGroup* group);
    static void WaitForGroupOn(JobSystem* pool, JobGroup* group, uint32_t version, bool mayBlock);

    JobCompletionHandle SubmitGroup(JobGroup* group, uint32_t kickMode);
    // Returns 1 when the job finished its group. With `sole` given, a single
    // job released by that finish is handed back there instead of made ready.
    // With `recycle` given, the job's node and a finished group go there
    // instead of straight back to the pools, and the job is counted there
    // instead of taken off the pending count at once.
    int ExecuteJob(JobNode* job, uint64_t doneTag, uint32_t countToSubtract, JobNode** sole = nullptr,
                   JobRecycleBatch* recycle = nullptr);
    // 1: a one-job group ran here to the end; -1: its first job ran here and
    // the others went to the ready stack; 0: not started here.
    int StartGroup(JobGroup* group, JobNode* first, uint64_t pendingTag, uint32_t countToSubtract);
    bool DispatchDeferredGroup();
    void DropDeferredGroup(AtomicNode* holder);
    // A worker follows a chain of sole dependents on its own (followDependents).
    bool ExecuteReadyJob(bool followDependents);
    void AttachContinuation(JobNode* first, JobNode* last, JobCompletionHandle dependency);
    void ReleaseContinuations(AtomicNode* list, JobNode** sole);
    void PushReady(JobNode* first, JobNode* last);
    void WakeWorkers(uint32_t jobCount);
    // Deferred submission of a chain of held groups' holder nodes.
    void EnqueueDeferred(AtomicNode* firstHolder, AtomicNode* lastHolder, uint32_t jobCount);

    AtomicStack* m_ReadyStack = nullptr;
    AtomicQueue* m_DeferredQueue = nullptr;
    int32_t m_WorkerCount = 0;
    Thread* m_Threads = nullptr;
    CappedSemaphore* m_WakeSemaphore = nullptr;
    std::atomic<int32_t> m_QuitMode{kJobQuitNone};
    // Changed on every submission and every worker sleep, so kept off the
    // line of the fields a waiting thread reads in its loop.
    alignas(64) std::atomic<int32_t> m_PendingJobCount{0};
    std::atomic<int32_t> m_AwakeWorkerCount{0};
    bool m_ShutDown = false;
    char m_PoolName[64];
    char m_ThreadName[32];
};

// The main instance's worker count (0 when there is none).
int32_t GetJobWorkerCount();

// Scheduling on the main instance (any thread). Every call that takes a
// handle by reference first waits for the job it still holds and clears it.
void JobScheduleSingle(JobCompletionHandle& handle, JobFunc function, void* userData,
                       uint32_t flags = kJobScheduleKick);
JobCompletionHandle JobSchedule(JobFunc function, void* userData, uint32_t flags = kJobScheduleKick);
void JobScheduleAfter(JobCompletionHandle& handle, JobFunc function, void* userData,
                      const JobCompletionHandle& dependency, uint32_t flags = kJobScheduleKick);
// Nothing happens for count 0.
void JobScheduleMultiple(JobCompletionHandle& handle, const JobListEntry* entries, uint32_t count,
                         uint32_t flags = kJobScheduleKick);
void JobScheduleMultipleAfter(JobCompletionHandle& handle, const JobListEntry* entries, uint32_t count,
                              const JobCompletionHandle& dependency, uint32_t flags = kJobScheduleKick);
void JobScheduleForEach(JobCompletionHandle& handle, JobForEachFunc function, void* userData, uint32_t count,
                        JobFunc completion, uint32_t flags = kJobScheduleKick);
void JobScheduleForEachAfter(JobCompletionHandle& handle, JobForEachFunc function, void* userData, uint32_t count,
                             JobFunc completion, const JobCompletionHandle& dependency,
                             uint32_t flags = kJobScheduleKick);
