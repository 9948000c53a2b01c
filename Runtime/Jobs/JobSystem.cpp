#include "Runtime/Jobs/JobSystem.h"

#include <cstring>
#include <new>
#include <sched.h>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BackgroundWorker.h"
#include "Runtime/Jobs/CappedSemaphore.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobGroup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/PlatformSemaphore.h"
#include "Runtime/Threads/ThreadLocalValue.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
// Free groups (their holder nodes) and free job nodes, shared by every pool.
// They only grow while any pool object exists: a thread of another pool may
// be reading a pooled node, and a kept handle still reads its group's tag
// after its pool has shut down (teardown waits for fences), so nothing is
// freed before the last pool object is destroyed.
AtomicStack* g_GroupPool = nullptr;
AtomicStack* g_JobNodePool = nullptr;
int g_PoolObjects = 0;

JobSystem* g_MainJobSystem = nullptr;

BootConfigOption g_IdleLoopsOption("max-num-loops-no-job-before-going-idle", 10);

// The semaphore a main-thread waiter sleeps on, made on first use.
ThreadLocalValue<PlatformSemaphore*> g_WaiterSemaphore;

// Only the main thread sleeps on a waiter semaphore, and it is the thread
// that runs the start-up pass: its semaphore is released with the old key.
void RecreateWaiterSemaphoreKey(void*)
{
    if (PlatformSemaphore* semaphore = g_WaiterSemaphore.Get())
    {
        semaphore->Destroy();
        semaphore->~PlatformSemaphore();
        BRUME_FREE(kMemThread, semaphore);
    }
    g_WaiterSemaphore.Recreate();
}
RuntimeInitCallbacks::StaticRegistration g_WaiterKeyRegistration(&RecreateWaiterSemaphoreKey, nullptr, -1000000);

// The function of waiter nodes; also what tells them from job nodes.
void SignalWaiter(void* semaphore)
{
    static_cast<PlatformSemaphore*>(semaphore)->Signal();
}

void DoNothingForEach(void*, uint32_t)
{
}

void YieldProcessor()
{
    sched_yield();
}

PlatformSemaphore* GetWaiterSemaphore()
{
    PlatformSemaphore* semaphore = g_WaiterSemaphore.Get();
    if (semaphore == nullptr)
    {
        semaphore = new (BRUME_MALLOC_ALIGNED(kMemThread, sizeof(PlatformSemaphore), 16)) PlatformSemaphore();
        semaphore->Create();
        g_WaiterSemaphore.Set(semaphore);
    }
    return semaphore;
}

constexpr uintptr_t kCacheLine = 64;

JobNode* AllocateJobNode()
{
    if (AtomicNode* node = g_JobNodePool->Pop())
        return static_cast<JobNode*>(node);
    return new (BRUME_MALLOC_ALIGNED(kMemThread, sizeof(JobNode), alignof(JobNode))) JobNode();
}

// Asks for the lines of an object for writing ahead of use. The next jobs of
// a chain and their groups were written last by the thread that scheduled
// them; fetching them early, and already owned, saves a serial round trip to
// that thread's cache on every hop.
void PrefetchForWrite(const void* address, size_t size)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(kCacheLine - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(address) + size;
    for (uintptr_t line = start; line < end; line += kCacheLine)
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1, 3);
}

void FreeJobNode(JobNode* node)
{
    g_JobNodePool->Push(node);
}

// Chains followed job by job may be long: the batch goes back to the pools
// this often, so that other threads find nodes there.
constexpr int kRecycleBatchSize = 32;

// Adds a waiter node for the semaphore to a running group's continuations;
// false when the group is no longer at that tag (it completed meanwhile).
bool RegisterWaiter(JobGroup* group, uint64_t runningTag, PlatformSemaphore* semaphore)
{
    JobNode* node = AllocateJobNode();
    node->function = reinterpret_cast<void*>(&SignalWaiter);
    node->userData = semaphore;
    node->indexAndFlags = 0;
    node->group = nullptr;
    if (group->jobList.AddIfTag(node, node, runningTag))
        return true;
    FreeJobNode(node);
    return false;
}

JobGroup* AllocateGroup()
{
    if (AtomicNode* holder = g_GroupPool->Pop())
    {
        JobGroup* group = static_cast<JobGroup*>(holder->Data(0));
        group->holder.store(holder, std::memory_order_relaxed);
        return group;
    }
    AtomicNode* holder = new (BRUME_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), alignof(AtomicNode))) AtomicNode();
    JobGroup* group = new (BRUME_MALLOC_ALIGNED(kMemThread, sizeof(JobGroup), alignof(JobGroup))) JobGroup();
    group->jobList.Init();
    holder->SetData(0, group);
    group->holder.store(holder, std::memory_order_relaxed);
    return group;
}

