#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <thread>
#include <vector>

#include "Runtime/Jobs/CappedSemaphore.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobGroup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/tests/JobTestSupport.h"
#include "Runtime/Threads/Thread.h"

namespace
{
TEST(JobSystemWorkerCount, ResolvesRequestsAgainstProcessorCount)
{
    struct Case
    {
        int32_t requested;
        int32_t processors;
        int32_t expected;
    };
    static const Case kCases[] = {
        // -1: one per processor but one, at least one
        {-1, 4, 3},
        {-1, 1, 1},
        {-1, 2, 1},
        {-1, 300, 128},
        // explicit counts are clamped to 1..128
        {500, 4, 128},
        {0, 4, 1},
        {-7, 4, 1},
        {5, 2, 5},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.requested << " on " << c.processors << " processors");
        EXPECT_EQ(JobSystem::ResolveWorkerCount(c.requested, c.processors), c.expected);
    }
}

TEST(CappedSemaphore, CountNeverExceedsMaximumAndSignalsReleaseWaiters)
{
    CappedSemaphore semaphore(3);
    semaphore.Signal(5);
    EXPECT_EQ(semaphore.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        semaphore.WaitForSignal(); // never blocks
    EXPECT_EQ(semaphore.GetCount(), 0);

    std::atomic<int> released{0};
    std::thread waiter([&] {
        semaphore.WaitForSignal();
        released.fetch_add(1);
    });
    while (semaphore.GetCount() != -1)
        sched_yield();
    // Raises -1 by 2: one signal for the waiter, one left in the count.
    semaphore.Signal(2);
    waiter.join();
    EXPECT_EQ(released.load(), 1);
    EXPECT_EQ(semaphore.GetCount(), 1);
}

struct ForEachRecord
{
    static constexpr uint32_t kCount = 5;
    std::atomic<int> hits[kCount] = {};
    std::atomic<int> completions{0};
    std::atomic<int> completedIterations{0};

    static void Iterate(void* data, uint32_t index)
    {
        ForEachRecord* self = static_cast<ForEachRecord*>(data);
        self->hits[index].fetch_add(1);
    }
    static void Complete(void* data)
    {
        ForEachRecord* self = static_cast<ForEachRecord*>(data);
        int done = 0;
        for (const std::atomic<int>& hit : self->hits)
            done += hit.load();
        self->completedIterations.store(done);
        self->completions.fetch_add(1);
    }
};

class JobSystemTest : public MainJobSystemWorkersTest
{
};
INSTANTIATE_TEST_SUITE_P(Workers, JobSystemTest, ::testing::Values(1, 3));

TEST_P(JobSystemTest, SingleJobsRunInBothKickModes)
{
    for (uint32_t flags : {uint32_t(kJobScheduleKick), uint32_t(kJobScheduleDeferred)})
    {
        SCOPED_TRACE(flags);
        std::atomic<int> counter{0};
        JobCompletionHandle handle = JobSchedule(&Increment, &counter, flags);
        EXPECT_NE(handle.group, nullptr);
        handle.Wait();
        EXPECT_TRUE(handle.IsCompleted());
        EXPECT_EQ(counter.load(), 1);
        // Waiting again, or on the empty handle, returns at once.
        handle.WaitAndClear();
        EXPECT_EQ(handle.group, nullptr);
        EXPECT_TRUE(handle.IsCompleted());
    }
}

TEST_P(JobSystemTest, ParallelForRunsEveryIndexOnceThenItsCompletionOnce)
{
    for (uint32_t flags : {uint32_t(kJobScheduleKick), uint32_t(kJobScheduleDeferred)})
    {
        SCOPED_TRACE(flags);
        ForEachRecord record;
        JobCompletionHandle handle;
        JobScheduleForEach(handle, &ForEachRecord::Iterate, &record, ForEachRecord::kCount, &ForEachRecord::Complete,
                           flags);
        handle.Wait();
        // The wait returns only after the completion function has returned,
        // and that ran after every iteration.
        EXPECT_EQ(record.completions.load(), 1);
        EXPECT_EQ(record.completedIterations.load(), int(ForEachRecord::kCount));
        for (uint32_t i = 0; i < ForEachRecord::kCount; ++i)
            EXPECT_EQ(record.hits[i].load(), 1) << "index " << i;
    }
}

TEST_P(JobSystemTest, EmptyListsAndLoopsGiveTheEmptyHandle)
{
    ForEachRecord record;
    JobCompletionHandle handle;
    JobScheduleForEach(handle, &ForEachRecord::Iterate, &record, 0, &ForEachRecord::Complete);
    EXPECT_EQ(handle.group, nullptr);
    JobScheduleMultiple(handle, nullptr, 0);
    EXPECT_EQ(handle.group, nullptr);
    handle.Wait();
    JobCompletionHandle::WaitForAll(nullptr, 0);
    EXPECT_EQ(record.completions.load(), 0);
}

TEST_P(JobSystemTest, JobListRunsEveryEntry)
{
    std::atomic<int> counters[4] = {};
    JobListEntry entries[4];
    for (int i = 0; i < 4; ++i)
        entries[i] = {&Increment, &counters[i]};
    JobCompletionHandle handle;
    JobScheduleMultiple(handle, entries, 4);
    handle.Wait();
    for (const std::atomic<int>& counter : counters)
        EXPECT_EQ(counter.load(), 1);
}

// A chain of parallel-for groups, each depending on the one before; every
// iteration checks that the previous group has fully finished.
struct ChainLink
{
    static constexpr uint32_t kWidth = 8;
    ChainLink* previous = nullptr;
    std::atomic<uint32_t> done{0};
    std::atomic<int> orderViolations{0};

    static void Run(void* data, uint32_t)
    {
        ChainLink* self = static_cast<ChainLink*>(data);
        if (self->previous != nullptr && self->previous->done.load() != kWidth)
            self->orderViolations.fetch_add(1);
        self->done.fetch_add(1);
    }
};

TEST_P(JobSystemTest, DependentGroupsRunInOrderWhateverTheirKickModes)
{
    constexpr int kLinks = 60;
    std::vector<ChainLink> links(kLinks);
    std::vector<JobCompletionHandle> handles(kLinks);
    for (int i = 0; i < kLinks; ++i)
    {
        links[i].previous = i > 0 ? &links[i - 1] : nullptr;
        const JobCompletionHandle dependency = i > 0 ? handles[i - 1] : JobCompletionHandle();
        // Mixed on purpose: a kicked group behind a deferred one starts the
        // deferred one's jobs first.
        const uint32_t flags = (i % 3 == 0) ? kJobScheduleDeferred : kJobScheduleKick;
        JobScheduleForEachAfter(handles[i], &ChainLink::Run, &links[i], ChainLink::kWidth, nullptr, dependency, flags);
    }
    handles[kLinks - 1].Wait();
    for (int i = 0; i < kLinks; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(links[i].done.load(), ChainLink::kWidth);
        EXPECT_EQ(links[i].orderViolations.load(), 0);
        EXPECT_TRUE(handles[i].IsCompleted());
    }
}

// One-job groups, each the only dependent of the one before, except that
// every fifth link also has a side job: a finished job hands its sole
// dependent straight on, and several dependents still all become ready.
struct SingleLink
{
    SingleLink* previous = nullptr;
    std::atomic<int> runs{0};
    std::atomic<int> sideRuns{0};
    std::atomic<int> orderViolations{0};

    static void Run(void* data)
    {
        SingleLink* self = static_cast<SingleLink*>(data);
        if (self->previous != nullptr && self->previous->runs.load() != 1)
            self->orderViolations.fetch_add(1);
        // 1: a side job this link also waits for has not run yet.
        if (self->sideRuns.load() == 1)
            self->orderViolations.fetch_add(1);
        self->runs.fetch_add(1);
    }
    static void Side(void* data)
    {
        SingleLink* self = static_cast<SingleLink*>(data);
        if (self->runs.load() != 1)
            self->orderViolations.fetch_add(1);
        self->sideRuns.fetch_add(1);
    }
};

TEST_P(JobSystemTest, ChainsOfSingleJobsRunInOrderWithTheirSideJobs)
{
    constexpr int kLinks = 200;
    std::vector<SingleLink> links(kLinks);
    std::vector<JobCompletionHandle> handles(kLinks), sides(kLinks);
    // Held back until the chain is built, so that every link waits for the
    // one before it as a continuation.
    Gate gate;
    JobCompletionHandle previous = JobSchedule(&Gate::Hold, &gate);
    for (int i = 0; i < kLinks; ++i)
    {
        links[i].previous = i > 0 ? &links[i - 1] : nullptr;
        JobScheduleAfter(handles[i], &SingleLink::Run, &links[i], previous);
        if (i % 5 == 0)
            JobScheduleAfter(sides[i], &SingleLink::Side, &links[i], handles[i]);
        previous = handles[i];
    }
    gate.Open();
    handles[kLinks - 1].Wait();
    JobCompletionHandle::WaitForAll(sides.data(), kLinks);
    for (int i = 0; i < kLinks; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(links[i].runs.load(), 1);
        EXPECT_EQ(links[i].sideRuns.load(), i % 5 == 0 ? 1 : 0);
        EXPECT_EQ(links[i].orderViolations.load(), 0);
    }
}

// A chain that grows while it runs: links are attached behind a tail that
// may be pending, running or already done, and every seventh link waits for
// two parents (the link before and a side job) through a combined handle.
// The jobs a worker follows one after another leave the pending count
// together; it still comes back to 0.
TEST_P(JobSystemTest, ChainGrowingWhileItRunsKeepsItsOrderAndPendingCount)
{
    constexpr int kLinks = 400;
    std::vector<SingleLink> links(kLinks);
    std::vector<JobCompletionHandle> handles(kLinks);
    std::vector<JobCompletionHandle> sides(kLinks);
    // The first links wait behind a held job; the rest are attached while
    // a worker follows the chain.
    Gate gate;
    const JobCompletionHandle start = JobSchedule(&Gate::Hold, &gate);
    for (int i = 0; i < kLinks; ++i)
    {
        if (i == 100)
            gate.Open();
        SingleLink& link = links[i];
        link.previous = i > 0 ? &links[i - 1] : nullptr;
        JobCompletionHandle dependency = i > 0 ? handles[i - 1] : start;
        if (i % 7 == 3)
        {
            // Set to 1 now, to 2 by the side job.
            link.sideRuns.store(1);
            sides[i] = JobSchedule(&Increment, &link.sideRuns);
            const JobCompletionHandle parents[2] = {dependency, sides[i]};
            dependency = JobSystem::Get().CombineDependencies(nullptr, nullptr, parents, 2);
        }
        JobScheduleAfter(handles[i], &SingleLink::Run, &link, dependency);
    }
    handles[kLinks - 1].Wait();
    JobCompletionHandle::WaitForAll(sides.data(), kLinks);
    for (int i = 0; i < kLinks; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(links[i].runs.load(), 1);
        EXPECT_EQ(links[i].sideRuns.load(), i % 7 == 3 ? 2 : 0);
        EXPECT_EQ(links[i].orderViolations.load(), 0);
    }
    // The worker hands its count back right after its last job; give it the
    // moment it needs.
    for (int spins = 0; spins < 1000000 && JobSystem::Get().GetPendingJobCount() != 0; ++spins)
        sched_yield();
    EXPECT_EQ(JobSystem::Get().GetPendingJobCount(), 0);
}

struct Combined
{
    std::atomic<int> counters[3] = {};
    std::atomic<int> completions{0};
    std::atomic<int> sumAtCompletion{0};

    static void Complete(void* data)
    {
        Combined* self = static_cast<Combined*>(data);
        self->sumAtCompletion.store(self->counters[0] + self->counters[1] + self->counters[2]);
        self->completions.fetch_add(1);
    }
};

TEST_P(JobSystemTest, CombinedHandleCompletesAfterAllOfItsHandles)
{
    Combined combined;
    JobCompletionHandle handles[4];
    for (int i = 0; i < 3; ++i)
        handles[i] = JobSchedule(&Increment, &combined.counters[i], i == 1 ? kJobScheduleDeferred : kJobScheduleKick);
    // The empty handle among them is simply met.
    JobCompletionHandle all =
        JobSystem::Get().CombineDependencies(&Combined::Complete, &combined, handles, 4);
    all.Wait();
    EXPECT_EQ(combined.completions.load(), 1);
    EXPECT_EQ(combined.sumAtCompletion.load(), 3);

    std::atomic<int> counter{0};
    JobCompletionHandle more[3];
    for (JobCompletionHandle& handle : more)
        handle = JobSchedule(&Increment, &counter);
    JobCompletionHandle::WaitForAll(more, 3);
    EXPECT_EQ(counter.load(), 3);
}

void RecordThread(void* data)
{
    *static_cast<pthread_t*>(data) = pthread_self();
}

TEST(JobSystemWaiting, WaitingThreadRunsWorkNoWorkerIsFreeFor)
{
    JobSystem::Create("Test Job System", "Worker Thread", 1);
    Gate gate;
    JobCompletionHandle blocker = JobSchedule(&Gate::Hold, &gate);
    gate.WaitUntilHeld();

    // ExecuteOneJob serves spin-waits: with the only worker held, the kicked
    // job can only run here.
    std::atomic<int> counter{0};
    JobCompletionHandle kicked = JobSchedule(&Increment, &counter);
    EXPECT_TRUE(JobSystem::ExecuteOneJob());
    EXPECT_EQ(counter.load(), 1);
    EXPECT_TRUE(kicked.IsCompleted());
    EXPECT_FALSE(JobSystem::ExecuteOneJob());

    // A wait helps the same way: it takes the kicked group from the ready
    // stack, and starts the deferred one itself.
    for (uint32_t flags : {uint32_t(kJobScheduleKick), uint32_t(kJobScheduleDeferred)})
    {
        SCOPED_TRACE(flags);
        pthread_t ranOn{};
        JobCompletionHandle handle = JobSchedule(&RecordThread, &ranOn, flags);
        handle.Wait();
        EXPECT_TRUE(pthread_equal(ranOn, pthread_self()));
    }

    // The worker later dequeues the deferred group only to let go of it.
    gate.Open();
    blocker.Wait();
    JobSystem::DestroyDefault();
}

struct Sequenced
{
    Gate gate;
    std::atomic<bool> firstDone{false};

    static void First(void* data)
    {
        Sequenced* self = static_cast<Sequenced*>(data);
        Gate::Hold(&self->gate);
        self->firstDone.store(true);
    }
};

TEST_F(MainJobSystemTest, SchedulingIntoABusyHandleWaitsForItsJob)
{
    StartJobSystem(2);
    Sequenced sequenced;
    JobCompletionHandle handle;
    JobScheduleSingle(handle, &Sequenced::First, &sequenced);
    std::thread opener([&] {
        sequenced.gate.WaitUntilHeld();
        sequenced.gate.Open();
    });
    std::atomic<int> counter{0};
    JobScheduleSingle(handle, &Increment, &counter);
    // Returned only once the first job was done.
    EXPECT_TRUE(sequenced.firstDone.load());
    handle.Wait();
    EXPECT_EQ(counter.load(), 1);
    opener.join();
}

TEST_F(MainJobSystemTest, HandleOfAnEarlierRunOfARecycledGroupIsComplete)
{
    StartJobSystem(1);
    std::atomic<int> counter{0};
    JobCompletionHandle earlier = JobSchedule(&Increment, &counter);
    earlier.Wait();

    // A group goes back to the pool just after its waiters are released.
    // Keep every other group busy until the pool hands the same one out again.
    Gate gate;
    std::vector<JobCompletionHandle> others;
    JobCompletionHandle later;
    for (int attempt = 0; attempt < 10000; ++attempt)
    {
        later = JobSchedule(&Gate::Hold, &gate, kJobScheduleDeferred);
        if (later.group == earlier.group)
            break;
        others.push_back(later);
        sched_yield();
    }
    ASSERT_EQ(later.group, earlier.group);
    EXPECT_NE(later.version, earlier.version);
    EXPECT_TRUE(earlier.IsCompleted());
    earlier.Wait(); // returns at once
    EXPECT_FALSE(later.IsCompleted());
    gate.Open();
    later.Wait();
    EXPECT_TRUE(later.IsCompleted());
    JobCompletionHandle::WaitForAll(others.data(), int(others.size()));
}

TEST_F(MainJobSystemTest, HandlesStayRightAfterTheirGroupsTagPasses32Bits)
{
    StartJobSystem(1);
    // A batch keeps its group pending on this thread, so its tag can be put
    // just past 2^32 before anything runs.
    std::atomic<int> counter{0};
    JobBatch batch;
    batch.Init();
    JobCompletionHandle handle;
    batch.ScheduleJob(handle, &Increment, &counter);
    JobGroup* group = handle.group;
    group->jobList.Reset(group->jobList.Load(), uint64_t(1) << 32);
    handle.version = uint32_t((uint64_t(1) << 32) + 2);

    EXPECT_FALSE(handle.IsCompleted());
    batch.Kick();
    handle.Wait();
    EXPECT_TRUE(handle.IsCompleted());
    EXPECT_EQ(counter.load(), 1);
}

TEST(JobSystemShutdown, QuitWhenIdleStillRunsQueuedGroupsAndHappensOnce)
{
    std::atomic<int> counter{0};
    {
        JobSystem pool(1, 32768, -1, "Test Pool", "Test Worker");
        Gate gate;
        JobCompletionHandle blocker = pool.ScheduleGroup(&Gate::Hold, &gate, JobCompletionHandle(), kJobScheduleKick);
        gate.WaitUntilHeld();
        for (int i = 0; i < 10; ++i)
            pool.ScheduleGroup(&Increment, &counter, JobCompletionHandle(), kJobScheduleDeferred);
        std::thread opener([&] {
            Thread::Sleep(0.01);
            gate.Open();
        });
        pool.Shutdown(kJobQuitWhenIdle);
        opener.join();
        EXPECT_EQ(counter.load(), 10);
        EXPECT_TRUE(blocker.IsCompleted());
        pool.Shutdown(kJobQuitAfterCurrentJob); // does nothing
        EXPECT_EQ(pool.GetWorkerCount(), 1);
    }
}

TEST(JobSystemShutdown, SecondPoolStopsWhileTheFirstKeepsScheduling)
{
    JobSystem::Create("Test Job System", "Worker Thread", 2);
    std::atomic<int> counter{0};
    std::atomic<bool> stop{false};
    std::thread scheduler([&] {
        while (!stop.load())
        {
            JobCompletionHandle handle = JobSchedule(&Increment, &counter);
            handle.Wait();
        }
    });
    for (int round = 0; round < 20; ++round)
    {
        JobSystem pool(2, 32768, -1, "Second Pool", "Second Worker");
        pool.ScheduleGroup(&Increment, &counter, JobCompletionHandle(), kJobScheduleKick).Wait();
        pool.Shutdown(kJobQuitWhenIdle);
    }
    stop.store(true);
    scheduler.join();
    EXPECT_GT(counter.load(), 20);
    JobSystem::DestroyDefault();
}
} // namespace

