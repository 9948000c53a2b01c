#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/tests/ComponentTestClasses.h"

namespace
{
class BatchDeleteTest : public EngineTest
{
protected:
    static std::vector<int32_t>& Records()
    {
        static std::vector<int32_t> records;
        return records;
    }
    void SetUp() override
    {
        Records().clear();
        TakeProbeDeaths();
        SetBatchDeleteRecordHook([](int32_t count) { Records().push_back(count); });
    }
    void TearDown() override { SetBatchDeleteRecordHook(nullptr); }
};

TEST_F(BatchDeleteTest, IdsGoInRecordsOfAtMost256AndAreDestroyedOnTheWorkerByStop)
{
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    std::vector<int32_t> ids;
    for (int i = 0; i < 598; ++i)
    {
        ProbeComponent* probe = NewObject<ProbeComponent>();
        probe->label = std::to_string(i);
        ids.push_back(probe->GetInstanceID());
    }
    // An id without an object leaves a null slot; a repeated id is deleted once.
    ids.insert(ids.begin() + 300, -987654);
    ids.push_back(ids[10]);
    ASSERT_EQ(ids.size(), 600u);
    BatchDeleteObjects(ids.data(), static_cast<int32_t>(ids.size()));
    for (int32_t id : ids)
        EXPECT_FALSE(IsLive(id));

    StopBatchDeleteThread();
    EXPECT_EQ(Records(), (std::vector<int32_t>{256, 256, 88}));
    std::vector<ProbeDeath> deaths = TakeProbeDeaths();
    EXPECT_EQ(deaths.size(), 598u);
    for (const ProbeDeath& death : deaths)
        EXPECT_NE(death.thread, std::this_thread::get_id());
    StartBatchDeleteThread();
}

// Engine shutdown while the worker still holds a record: the objects in it
// die before the managers their destructors may reach (the behaviour
// managers, which the class cleanup takes down, stand for them).
class ShutdownDeleteTest : public EngineTest
{
};

TEST_F(ShutdownDeleteTest, QueuedObjectsDieBeforeTheManagers)
{
    ASSERT_TRUE(BehaviourManagersExist());
    ProbeComponent* probe = NewObject<ProbeComponent>();
    probe->label = "queued";
    int32_t id = probe->GetInstanceID();
    TakeProbeDeaths();
    // The worker lags behind the shutdown that follows at once.
    SetBatchDeleteRecordHook([](int32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    BatchDeleteObjects(&id, 1);
    CleanupEngine();
    SetBatchDeleteRecordHook(nullptr);
    std::vector<ProbeDeath> deaths = TakeProbeDeaths();
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].label, "queued");
    EXPECT_TRUE(deaths[0].behaviourManagers);
    // The suite's end shuts the engine down again.
    InitializeEngine();
    InitializeEngineGraphics();
}

TEST_F(BatchDeleteTest, WithoutTheWorkerTheSecondPhaseRunsAtCommit)
{
    StopBatchDeleteThread();
    ProbeComponent* probe = NewObject<ProbeComponent>();
    DeleteBatch batch;
    BeginDeleteBatch(batch, 3);
    EXPECT_EQ(batch.capacity, 3);
    batch.slots[batch.filled++] = probe;
    CommitDeleteBatch(batch);
    std::vector<ProbeDeath> deaths = TakeProbeDeaths();
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].thread, std::this_thread::get_id());
    EXPECT_EQ(Records(), std::vector<int32_t>{3});
    StartBatchDeleteThread();
}
}