void FreePooledGroupsAndNodes()
{
    while (AtomicNode* holder = g_GroupPool->Pop())
    {
        JobGroup* group = static_cast<JobGroup*>(holder->Data(0));
        BRUME_FREE(kMemTempJobAlloc, group->perJobDependencies);
        group->~JobGroup();
        BRUME_FREE(kMemThread, group);
        holder->~AtomicNode();
        BRUME_FREE(kMemThread, holder);
    }
    while (AtomicNode* node = g_JobNodePool->Pop())
    {
        static_cast<JobNode*>(node)->~JobNode();
        BRUME_FREE(kMemThread, node);
    }
}

template <size_t N>
void CopyName(char (&destination)[N], const char* source)
{
    StringCopyBounded(destination, source, N, strlen(source));
}

uint32_t Smaller(uint32_t a, uint32_t b)
{
    return a < b ? a : b;
}
} // namespace

// Job nodes and group holders a thread following a chain of sole dependents
// has finished with: they go back to the pools together, one swap per pool
// instead of two per job. The jobs run are taken off the pending count
// together too.
struct JobRecycleBatch
{
    AtomicNode* nodes = nullptr;
    AtomicNode* lastNode = nullptr;
    AtomicNode* holders = nullptr;
    AtomicNode* lastHolder = nullptr;
    int count = 0;
    int32_t executed = 0;

    static void Add(AtomicNode*& first, AtomicNode*& last, AtomicNode* node)
    {
        node->SetNext(first);
        if (first == nullptr)
            last = node;
        first = node;
    }
    void AddNode(JobNode* node)
    {
        Add(nodes, lastNode, node);
        ++count;
    }
    void AddGroup(JobGroup* group)
    {
        if (group->perJobDependencies != nullptr)
        {
            BRUME_FREE(kMemTempJobAlloc, group->perJobDependencies);
            group->perJobDependencies = nullptr;
        }
        Add(holders, lastHolder, group->holder);
        ++count;
    }
    void Flush(std::atomic<int32_t>& pendingJobCount)
    {
        if (executed != 0)
            pendingJobCount.fetch_sub(executed, std::memory_order_relaxed);
        executed = 0;
        if (nodes != nullptr)
            g_JobNodePool->PushAll(nodes, lastNode);
        if (holders != nullptr)
            g_GroupPool->PushAll(holders, lastHolder);
        nodes = lastNode = holders = lastHolder = nullptr;
        count = 0;
    }
};

// ---------------------------------------------------------------- handles

bool JobCompletionHandle::IsCompleted() const
{
    if (group == nullptr)
        return true;
    const uint64_t tag = group->jobList.GetTag();
    return !JobTagIs(tag, version - 2) && !JobTagIs(tag, version - 1);
}

void JobCompletionHandle::Wait() const
{
    if (group == nullptr)
        return;
    JobSystem::WaitForGroupOn(g_MainJobSystem, group, version, true);
}

void JobCompletionHandle::WaitForAll(const JobCompletionHandle* handles, int count)
{
    if (count <= 0)
        return;
    if (g_MainJobSystem == nullptr)
    {
        for (int i = 0; i < count; ++i)
            handles[i].Wait();
        return;
    }
    g_MainJobSystem->CombineDependencies(nullptr, nullptr, handles, count).Wait();
}

// ---------------------------------------------------------------- pool life

JobSystem::JobSystem(int32_t workerCount, size_t tempAllocatorSize, int32_t firstProcessor, const char* poolName,
                     const char* threadName)
    : m_WorkerCount(workerCount)
{
    CopyName(m_PoolName, poolName);
    CopyName(m_ThreadName, threadName);
    if (g_GroupPool == nullptr)
    {
        g_GroupPool = CreateAtomicStack();
        g_JobNodePool = CreateAtomicStack();
    }
    ++g_PoolObjects;

    m_WakeSemaphore = new CappedSemaphore(workerCount);
    m_ReadyStack = CreateAtomicStack();
    m_DeferredQueue = CreateAtomicQueue(kMemThread);

    m_Threads = new Thread[size_t(workerCount)];
    for (int32_t i = 0; i < workerCount; ++i)
    {
        Thread& thread = m_Threads[i];
        thread.SetName(m_ThreadName);
        thread.SetTempAllocatorSize(tempAllocatorSize);
        const int32_t processor = firstProcessor == -1 ? -1 : int32_t(1u << ((firstProcessor + i) % 32));
        thread.Run(&WorkerLoop, this, 0, processor);
    }
}

