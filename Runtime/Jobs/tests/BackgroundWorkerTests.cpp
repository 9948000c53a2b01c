#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <vector>

#include "Runtime/Jobs/BackgroundWorker.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/tests/JobTestSupport.h"

namespace
{
// Records on which thread and in which order the callbacks ran.
struct CallbackLog
{
    std::vector<int> order;
    int offMainThread = 0;
};

struct Delivery
{
    CallbackLog* log;
    int number;

    static void OnMainThread(void* data)
    {
        Delivery* self = static_cast<Delivery*>(data);
        self->log->order.push_back(self->number);
        if (!pthread_equal(pthread_self(), s_MainThread))
            ++self->log->offMainThread;
    }
    static pthread_t s_MainThread;
};
pthread_t Delivery::s_MainThread;

struct BackgroundTask
{
    BackgroundWorker* worker;
    Delivery* deliveries;
    int count;

    // Runs on a background thread; hands its results to the main thread.
    static void Run(void* data)
    {
        BackgroundTask* self = static_cast<BackgroundTask*>(data);
        for (int i = 0; i < self->count; ++i)
            self->worker->QueueMainThreadCallback(&Delivery::OnMainThread, &self->deliveries[i]);
    }
};

class BackgroundWorkerTest : public MainJobSystemTest
{
protected:
    void SetUp() override
    {
        StartJobSystem(1);
        Delivery::s_MainThread = pthread_self();
    }
};

TEST_F(BackgroundWorkerTest, CallbacksQueuedByBackgroundJobsRunOnTheMainThreadInOrder)
{
    BackgroundWorker worker(4);
    CallbackLog log;
    Delivery deliveries[5];
    for (int i = 0; i < 5; ++i)
        deliveries[i] = {&log, i};
    BackgroundTask task{&worker, deliveries, 5};

    JobCompletionHandle handle = worker.ScheduleJob(&BackgroundTask::Run, &task, JobCompletionHandle(), kJobScheduleKick);
    handle.Wait();
    EXPECT_TRUE(log.order.empty()); // nothing runs until the main thread asks
    worker.RunMainThreadCallbacks();
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(log.offMainThread, 0);
    worker.RunMainThreadCallbacks();
    EXPECT_EQ(log.order.size(), 5u);
}

TEST_F(BackgroundWorkerTest, BackgroundJobWaitsForAMainPoolDependency)
{
    BackgroundWorker worker(2);
    Gate gate;
    JobCompletionHandle first = JobSchedule(&Gate::Hold, &gate);
    std::atomic<int> counter{0};
    JobCompletionHandle second = worker.ScheduleJob(&Increment, &counter, first, kJobScheduleDeferred);
    gate.WaitUntilHeld();
    EXPECT_FALSE(second.IsCompleted());
    EXPECT_EQ(counter.load(), 0);
    gate.Open();
    second.Wait();
    EXPECT_EQ(counter.load(), 1);
    EXPECT_TRUE(first.IsCompleted());
}

TEST_F(BackgroundWorkerTest, CallbacksStillQueuedAtDestructionAreDropped)
{
    BackgroundWorker::Create();
    ASSERT_NE(GetBackgroundWorker(), nullptr);
    CallbackLog log;
    Delivery delivery{&log, 7};
    GetBackgroundWorker()->QueueMainThreadCallback(&Delivery::OnMainThread, &delivery);
    BackgroundWorker::Destroy();
    EXPECT_EQ(GetBackgroundWorker(), nullptr);
    EXPECT_TRUE(log.order.empty());
}
} // namespace
