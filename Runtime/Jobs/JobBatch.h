#pragma once
// Collects job groups on one thread and submits them to the main job system
// together: when the kick limit is reached, on Kick, or on Finish (also at
// the end of the batch's scope). Until then every group of the batch is held
// (it cannot be recycled) and waits, pending, for a worker; a thread that
// waits for one of its handles runs it itself.

#include <cstdint>

#include "Runtime/Jobs/JobCompletionHandle.h"

class JobBatch
{
public:
    JobBatch() = default;
    ~JobBatch() { Finish(); }
    JobBatch(const JobBatch&) = delete;
    JobBatch& operator=(const JobBatch&) = delete;

    // kickLimit: -1 no limit, -2 the main job system's worker count,
    // otherwise the number of jobs after which the batch kicks itself. The
    // flags have no effect.
    void Init(uint32_t flags = 0, int32_t kickLimit = -1);

    // Both first wait for the job still held in the handle. An empty
    // dependency stands for the batch's default dependency.
    void ScheduleJob(JobCompletionHandle& handle, JobFunc function, void* userData,
                     const JobCompletionHandle& dependency = JobCompletionHandle());
    void ScheduleForEach(JobCompletionHandle& handle, JobForEachFunc function, void* userData, uint32_t count,
                         JobFunc completion, const JobCompletionHandle& dependency = JobCompletionHandle());
    // Count 0 gives the empty handle; one handle, or all equal, gives that
    // handle; otherwise the batch is kicked and the handles combined.
    void CombineDependencies(JobCompletionHandle& combined, const JobCompletionHandle* handles, int count);

    void Kick();
    void Finish()
    {
        if (m_FirstGroup != nullptr)
            Kick();
    }

    bool IsEmpty() const { return m_FirstGroup == nullptr; }
    int32_t GetKickLimit() const { return m_KickLimit; }

    // The process-wide batch (kick limit -1) of the main job system.
    static void CreateGlobal();
    static void DestroyGlobal();

private:
    void Add(JobGroup* group, uint32_t jobCount, JobCompletionHandle& handle);

    JobGroup* m_FirstGroup = nullptr;
    JobGroup* m_LastGroup = nullptr;
    JobCompletionHandle m_DefaultDependency;
    int32_t m_KickLimit = -1;
    int32_t m_JobsSinceKick = 0;
};

// Null when it does not exist.
JobBatch* GetGlobalJobBatch();