JobSystem::~JobSystem()
{
    Shutdown(kJobQuitAfterCurrentJob);

    // Kept until now so that a kick after the shutdown (the global batch's
    // last one) lands in a queue that still exists, even if nobody runs it.
    while (AtomicNode* job = m_ReadyStack->Pop())
        FreeJobNode(static_cast<JobNode*>(job));
    while (AtomicNode* holder = m_DeferredQueue->Dequeue())
        DropDeferredGroup(holder);
    DestroyAtomicQueue(m_DeferredQueue, kMemThread);
    DestroyAtomicStack(m_ReadyStack);
    delete m_WakeSemaphore;

    if (--g_PoolObjects == 0)
    {
        FreePooledGroupsAndNodes();
        DestroyAtomicStack(g_GroupPool);
        DestroyAtomicStack(g_JobNodePool);
        g_GroupPool = nullptr;
        g_JobNodePool = nullptr;
    }
}

// A group still queued when the pool goes away will not run. One that never
// started is recycled with its jobs, its tag moved past this run so that a
// kept handle does not wait forever; one that started keeps its remaining
// jobs' memory (they are gone with the workers).
void JobSystem::DropDeferredGroup(AtomicNode* holder)
{
    JobGroup* group = static_cast<JobGroup*>(holder->Data(0));
    group->holder.store(holder, std::memory_order_relaxed);
    uint64_t tag;
    AtomicNode* jobs = group->jobList.LoadWithTag(tag);
    if (jobs != nullptr && (tag & 1) == 0)
    {
        while (jobs != nullptr)
        {
            AtomicNode* next = jobs->Next();
            FreeJobNode(static_cast<JobNode*>(jobs));
            jobs = next;
        }
        group->jobList.Reset(nullptr, tag + 2);
        RecycleGroup(group);
        return;
    }
    if (group->remaining.fetch_add(kJobGroupHeldBit, std::memory_order_acq_rel) + kJobGroupHeldBit == 0)
        RecycleGroup(group);
}

void JobSystem::Shutdown(JobQuitMode quitMode)
{
    if (m_ShutDown)
        return;
    m_ShutDown = true;
    m_QuitMode.store(quitMode, std::memory_order_seq_cst);
    m_WakeSemaphore->Signal(m_WorkerCount);
    for (int32_t i = 0; i < m_WorkerCount; ++i)
        m_Threads[i].WaitForExit(true);
    delete[] m_Threads;
    m_Threads = nullptr;
}

void JobSystem::SetThreadPriority(ThreadPriority priority)
{
    if (m_Threads == nullptr)
        return;
    for (int32_t i = 0; i < m_WorkerCount; ++i)
        m_Threads[i].SetPriority(priority);
}

int32_t JobSystem::ResolveWorkerCount(int32_t requested, int32_t processorCount)
{
    int32_t count = requested == -1 ? processorCount - 1 : requested;
    if (count < 1)
        count = 1;
    if (count > kMaxWorkerCount)
        count = kMaxWorkerCount;
    return count;
}

void JobSystem::Create(const char* poolName, const char* threadName, int32_t workerCount)
{
    BRUME_ASSERT(g_MainJobSystem == nullptr);
    if (g_MainJobSystem != nullptr)
        return;
    const int32_t count = ResolveWorkerCount(workerCount, GetProcessorCount());
    g_MainJobSystem = new JobSystem(count, kMainTempAllocatorSize, -1, poolName, threadName);
}

void JobSystem::CreateDefault()
{
    Create("Brume Job System", "Worker Thread", -1);
    BackgroundWorker::Create();
    JobBatch::CreateGlobal();
}

void JobSystem::StopDefault()
{
    if (JobBatch* batch = GetGlobalJobBatch())
        batch->Kick();
    if (g_MainJobSystem != nullptr)
        g_MainJobSystem->Shutdown(kJobQuitAfterCurrentJob);
    if (BackgroundWorker* worker = GetBackgroundWorker())
        worker->StopWorkers();
}

void JobSystem::DestroyDefault()
{
    JobBatch::DestroyGlobal();
    BackgroundWorker::Destroy();
    delete g_MainJobSystem;
    g_MainJobSystem = nullptr;
}

JobSystem& JobSystem::Get()
{
    BRUME_ASSERT(g_MainJobSystem != nullptr);
    return *g_MainJobSystem;
}

