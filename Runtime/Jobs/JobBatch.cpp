#include "Runtime/Jobs/JobBatch.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobGroup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
JobBatch* g_GlobalBatch = nullptr;

// Work put into the global batch must not wait for someone to remember it:
// every camera's pre-render kicks it.
void KickGlobalBatch(Camera&)
{
    if (g_GlobalBatch != nullptr)
        g_GlobalBatch->Kick();
}

void RegisterGlobalBatchKick(void*)
{
    GetGlobalCallbacks().cameraPreRender.Register(&KickGlobalBatch);
}

void UnregisterGlobalBatchKick(void*)
{
    GetGlobalCallbacks().cameraPreRender.Unregister(&KickGlobalBatch);
}

RuntimeInitCallbacks::StaticRegistration g_GlobalBatchKickRegistration(&RegisterGlobalBatchKick,
                                                                       &UnregisterGlobalBatchKick, 0);
} // namespace

JobBatch* GetGlobalJobBatch()
{
    return g_GlobalBatch;
}

void JobBatch::CreateGlobal()
{
    if (g_GlobalBatch != nullptr)
        return;
    g_GlobalBatch = BRUME_NEW(JobBatch, kMemJobScheduler)();
    g_GlobalBatch->Init(0, -1);
}

void JobBatch::DestroyGlobal()
{
    JobBatch* batch = g_GlobalBatch;
    g_GlobalBatch = nullptr;
    BRUME_DELETE(batch, kMemJobScheduler); // finishes what it still holds
}

void JobBatch::Init(uint32_t, int32_t kickLimit)
{
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
    m_JobsSinceKick = 0;
    if (kickLimit == -2)
    {
        const int32_t workers = GetJobWorkerCount();
        kickLimit = workers > 0 ? workers : 1;
    }
    m_KickLimit = kickLimit;
}

void JobBatch::ScheduleJob(JobCompletionHandle& handle, JobFunc function, void* userData,
                           const JobCompletionHandle& dependency)
{
    handle.WaitAndClear();
    JobGroup* group = JobSystem::CreateGroup(1, dependency.group != nullptr ? dependency : m_DefaultDependency);
    JobNode* job = group->lastJob;
    job->function = reinterpret_cast<void*>(function);
    job->userData = userData;
    job->indexAndFlags = 0;
    Add(group, 1, handle);
}

void JobBatch::ScheduleForEach(JobCompletionHandle& handle, JobForEachFunc function, void* userData, uint32_t count,
                               JobFunc completion, const JobCompletionHandle& dependency)
{
    handle.WaitAndClear();
    if (count == 0)
        return;
    JobGroup* group = JobSystem::CreateForEachGroup(function, userData, count, completion,
                                                    dependency.group != nullptr ? dependency : m_DefaultDependency);
    Add(group, count, handle);
}

void JobBatch::Add(JobGroup* group, uint32_t jobCount, JobCompletionHandle& handle)
{
    group->kickMode = 0;
    group->remaining.fetch_or(kJobGroupHeldBit, std::memory_order_acq_rel);
    AtomicNode* holder = group->holder;
    holder->SetNext(nullptr);
    if (m_LastGroup != nullptr)
        m_LastGroup->holder.load(std::memory_order_relaxed)->SetNext(holder);
    else
        m_FirstGroup = group;
    m_LastGroup = group;
    handle = JobCompletionHandle{group, uint32_t(group->jobList.GetTag() + 2)};

    m_JobsSinceKick += int32_t(jobCount);
    if (m_KickLimit != -1 && m_JobsSinceKick >= m_KickLimit)
        Kick();
}

void JobBatch::Kick()
{
    if (m_FirstGroup == nullptr || m_JobsSinceKick < 1)
        return;
    AtomicNode* first = m_FirstGroup->holder;
    AtomicNode* last = m_LastGroup->holder;
    uint32_t jobCount = 0;
    for (AtomicNode* holder = first;; holder = holder->Next())
    {
        jobCount += static_cast<JobGroup*>(holder->Data(0))->JobCount();
        if (holder == last)
            break;
        if (holder->Next() == nullptr)
        {
            last = holder;
            break;
        }
    }
    JobSystem::Get().EnqueueDeferred(first, last, jobCount);
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
    m_JobsSinceKick = 0;
}

void JobBatch::CombineDependencies(JobCompletionHandle& combined, const JobCompletionHandle* handles, int count)
{
    if (count <= 0)
    {
        combined = JobCompletionHandle();
        return;
    }
    bool allEqual = true;
    for (int i = 1; i < count && allEqual; ++i)
        allEqual = handles[i] == handles[0];
    if (allEqual)
    {
        combined = handles[0];
        return;
    }
    Kick();
    combined = JobSystem::Get().CombineDependencies(nullptr, nullptr, handles, count);
}
