#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Misc/AssetReferenceStorage.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
class Counted : public EndOfFrameCallback
{
public:
    void Invoke() override { invoked.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> invoked{0};
};

TEST(EndOfFrameCallbacks, AfterNextRunWaitsForTheSecondRun)
{
    EndOfFrameCallbacks callbacks;
    callbacks.Run();
    Counted now, later;
    callbacks.Add(&now, false);
    callbacks.Add(&later, true);
    callbacks.Run();
    EXPECT_EQ(1, now.invoked);
    EXPECT_EQ(0, later.invoked);
    callbacks.Run(); // both queues empty but this one: only flips
    EXPECT_EQ(1, later.invoked);
    callbacks.Run();
    EXPECT_EQ(1, now.invoked);
    EXPECT_EQ(1, later.invoked);
}

// Producers race the main thread's runs; every callback runs exactly once,
// at the latest when the queues are destroyed.
TEST(EndOfFrameCallbacks, ProducersOnSeveralThreadsAndShutdownInvokeEachOnce)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<Counted> counted(kThreads * kPerThread);
    {
        EndOfFrameCallbacks callbacks;
        std::atomic<int> finished{0};
        std::vector<std::thread> producers;
        for (int t = 0; t < kThreads; ++t)
            producers.emplace_back([&, t] {
                for (int i = 0; i < kPerThread; ++i)
                    callbacks.Add(&counted[size_t(t * kPerThread + i)], (i & 1) != 0);
                finished.fetch_add(1);
            });
        while (finished.load() < kThreads)
            callbacks.Run();
        for (std::thread& producer : producers)
            producer.join();
    }
    for (const Counted& c : counted)
        ASSERT_EQ(1, c.invoked.load());
}

TEST(EndOfFrameCallbacks, ProcessWideQueueRunsOnTheMainThreadsCall)
{
    RuntimeInitCallbacks::RunInit();
    Counted callback;
    AddEndOfFrameCallback(&callback, false);
    RunEndOfFrameCallbacks();
    EXPECT_EQ(1, callback.invoked);
    RuntimeInitCallbacks::RunCleanup();
}

TEST(AssetReferenceStorage, LastReleaseRemovesTheEntryAndUnmarksTheAsset)
{
    RuntimeInitCallbacks::RunInit();
    AssetReferenceStorage& storage = GetAssetReferenceStorage();
    const size_t entriesBefore = storage.GetEntryCount();
    {
        AssetReferenceHandle first(4242);
        AssetReferenceHandle second(4242);
        AssetReferenceHandle none; // holds 0: releases nothing
        EXPECT_EQ(2, storage.GetReferenceCount(4242));
    }
    EXPECT_EQ(0, storage.GetReferenceCount(4242));
    EXPECT_EQ(entriesBefore, storage.GetEntryCount());
    storage.ReleaseAssetReference(4242); // no entry: ignored
    // (What the hook marks is checked with the collection's tests.)
    GenericSlowGarbageCollector collector;

    // Cleanup takes the hook out with the storage.
    RuntimeInitCallbacks::RunCleanup();
    GetGlobalCallbacks().unloadingUnusedAssets.Invoke(collector);
}
}