bool JobSystem::Exists()
{
    return g_MainJobSystem != nullptr;
}

bool JobSystem::ExecuteOneJob()
{
    if (g_MainJobSystem == nullptr)
        return false;
    return g_MainJobSystem->ExecuteReadyJob(false) || g_MainJobSystem->DispatchDeferredGroup();
}

int32_t GetJobWorkerCount()
{
    return g_MainJobSystem != nullptr ? g_MainJobSystem->GetWorkerCount() : 0;
}

// ---------------------------------------------------------------- groups

JobGroup* JobSystem::CreateGroup(uint32_t count, const JobCompletionHandle& dependency)
{
    JobGroup* group = AllocateGroup();
    JobNode* first = nullptr;
    JobNode* last = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        JobNode* node = AllocateJobNode();
        node->group = group;
        if (last != nullptr)
            last->SetNext(node);
        else
            first = node;
        last = node;
    }
    if (last != nullptr)
        last->SetNext(nullptr);
    group->lastJob = last;
    group->remaining.store(count, std::memory_order_relaxed);
    group->jobList.Reset(first, group->jobList.GetTag());
    group->completionFunction = nullptr;
    group->completionData = nullptr;
    group->dependency = dependency;
    group->perJobDependencies = nullptr;
    group->dependencyCount = 0;
    group->dependencyGroupHint.store(nullptr, std::memory_order_relaxed);
    group->laterJobHint.store(nullptr, std::memory_order_relaxed);
    group->laterGroupHint.store(nullptr, std::memory_order_relaxed);
    return group;
}

JobGroup* JobSystem::CreateForEachGroup(JobForEachFunc function, void* userData, uint32_t count, JobFunc completion,
                                        const JobCompletionHandle& dependency)
{
    JobGroup* group = CreateGroup(count, dependency);
    uint32_t index = 0;
    for (JobNode* job = static_cast<JobNode*>(group->jobList.Load()); job != nullptr;
         job = static_cast<JobNode*>(job->Next()), ++index)
    {
        job->function = reinterpret_cast<void*>(function);
        job->userData = userData;
        job->indexAndFlags = index | JobNodeFlags::kPassIndex | JobNodeFlags::kMultiJob;
    }
    group->completionFunction = completion;
    group->completionData = userData;
    if (completion != nullptr)
        group->remaining.fetch_add(1, std::memory_order_relaxed);
    return group;
}

void JobSystem::RecycleGroup(JobGroup* group)
{
    if (group->perJobDependencies != nullptr)
    {
        BRUME_FREE(kMemTempJobAlloc, group->perJobDependencies);
        group->perJobDependencies = nullptr;
    }
    g_GroupPool->Push(group->holder);
}

// The last reference went away while the last job may still be finishing:
// the group is done once its tag is even again.
void JobSystem::RecycleWhenDone(JobGroup* group)
{
    while ((group->jobList.GetTag() & 1) != 0)
        YieldProcessor();
    RecycleGroup(group);
}

// ---------------------------------------------------------------- scheduling

JobCompletionHandle JobSystem::SubmitGroup(JobGroup* group, uint32_t kickMode)
{
    JobNode* first = static_cast<JobNode*>(group->jobList.Load());
    if (first == nullptr)
    {
        RecycleGroup(group);
        return JobCompletionHandle();
    }
    const uint64_t tag = group->jobList.GetTag();
    const JobCompletionHandle handle{group, uint32_t(tag + 2)};
    const uint32_t jobCount = group->JobCount();
    m_PendingJobCount.fetch_add(int32_t(jobCount), std::memory_order_relaxed);
    group->kickMode = uint8_t(kickMode);

    // Once the chain or the holder is published other threads may run and
    // even recycle the group: nothing of it is read after that.
    if ((kickMode & kJobScheduleKick) != 0)
    {
        JobNode* last = group->lastJob;
        const JobCompletionHandle dependency = group->dependency;
        group->jobList.Reset(nullptr, tag + 1);
        if (dependency.group != nullptr)
            AttachContinuation(first, last, dependency);
        else
            PushReady(first, last);
    }
    else
    {
        group->remaining.fetch_or(kJobGroupHeldBit, std::memory_order_acq_rel);
        m_DeferredQueue->Enqueue(group->holder);
    }
    WakeWorkers(jobCount);
    return handle;
}

