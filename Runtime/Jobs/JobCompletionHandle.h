#pragma once
// What code that schedules or waits for jobs needs to name them: the job
// function types and the completion handle. Kept free of the job system's
// internals because components hold handles as members.

#include <cstdint>

struct JobGroup;

// A job is a function and a user-data pointer; parallel-for jobs also get
// their iteration index.
typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, uint32_t index);

// One entry of a job list (JobScheduleMultiple).
struct JobListEntry
{
    JobFunc function;
    void* userData;
};

// Names one run of a job group: the group and the tag it will have when that
// run is done. Groups are pooled and reused, and every run moves the tag on,
// so a handle kept from an earlier run simply reads as complete. The empty
// handle (null, 0) is always complete.
struct JobCompletionHandle
{
    JobGroup* group = nullptr;
    uint32_t version = 0;

    bool IsCompleted() const;
    // Waits (helping with other jobs meanwhile) and keeps the handle.
    void Wait() const;
    void WaitAndClear()
    {
        Wait();
        Clear();
    }
    void Clear()
    {
        group = nullptr;
        version = 0;
    }

    // Waits until every handle has completed; count 0 does nothing.
    static void WaitForAll(const JobCompletionHandle* handles, int count);

    bool operator==(const JobCompletionHandle& other) const
    {
        return group == other.group && version == other.version;
    }
    bool operator!=(const JobCompletionHandle& other) const { return !(*this == other); }
};
