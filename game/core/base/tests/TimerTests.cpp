#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/core/base/ExpireTimer.h"
#include "game/core/base/TimedCallback.h"
#include "game/core/base/TimerRegistry.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
// 2026-06-01 in local ticks.
constexpr int64_t kStart = 639158688000000000;
int64_t g_Now = kStart;
int64_t TestClock()
{
    return g_Now;
}
void Advance(double seconds)
{
    g_Now += static_cast<int64_t>(seconds * game::kTicksPerSecond);
}

class TimerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Now = kStart;
        game::SetGameClock(&TestClock);
        game::TimerRegistry::get_Instance()->Init();
    }
    void TearDown() override
    {
        game::TimerRegistry::get_Instance()->Clear();
        game::SetGameClock(nullptr);
    }
};
} // namespace

TEST_F(TimerTest, ExpireTimerDefaultZeroAndComponents)
{
    game::ExpireTimer timer;
    EXPECT_TRUE(timer.IsExpired());
    EXPECT_EQ(timer.GetRemaining(), -kStart);

    timer.SetSeconds(0);
    EXPECT_TRUE(timer.IsExpired());

    timer.SetSeconds(90061); // 1 day, 1 hour, 1 minute, 1 second
    EXPECT_EQ(timer.GetRemainingDays(), 1);
    EXPECT_EQ(timer.GetRemainingHours(), 1);
    EXPECT_EQ(timer.GetRemainingMinutes(), 1);
    EXPECT_EQ(timer.GetRemainingSeconds(), 1);
    EXPECT_DOUBLE_EQ(timer.GetRemainingTotalSeconds(), 90061.0);
    EXPECT_FALSE(timer.IsExpired());
    Advance(90061);
    EXPECT_TRUE(timer.IsExpired());
    // After expiry the components are zero or negative.
    Advance(3661);
    EXPECT_EQ(timer.GetRemainingHours(), -1);
    EXPECT_EQ(timer.GetRemainingMinutes(), -1);
    EXPECT_EQ(timer.GetRemainingSeconds(), -1);

    // No monotonic reference: moving the clock forward expires it early.
    timer.SetSeconds(600);
    g_Now += 601 * game::kTicksPerSecond;
    EXPECT_TRUE(timer.IsExpired());
}

TEST_F(TimerTest, SetSecondsFromServerFloatsSaturates)
{
    const float kMax = std::numeric_limits<float>::max();
    struct Case
    {
        float seconds;
        int64_t expireTime;
    };
    const Case cases[] = {
        {kMax, game::kMaxDateTicks},
        {-kMax, 0},
        {1.5f, kStart + 15000000},
        {1e30f, game::kMaxDateTicks},
        {-1e30f, 0},
        {std::numeric_limits<float>::infinity(), game::kMaxDateTicks},
        {std::nanf(""), 0},
    };
    for (const Case& c : cases)
    {
        game::ExpireTimer timer;
        timer.SetSeconds(c.seconds);
        EXPECT_EQ(timer.GetExpireTime(), c.expireTime) << c.seconds;
    }
    game::ExpireTimer never;
    never.SetSeconds(kMax);
    Advance(86400.0 * 365 * 1000);
    EXPECT_FALSE(never.IsExpired());
}

TEST_F(TimerTest, SpanOutsideTheDateRangeRaisesAndKeepsTheTimer)
{
    game::ExpireTimer timer;
    timer.SetSeconds(10);
    const int64_t before = timer.GetExpireTime();
    // A span past year 9999 but short of the saturating maximum.
    EXPECT_ANY_THROW(timer.SetSpan(std::numeric_limits<int64_t>::max() - 1));
    EXPECT_ANY_THROW(timer.SetSpan(-kStart - 1));
    EXPECT_EQ(timer.GetExpireTime(), before);
}

TEST_F(TimerTest, TimedCallbackOnceRepeatAndZeroSeconds)
{
    int runs = 0;
    game::TimedCallback once(5, [&] { ++runs; }, false);
    Advance(4);
    once.Tick();
    EXPECT_EQ(runs, 0);
    Advance(1);
    once.Tick();
    once.Tick();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(once.IsActive());
    EXPECT_EQ(once.GetSeconds(), 0);

    // Repeating: the next expiry counts from the tick, not the old expiry.
    game::TimedCallback repeat(5, [&] { ++runs; }, true);
    Advance(12);
    repeat.Tick();
    EXPECT_EQ(runs, 2);
    Advance(4.9);
    repeat.Tick();
    EXPECT_EQ(runs, 2);
    Advance(0.1);
    repeat.Tick();
    EXPECT_EQ(runs, 3);

    // Zero seconds: active but never expired nor fired.
    game::TimedCallback zero(0, [&] { ++runs; }, false);
    Advance(100);
    zero.Tick();
    EXPECT_TRUE(zero.IsActive());
    EXPECT_FALSE(zero.IsExpired());
    EXPECT_EQ(runs, 3);

    // A null action still stops at expiry.
    game::TimedCallback empty(1, nullptr, false);
    Advance(1);
    empty.Tick();
    EXPECT_FALSE(empty.IsActive());
}

TEST_F(TimerTest, RegistryAddsOnceFiresAndKeepsRepeating)
{
    auto* registry = game::TimerRegistry::get_Instance();
    std::vector<std::string> fired;
    game::TimerEntry* first = registry->AddTimer(2, 3, [&] { fired.push_back("first"); }, false);
    // The same id returns the first entry unchanged.
    EXPECT_EQ(registry->AddTimer(2, 1, [&] { fired.push_back("second"); }, true), first);
    registry->AddTimer(0, 1, [&] { fired.push_back("tick"); }, true);
    registry->AddTimer(3, 0, [&] { fired.push_back("zero"); }, false);
    registry->RemoveTimer(42); // unknown: no change
    EXPECT_EQ(registry->Count(), 3);

    Advance(1);
    registry->Tick();
    Advance(2);
    registry->Tick();
    // In the background for a minute: the repeating tick fires once.
    Advance(60);
    registry->Tick();
    // The removal of "first" shifted the tick past this frame's walk.
    EXPECT_EQ(fired, (std::vector<std::string>{"tick", "first", "tick"}));
    // The once-only entry is gone, the zero-second one stays.
    ASSERT_EQ(registry->Count(), 2);
    EXPECT_TRUE(registry->EntryAt(0)->HasId(0));
    EXPECT_TRUE(registry->EntryAt(1)->HasId(3));
}

TEST_F(TimerTest, CallbacksRemovingTheirOwnIdOrClearingTheRegistry)
{
    auto* registry = game::TimerRegistry::get_Instance();
    int selfRemoved = 0, cleared = 0, after = 0;
    registry->AddTimer(0, 1, [&] {
        ++selfRemoved;
        registry->RemoveTimer(0);
    }, true);
    registry->AddTimer(1, 1, [&] { ++after; }, true);
    Advance(1);
    registry->Tick();
    // The removal shifted id 1 down: it is advanced only in the next frame.
    EXPECT_EQ(selfRemoved, 1);
    EXPECT_EQ(after, 0);
    registry->Tick();
    EXPECT_EQ(after, 1);
    ASSERT_EQ(registry->Count(), 1);

    registry->AddTimer(2, 1, [&] {
        ++cleared;
        registry->Clear();
    }, false);
    registry->AddTimer(3, 1, [&] {
        ++cleared;
        registry->RemoveTimer(3);
    }, false);
    Advance(1);
    registry->Tick();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(registry->Count(), 0);
    Advance(5);
    registry->Tick();
    EXPECT_EQ(cleared, 1);
}