JobCompletionHandle JobSystem::ScheduleGroup(JobFunc function, void* userData, const JobCompletionHandle& dependency,
                                             uint32_t kickMode)
{
    JobGroup* group = CreateGroup(1, dependency);
    JobNode* job = group->lastJob;
    job->function = reinterpret_cast<void*>(function);
    job->userData = userData;
    job->indexAndFlags = 0;
    return SubmitGroup(group, kickMode);
}

JobCompletionHandle JobSystem::ScheduleForEachGroup(JobForEachFunc function, void* userData, uint32_t count,
                                                    JobFunc completion, const JobCompletionHandle& dependency,
                                                    uint32_t kickMode)
{
    if (count == 0)
        return JobCompletionHandle();
    return SubmitGroup(CreateForEachGroup(function, userData, count, completion, dependency), kickMode);
}

JobCompletionHandle JobSystem::ScheduleListGroup(const JobListEntry* entries, uint32_t count,
                                                 const JobCompletionHandle& dependency, uint32_t kickMode)
{
    if (count == 0)
        return JobCompletionHandle();
    JobGroup* group = CreateGroup(count, dependency);
    uint32_t index = 0;
    for (JobNode* job = static_cast<JobNode*>(group->jobList.Load()); job != nullptr;
         job = static_cast<JobNode*>(job->Next()), ++index)
    {
        job->function = reinterpret_cast<void*>(entries[index].function);
        job->userData = entries[index].userData;
        job->indexAndFlags = index | JobNodeFlags::kMultiJob;
    }
    return SubmitGroup(group, kickMode);
}

JobCompletionHandle JobSystem::CombineDependencies(JobFunc completion, void* completionData,
                                                   const JobCompletionHandle* handles, int count)
{
    if (count <= 0)
        return JobCompletionHandle();
    JobGroup* group = CreateGroup(uint32_t(count), JobCompletionHandle());
    group->completionFunction = completion;
    group->completionData = completionData;
    if (completion != nullptr)
        group->remaining.fetch_add(1, std::memory_order_relaxed);
    group->dependencyCount = uint32_t(count);
    group->perJobDependencies = static_cast<JobCompletionHandle*>(
        BRUME_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(JobCompletionHandle) * size_t(count), alignof(JobCompletionHandle)));
    JobNode* first = static_cast<JobNode*>(group->jobList.Load());
    uint32_t index = 0;
    for (JobNode* job = first; job != nullptr; job = static_cast<JobNode*>(job->Next()), ++index)
    {
        group->perJobDependencies[index] = handles[index];
        job->function = reinterpret_cast<void*>(&DoNothingForEach);
        job->userData = nullptr;
        job->indexAndFlags =
            index | JobNodeFlags::kPassIndex | JobNodeFlags::kMultiJob | JobNodeFlags::kPerJobDependency;
    }

    m_PendingJobCount.fetch_add(count, std::memory_order_relaxed);
    const uint64_t tag = group->jobList.GetTag();
    const JobCompletionHandle handle{group, uint32_t(tag + 2)};
    group->jobList.Reset(nullptr, tag + 1);

    // Each job waits behind its own handle; the next link is read before a
    // job is handed over, since it may run (and be reused) at once.
    JobNode* job = first;
    for (int i = 0; i < count; ++i)
    {
        JobNode* next = static_cast<JobNode*>(job->Next());
        job->SetNext(nullptr);
        if (handles[i].group != nullptr)
            AttachContinuation(job, job, handles[i]);
        else
            PushReady(job, job);
        job = next;
    }
    WakeWorkers(uint32_t(count));
    return handle;
}

void JobSystem::EnqueueDeferred(AtomicNode* firstHolder, AtomicNode* lastHolder, uint32_t jobCount)
{
    m_PendingJobCount.fetch_add(int32_t(jobCount), std::memory_order_relaxed);
    m_DeferredQueue->EnqueueAll(firstHolder, lastHolder);
    WakeWorkers(jobCount);
}

void JobSystem::PushReady(JobNode* first, JobNode* last)
{
    m_ReadyStack->PushAll(first, last);
}

void JobSystem::WakeWorkers(uint32_t jobCount)
{
    m_WakeSemaphore->Signal(int32_t(Smaller(uint32_t(m_WorkerCount), jobCount)));
}

