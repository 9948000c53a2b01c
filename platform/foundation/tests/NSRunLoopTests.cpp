// The main run loop's ordering (queue, zero-delay performs, timers) and the
// notification centre's registration rules.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSRunLoop.h"

namespace
{
class RunLoop : public ::testing::Test
{
protected:
    void SetUp() override { NSRunLoop::Main().Reset(); }
    void TearDown() override { NSRunLoop::Main().Reset(); }
    std::vector<std::string> calls;
};

TEST_F(RunLoop, ZeroDelayPerformRunsAfterTheCurrentBlockAndQueueKeepsOrder)
{
    NSRunLoop& loop = NSRunLoop::Main();
    loop.DispatchAsyncMain([&] {
        calls.push_back("a");
        loop.PerformAfterDelay(0, [&] { calls.push_back("delayed"); });
        loop.DispatchAsyncMain([&] { calls.push_back("c"); });
        calls.push_back("a end");
    });
    loop.DispatchAsyncMain([&] { calls.push_back("b"); });
    loop.RunUntilDate(NSRunLoop::Now() + 0.05);
    EXPECT_EQ((std::vector<std::string>{"a", "a end", "b", "delayed", "c"}), calls);
    EXPECT_EQ(0u, loop.TimerCount()) << "a one-shot timer leaves the loop";
}

TEST_F(RunLoop, RepeatingTimerFiresUntilInvalidatedAndNotWhilePaused)
{
    NSRunLoop& loop = NSRunLoop::Main();
    int fired = 0;
    auto timer = loop.ScheduleTimer(0.01, true, [&] { ++fired; });
    loop.RunUntilDate(NSRunLoop::Now() + 0.1);
    EXPECT_GE(fired, 3);
    EXPECT_LE(fired, 11);

    timer->SetPaused(true);
    const int before = fired;
    loop.RunUntilDate(NSRunLoop::Now() + 0.05);
    EXPECT_EQ(before, fired);

    timer->SetPaused(false);
    loop.RunUntilDate(NSRunLoop::Now() + 0.05);
    EXPECT_GT(fired, before);
    timer->Invalidate();
    const int last = fired;
    loop.RunUntilDate(NSRunLoop::Now() + 0.03);
    EXPECT_EQ(last, fired);
}

TEST_F(RunLoop, BlocksFromOtherThreadsWakeTheLoopAndStopEndsRun)
{
    NSRunLoop& loop = NSRunLoop::Main();
    std::thread other([&] { loop.DispatchAsyncMain([&] { calls.push_back("from thread"); loop.Stop(); }); });
    const double start = NSRunLoop::Now();
    loop.Run();
    other.join();
    EXPECT_EQ(std::vector<std::string>{"from thread"}, calls);
    EXPECT_LT(NSRunLoop::Now() - start, 5.0);
}

TEST(NotificationCenter, ObserversByNameInOrderAndRemovalDuringAPost)
{
    NSNotificationCenter center;
    std::vector<std::string> calls;
    int token1 = 0, token2 = 0;
    center.AddObserver(&token1, "A", [&](const NSNotification& n) {
        calls.push_back("1 " + n.name + " " + std::any_cast<std::string>(n.userInfo));
        center.RemoveObserver(&token2);
        center.AddObserver(&token2, "A", [&](const NSNotification&) { calls.push_back("late"); });
    });
    center.AddObserver(&token2, "A", [&](const NSNotification&) { calls.push_back("2"); });
    center.AddObserver(&token2, "B", [&](const NSNotification&) { calls.push_back("B"); });
    center.PostNotification("A", nullptr, std::string("info"));
    EXPECT_EQ((std::vector<std::string>{"1 A info"}), calls) << "removed before its turn; added waits";
    EXPECT_EQ(2u, center.ObserverCount("A"));
    EXPECT_EQ(0u, center.ObserverCount("B"));
}
} // namespace
