#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>

#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/tests/JobTestSupport.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
void IncrementForEach(void* counter, uint32_t)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
}

class JobBatchTest : public MainJobSystemTest
{
protected:
    void SetUp() override { StartJobSystem(3); }
};

TEST_F(JobBatchTest, KickLimitDecidesWhenTheBatchSubmits)
{
    std::atomic<int> counter{0};
    JobCompletionHandle handles[64];
    {
        JobBatch batch;
        batch.Init(0, 64);
        for (int i = 0; i < 63; ++i)
            batch.ScheduleJob(handles[i], &Increment, &counter);
        EXPECT_FALSE(batch.IsEmpty());
        // Nothing was submitted: no worker can have run these.
        EXPECT_EQ(counter.load(), 0);
        batch.ScheduleJob(handles[63], &Increment, &counter);
        EXPECT_TRUE(batch.IsEmpty()); // the 64th job kicked it
    }
    JobCompletionHandle::WaitForAll(handles, 64);
    EXPECT_EQ(counter.load(), 64);

    // A parallel-for of 100 against a limit of 64 kicks when it is added.
    JobBatch batch;
    batch.Init(0, 64);
    JobCompletionHandle loop;
    batch.ScheduleForEach(loop, &IncrementForEach, &counter, 100, nullptr);
    EXPECT_TRUE(batch.IsEmpty());
    loop.Wait();
    EXPECT_EQ(counter.load(), 164);
}

TEST_F(JobBatchTest, WithoutLimitOnlyKickOrTheEndOfScopeSubmits)
{
    std::atomic<int> counter{0};
    JobCompletionHandle first;
    JobCompletionHandle second;
    {
        JobBatch batch;
        batch.Init(0, -1);
        for (int i = 0; i < 200; ++i)
            batch.ScheduleJob(first, &Increment, &counter); // each waits for the one before
        EXPECT_EQ(counter.load(), 199); // ...and ran it itself: it was never submitted
        EXPECT_FALSE(batch.IsEmpty());
        batch.Kick();
        EXPECT_TRUE(batch.IsEmpty());
        batch.ScheduleForEach(second, &IncrementForEach, &counter, 10, nullptr);
        EXPECT_FALSE(batch.IsEmpty());
    }
    first.Wait();
    second.Wait();
    EXPECT_EQ(counter.load(), 210);
}

TEST_F(JobBatchTest, MinusTwoLimitIsTheWorkerCount)
{
    JobBatch batch;
    batch.Init(0, -2);
    EXPECT_EQ(batch.GetKickLimit(), 3);
}

struct Ordered
{
    std::atomic<int> step{0};
    std::atomic<int> violations{0};
    int expected = 0;
};

struct OrderedJob
{
    Ordered* shared;
    int position;

    static void Run(void* data)
    {
        OrderedJob* self = static_cast<OrderedJob*>(data);
        if (self->shared->step.load() != self->position)
            self->shared->violations.fetch_add(1);
        self->shared->step.fetch_add(1);
    }
};

TEST_F(JobBatchTest, DependenciesInsideOneBatchHold)
{
    Ordered shared;
    OrderedJob jobs[20];
    JobCompletionHandle handles[20];
    {
        JobBatch batch;
        batch.Init();
        for (int i = 0; i < 20; ++i)
        {
            jobs[i] = {&shared, i};
            batch.ScheduleJob(handles[i], &OrderedJob::Run, &jobs[i], i > 0 ? handles[i - 1] : JobCompletionHandle());
        }
    }
    handles[19].Wait();
    EXPECT_EQ(shared.step.load(), 20);
    EXPECT_EQ(shared.violations.load(), 0);
}

TEST_F(JobBatchTest, CombiningEqualHandlesNeitherKicksNorAllocates)
{
    std::atomic<int> counter{0};
    JobBatch batch;
    batch.Init();
    JobCompletionHandle handle;
    batch.ScheduleJob(handle, &Increment, &counter);

    JobCompletionHandle copies[3] = {handle, handle, handle};
    JobCompletionHandle combined;
    batch.CombineDependencies(combined, copies, 3);
    EXPECT_EQ(combined, handle);
    EXPECT_FALSE(batch.IsEmpty());
    batch.CombineDependencies(combined, copies, 0);
    EXPECT_EQ(combined, JobCompletionHandle());

    // Different handles: the batch is kicked and a new handle combines them.
    JobCompletionHandle other;
    batch.ScheduleJob(other, &Increment, &counter);
    JobCompletionHandle pair[2] = {handle, other};
    batch.CombineDependencies(combined, pair, 2);
    EXPECT_TRUE(batch.IsEmpty());
    EXPECT_NE(combined, handle);
    combined.Wait();
    EXPECT_TRUE(handle.IsCompleted());
    EXPECT_TRUE(other.IsCompleted());
    EXPECT_EQ(counter.load(), 2);
}

TEST(JobBatchGlobal, LastKickAfterStopDoesNotTouchFreedMemory)
{
    JobSystem::CreateDefault();
    ASSERT_NE(GetGlobalJobBatch(), nullptr);
    std::atomic<int> counter{0};
    JobCompletionHandle handle;
    GetGlobalJobBatch()->ScheduleJob(handle, &Increment, &counter);
    JobSystem::StopDefault(); // kicks it: the job may still run before the workers stop
    JobCompletionHandle late;
    GetGlobalJobBatch()->ScheduleJob(late, &Increment, &counter);
    JobSystem::DestroyDefault(); // kicks into a stopped pool
    EXPECT_EQ(GetGlobalJobBatch(), nullptr);
    EXPECT_LE(counter.load(), 1);
}
} // namespace

namespace
{
TEST(JobBatchGlobal, KickedWheneverItsCallbackListRuns)
{
    // The start-up pass registers the kick in the camera pre-render list.
    RuntimeInitCallbacks::RunInit();
    JobSystem::CreateDefault();
    std::atomic<int> counter{0};
    JobCompletionHandle handle;
    GetGlobalJobBatch()->ScheduleJob(handle, &Increment, &counter);
    EXPECT_FALSE(GetGlobalJobBatch()->IsEmpty());

    alignas(16) char camera[64] = {};
    GetGlobalCallbacks().cameraPreRender.Invoke(*reinterpret_cast<Camera*>(camera));
    EXPECT_TRUE(GetGlobalJobBatch()->IsEmpty());
    handle.Wait();
    EXPECT_EQ(counter.load(), 1);
    JobSystem::StopDefault();
    JobSystem::DestroyDefault();
}
} // namespace