// Attaches first..last behind a dependency. A dependency still pending is
// started behind its own dependency with this chain behind it, so a chain of
// groups waiting in the deferred queue or a batch unrolls here.
void JobSystem::AttachContinuation(JobNode* first, JobNode* last, JobCompletionHandle dependency)
{
    for (;;)
    {
        JobGroup* group = dependency.group;
        if (group == nullptr)
            break;
        const uint32_t version = dependency.version;
        JobGroup* const attached = first->group;
        attached->dependencyGroupHint.store(group, std::memory_order_relaxed);
        if (JobGroup* earlier = group->dependencyGroupHint.load(std::memory_order_relaxed))
        {
            earlier->laterJobHint.store(first, std::memory_order_relaxed);
            earlier->laterGroupHint.store(attached, std::memory_order_relaxed);
        }
        uint64_t tag;
        AtomicNode* pending = group->jobList.LoadWithTag(tag);
        if (JobTagIs(tag, version - 2))
        {
            if (pending != nullptr && group->jobList.CloseIfUnchanged(pending, tag) != nullptr)
            {
                if (!group->jobList.AddIfTag(first, last, tag + 1))
                    PushReady(first, last);
                first = static_cast<JobNode*>(pending);
                last = group->lastJob;
                dependency = group->dependency;
                continue;
            }
            // Started by another thread meanwhile: it is running now.
            tag += 1;
        }
        if (JobTagIs(tag, version - 1) && group->jobList.AddIfTag(first, last, tag))
            return;
        break; // done, or done meanwhile
    }
    PushReady(first, last);
}

void JobSystem::ReleaseContinuations(AtomicNode* list, JobNode** sole)
{
    JobNode* first = nullptr;
    JobNode* last = nullptr;
    uint32_t count = 0;
    for (AtomicNode* node = list; node != nullptr;)
    {
        AtomicNode* next = node->Next();
        JobNode* job = static_cast<JobNode*>(node);
        if (job->function == reinterpret_cast<void*>(&SignalWaiter))
        {
            PlatformSemaphore* semaphore = static_cast<PlatformSemaphore*>(job->userData);
            FreeJobNode(job);
            semaphore->Signal();
        }
        else
        {
            if (last != nullptr)
                last->SetNext(job);
            else
                first = job;
            last = job;
            ++count;
        }
        node = next;
    }
    if (first == nullptr)
        return;
    // The only job waiting for the group goes straight to the thread that
    // finished it, without the ready stack's round trip or a wake-up.
    if (count == 1 && sole != nullptr)
    {
        *sole = first;
        return;
    }
    PushReady(first, last);
    WakeWorkers(count);
}

// ---------------------------------------------------------------- execution

int JobSystem::ExecuteJob(JobNode* job, uint64_t doneTag, uint32_t countToSubtract, JobNode** sole,
                          JobRecycleBatch* recycle)
{
    if (recycle != nullptr)
        ++recycle->executed;
    else
        m_PendingJobCount.fetch_sub(1, std::memory_order_relaxed);
    JobGroup* group = job->group;
    if (sole != nullptr)
    {
        // While this job runs, fetch what the next hops of a chain touch:
        // the first continuation, the job and group two links down (the
        // next group was fetched a hop earlier) and this group's holder.
        if (AtomicNode* next = group->jobList.Load())
        {
            PrefetchForWrite(next, sizeof(JobNode));
            if (JobNode* later = group->laterJobHint.load(std::memory_order_relaxed))
                PrefetchForWrite(later, sizeof(JobNode));
            if (JobGroup* laterGroup = group->laterGroupHint.load(std::memory_order_relaxed))
                PrefetchForWrite(laterGroup, sizeof(JobGroup));
        }
        PrefetchForWrite(group->holder.load(std::memory_order_relaxed), sizeof(AtomicNode));
    }
    const uint32_t flags = job->indexAndFlags;
    const uint32_t index = flags & JobNodeFlags::kIndexMask;

    const JobCompletionHandle& dependency =
        (flags & JobNodeFlags::kPerJobDependency) != 0 ? group->perJobDependencies[index] : group->dependency;
    if (dependency.group != nullptr && !dependency.IsCompleted())
        WaitForGroupOn(this, dependency.group, dependency.version, false);

    if ((flags & JobNodeFlags::kPassIndex) != 0)
        reinterpret_cast<JobForEachFunc>(job->function)(job->userData, index);
    else
        reinterpret_cast<JobFunc>(job->function)(job->userData);

    // Read before the count drops: once other threads may finish the group,
    // it can be recycled and reused under this thread's feet.
    const JobFunc completion = group->completionFunction;
    uint32_t remaining = group->remaining.fetch_sub(countToSubtract, std::memory_order_acq_rel) - countToSubtract;
    if (completion != nullptr && (remaining & ~kJobGroupHeldBit) == 1)
    {
        completion(group->completionData);
        remaining = group->remaining.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }

    int finished = 0;
    if ((remaining & ~kJobGroupHeldBit) == 0)
    {
        ReleaseContinuations(group->jobList.ExchangeAndSetTag(doneTag), sole);
        // With the held bit still set the queue or batch that holds the group
        // recycles it when it lets go.
        if (remaining == 0)
        {
            if (recycle != nullptr)
                recycle->AddGroup(group);
            else
                RecycleGroup(group);
        }
        finished = 1;
    }
    if (recycle != nullptr)
        recycle->AddNode(job);
    else
        FreeJobNode(job);
    return finished;
}