namespace
{
// Several threads schedule groups of every kind, each depending on a random
// earlier group of the same thread, in random kick modes, and wait on random
// ones. Every group checks at its start that its dependency has finished.
struct StressGroup
{
    StressGroup* dependency = nullptr;
    uint32_t width = 1;
    std::atomic<uint32_t> done{0};
    std::atomic<int> early{0};
    std::atomic<int> completions{0};

    void Check()
    {
        if (dependency != nullptr && dependency->done.load() != dependency->width)
            early.fetch_add(1);
    }
    static void Single(void* data)
    {
        StressGroup* self = static_cast<StressGroup*>(data);
        self->Check();
        self->done.fetch_add(1);
    }
    static void Each(void* data, uint32_t)
    {
        Single(data);
    }
    static void Complete(void* data)
    {
        static_cast<StressGroup*>(data)->completions.fetch_add(1);
    }
};

TEST_P(JobSystemTest, ManySchedulingThreadsWithDependencies)
{
    constexpr int kThreads = 3;
    constexpr int kGroups = 300;
    std::vector<std::vector<StressGroup>> groups(kThreads);
    std::vector<std::vector<JobCompletionHandle>> handles(kThreads);
    std::vector<std::thread> schedulers;
    for (int t = 0; t < kThreads; ++t)
    {
        groups[t] = std::vector<StressGroup>(kGroups);
        handles[t].resize(kGroups);
        schedulers.emplace_back([&, t] {
            uint32_t random = 12345u + uint32_t(t) * 7919u;
            auto next = [&random] { return random = random * 1664525u + 1013904223u; };
            for (int i = 0; i < kGroups; ++i)
            {
                StressGroup& group = groups[t][i];
                const int dependencyIndex = i > 0 ? int(next() % uint32_t(i)) : -1;
                const JobCompletionHandle dependency = dependencyIndex >= 0 ? handles[t][dependencyIndex] : JobCompletionHandle();
                group.dependency = dependencyIndex >= 0 ? &groups[t][dependencyIndex] : nullptr;
                const uint32_t flags = (next() >> 8) & 1;
                switch ((next() >> 8) % 3)
                {
                    case 0:
                        JobScheduleAfter(handles[t][i], &StressGroup::Single, &group, dependency, flags);
                        break;
                    case 1:
                        group.width = 1 + (next() >> 8) % 20;
                        JobScheduleForEachAfter(handles[t][i], &StressGroup::Each, &group, group.width,
                                                &StressGroup::Complete, dependency, flags);
                        break;
                    default:
                    {
                        group.width = 3;
                        const JobListEntry entries[3] = {{&StressGroup::Single, &group},
                                                         {&StressGroup::Single, &group},
                                                         {&StressGroup::Single, &group}};
                        JobScheduleMultipleAfter(handles[t][i], entries, 3, dependency, flags);
                        break;
                    }
                }
                if ((next() >> 8) % 16 == 0)
                    handles[t][next() % uint32_t(i + 1)].Wait();
            }
            JobCompletionHandle::WaitForAll(handles[t].data(), kGroups);
        });
    }
    for (std::thread& scheduler : schedulers)
        scheduler.join();

    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kGroups; ++i)
        {
            SCOPED_TRACE(testing::Message() << "thread " << t << " group " << i);
            const StressGroup& group = groups[t][i];
            ASSERT_EQ(group.done.load(), group.width);
            ASSERT_EQ(group.early.load(), 0);
            ASSERT_LE(group.completions.load(), 1);
            ASSERT_TRUE(handles[t][i].IsCompleted());
        }
}
} // namespace
