#pragma once
// Internal to the job system, its batches and their tests: the pooled job
// node and job group records.

#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/JobCompletionHandle.h"
#include "Runtime/Threads/AtomicList.h"
#include "Runtime/Threads/AtomicNode.h"

// Index-and-flags word of a job node.
namespace JobNodeFlags
{
constexpr uint32_t kIndexMask = 0x1fffffffu;
// Call the function with the index: function(userData, index).
constexpr uint32_t kPassIndex = 1u << 29;
// Job of a parallel-for, list or combining group (not read by the scheduler).
constexpr uint32_t kMultiJob = 1u << 30;
// Depend on the group's per-job dependency at the job's index.
constexpr uint32_t kPerJobDependency = 1u << 31;
} // namespace JobNodeFlags

// One job. Linked through the AtomicNode link into a group's chain, the ready
// stack, a continuation list or the node pool. A waiter node (function
// SignalWaiter, user data a PlatformSemaphore) has no group.
struct JobNode : AtomicNode
{
    void* function = nullptr; // JobFunc, or JobForEachFunc with kPassIndex
    void* userData = nullptr;
    uint32_t indexAndFlags = 0;
    JobGroup* group = nullptr;
};

// Remaining-count bit that keeps a group from being recycled while the
// deferred-group queue or a JobBatch still refers to it.
constexpr uint32_t kJobGroupHeldBit = 0x80000000u;

// A group of jobs: one job, a list, a parallel-for or a combination of
// handles. Its job list pairs a pointer with a tag; with the tag T it has when
// its jobs are attached, T means pending (the list is the group's own chain),
// T+1 running (the list holds continuations: chains and waiter nodes that wait
// for the group) and T+2 done (a handle of this run has version T+2).
struct alignas(16) JobGroup
{
    AtomicList jobList;
    // Jobs not yet finished, +1 while a completion function has not run, and
    // kJobGroupHeldBit.
    std::atomic<uint32_t> remaining{0};
    JobNode* lastJob = nullptr;
    JobFunc completionFunction = nullptr;
    void* completionData = nullptr;
    // Payload word 0 points back to this group. Atomic because a thread
    // running one of the group's jobs reads it early to fetch it, while the
    // queue that held the group may still be handing over a new one.
    std::atomic<AtomicNode*> holder{nullptr};
    // Combining groups only; allocated under the temporary-job label.
    JobCompletionHandle* perJobDependencies = nullptr;
    JobCompletionHandle dependency;
    uint32_t dependencyCount = 0;
    uint8_t kickMode = 0;
    // Hints for a thread that follows a chain of sole dependents, read only
    // to fetch memory early and possibly stale: the job and group attached
    // two links down the chain behind this run, and the group this run was
    // attached behind.
    std::atomic<JobNode*> laterJobHint{nullptr};
    std::atomic<JobGroup*> laterGroupHint{nullptr};
    std::atomic<JobGroup*> dependencyGroupHint{nullptr};

    // Job nodes of a submission: the remaining count without the held bit
    // and without the completion function's share.
    uint32_t JobCount() const
    {
        const uint32_t count = remaining.load(std::memory_order_acquire) & ~kJobGroupHeldBit;
        return completionFunction != nullptr && count > 0 ? count - 1 : count;
    }
};

// Tags are 64-bit while handle versions are 32-bit: both are compared on
// their low 32 bits, so a handle stays right after its group's tag has
// passed 2^32.
inline bool JobTagIs(uint64_t tag, uint32_t value)
{
    return uint32_t(tag) == value;
}