int JobSystem::StartGroup(JobGroup* group, JobNode* first, uint64_t pendingTag, uint32_t countToSubtract)
{
    if (group->jobList.CloseIfUnchanged(first, pendingTag) != nullptr)
    {
        const JobCompletionHandle dependency = group->dependency;
        JobNode* last = group->lastJob;
        if (dependency.group != nullptr && !dependency.IsCompleted())
        {
            AttachContinuation(first, last, dependency);
        }
        else if (first == last)
        {
            ExecuteJob(first, pendingTag + 2, countToSubtract);
            return 1;
        }
        else
        {
            PushReady(static_cast<JobNode*>(first->Next()), last);
            ExecuteJob(first, pendingTag + 2, countToSubtract);
            return -1;
        }
    }

    // Not run here: a deferred dispatch still lets go of the group.
    if ((countToSubtract & kJobGroupHeldBit) != 0)
    {
        const uint32_t remaining = group->remaining.fetch_add(kJobGroupHeldBit, std::memory_order_acq_rel) + kJobGroupHeldBit;
        if (remaining == 0)
            RecycleWhenDone(group);
    }
    return 0;
}

bool JobSystem::DispatchDeferredGroup()
{
    AtomicNode* holder = m_DeferredQueue->Dequeue();
    if (holder == nullptr)
        return false;
    // The queue hands out another node than was enqueued; it carries the
    // payload and becomes the group's holder.
    JobGroup* group = static_cast<JobGroup*>(holder->Data(0));
    group->holder.store(holder, std::memory_order_relaxed);

    uint64_t tag;
    AtomicNode* first = group->jobList.LoadWithTag(tag);
    if (first != nullptr && (tag & 1) == 0)
    {
        StartGroup(group, static_cast<JobNode*>(first), tag, kJobGroupHeldBit | 1);
    }
    else
    {
        const uint32_t remaining = group->remaining.fetch_add(kJobGroupHeldBit, std::memory_order_acq_rel) + kJobGroupHeldBit;
        if (remaining == 0)
            RecycleWhenDone(group);
    }
    return true;
}

bool JobSystem::ExecuteReadyJob(bool followDependents)
{
    JobNode* job = static_cast<JobNode*>(m_ReadyStack->Pop());
    if (job == nullptr)
        return false;
    if (!followDependents)
    {
        ExecuteJob(job, job->group->jobList.GetTag() + 1, 1);
        return true;
    }
    JobRecycleBatch recycle;
    do
    {
        JobNode* sole = nullptr;
        ExecuteJob(job, job->group->jobList.GetTag() + 1, 1, &sole, &recycle);
        job = sole;
        if (recycle.count >= kRecycleBatchSize)
            recycle.Flush(m_PendingJobCount);
    } while (job != nullptr);
    recycle.Flush(m_PendingJobCount);
    return true;
}

void* JobSystem::WorkerLoop(void* data)
{
    JobSystem* pool = static_cast<JobSystem*>(data);
    const int idleLimit = g_IdleLoopsOption.GetInt(0);
    pool->m_AwakeWorkerCount.fetch_add(1, std::memory_order_relaxed);
    int emptyAttempts = 0;
    while (pool->m_QuitMode.load(std::memory_order_acquire) != kJobQuitAfterCurrentJob)
    {
        if (pool->ExecuteReadyJob(true) || pool->DispatchDeferredGroup())
        {
            emptyAttempts = 0;
            continue;
        }
        if (pool->m_QuitMode.load(std::memory_order_acquire) == kJobQuitWhenIdle)
            break;
        // Spin a little while there is more work than awake workers: new work
        // usually follows soon and sleeping costs a wake-up.
        if (emptyAttempts < idleLimit &&
            pool->m_PendingJobCount.load(std::memory_order_relaxed) >=
                pool->m_AwakeWorkerCount.load(std::memory_order_relaxed))
        {
            YieldProcessor();
            ++emptyAttempts;
            continue;
        }
        pool->m_AwakeWorkerCount.fetch_sub(1, std::memory_order_relaxed);
        pool->m_WakeSemaphore->WaitForSignal();
        pool->m_AwakeWorkerCount.fetch_add(1, std::memory_order_relaxed);
        emptyAttempts = 0;
    }
    pool->m_AwakeWorkerCount.fetch_sub(1, std::memory_order_relaxed);
    return nullptr;
}

// ---------------------------------------------------------------- waiting

void JobSystem::WaitForGroup(JobGroup* group, uint32_t version)
{
    WaitForGroupOn(this, group, version, true);
}

// pool: whose ready jobs the waiting thread helps with (null: none).
// mayBlock: whether the main thread may sleep on its waiter semaphore; a job
// waiting for its dependency never sleeps.
void JobSystem::WaitForGroupOn(JobSystem* pool, JobGroup* group, uint32_t version, bool mayBlock)
{
    if (group == nullptr)
        return;
    // The main thread yields as an idle worker spins before it sleeps: the
    // work it waits for often ends within that time, and a wake-up is slow.
    int idleLimit = -1;
    int idleLoops = 0;
    for (;;)
    {
        uint64_t tag;
        AtomicNode* first = group->jobList.LoadWithTag(tag);
        if (JobTagIs(tag, version - 2))
        {
            // Nobody has started it: run it here.
            if (pool != nullptr && first != nullptr &&
                pool->StartGroup(group, static_cast<JobNode*>(first), tag, 1) == 1)
                return;
            if (pool == nullptr)
                YieldProcessor();
            continue;
        }
        if (!JobTagIs(tag, version - 1))
            return;

        if (pool != nullptr)
        {
            if (JobNode* job = static_cast<JobNode*>(pool->m_ReadyStack->Pop()))
            {
                JobGroup* jobGroup = job->group;
                if (pool->ExecuteJob(job, jobGroup->jobList.GetTag() + 1, 1) == 1 && jobGroup == group)
                    return;
                continue;
            }
        }
        if (mayBlock && idleLimit < 0)
            idleLimit = Thread::IsMainThread() ? g_IdleLoopsOption.GetInt(0) : 0;
        if (mayBlock && idleLoops++ >= idleLimit && Thread::IsMainThread())
        {
            PlatformSemaphore* semaphore = GetWaiterSemaphore();
            if (RegisterWaiter(group, tag, semaphore))
                semaphore->Wait();
        }
        else
        {
            YieldProcessor();
        }
    }
}

// ---------------------------------------------------------------- main instance

void JobScheduleSingle(JobCompletionHandle& handle, JobFunc function, void* userData, uint32_t flags)
{
    handle.WaitAndClear();
    handle = JobSystem::Get().ScheduleGroup(function, userData, JobCompletionHandle(), flags & kJobScheduleKick);
}

JobCompletionHandle JobSchedule(JobFunc function, void* userData, uint32_t flags)
{
    return JobSystem::Get().ScheduleGroup(function, userData, JobCompletionHandle(), flags & kJobScheduleKick);
}

void JobScheduleAfter(JobCompletionHandle& handle, JobFunc function, void* userData,
                      const JobCompletionHandle& dependency, uint32_t flags)
{
    handle.WaitAndClear();
    handle = JobSystem::Get().ScheduleGroup(function, userData, dependency, flags & kJobScheduleKick);
}

void JobScheduleMultiple(JobCompletionHandle& handle, const JobListEntry* entries, uint32_t count, uint32_t flags)
{
    JobScheduleMultipleAfter(handle, entries, count, JobCompletionHandle(), flags);
}

void JobScheduleMultipleAfter(JobCompletionHandle& handle, const JobListEntry* entries, uint32_t count,
                              const JobCompletionHandle& dependency, uint32_t flags)
{
    handle.WaitAndClear();
    handle = JobSystem::Get().ScheduleListGroup(entries, count, dependency, flags & kJobScheduleKick);
}

void JobScheduleForEach(JobCompletionHandle& handle, JobForEachFunc function, void* userData, uint32_t count,
                        JobFunc completion, uint32_t flags)
{
    JobScheduleForEachAfter(handle, function, userData, count, completion, JobCompletionHandle(), flags);
}

void JobScheduleForEachAfter(JobCompletionHandle& handle, JobForEachFunc function, void* userData, uint32_t count,
                             JobFunc completion, const JobCompletionHandle& dependency, uint32_t flags)
{
    handle.WaitAndClear();
    handle = JobSystem::Get().ScheduleForEachGroup(function, userData, count, completion, dependency,
                                                   flags & kJobScheduleKick);
}
