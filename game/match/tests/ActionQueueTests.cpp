#include <gtest/gtest.h>

#include "game/data/tests/TableTestHelpers.h"
#include "game/match/MatchActionQueue.h"

namespace
{
using game::CodedAction;
using game::MatchActionQueue;
} // namespace

TEST(MatchActionQueue, OneCallPassRunsEachActionOnceAndCountsProgress)
{
    sys::Ref<MatchActionQueue> queue = sys::New<MatchActionQueue>();
    EXPECT_FLOAT_EQ(queue->GetProgress(), 1.0f); // (0 + 1) / (0 + 1)
    int stubborn = 0, plain = 0;
    queue->Add(sys::New<CodedAction>(7, [&] { return ++stubborn > 3; }).Get());
    queue->Add(nullptr); // ignored
    for (int i = 0; i < 3; ++i)
        queue->Add(sys::New<CodedAction>(i, [&] { return ++plain > 0; }).Get());
    queue->Add(sys::New<CodedAction>(9, CodedAction::Callback()).Get()); // no callback: false
    ASSERT_EQ(queue->get_Count(), 5);
    EXPECT_FLOAT_EQ(queue->GetProgress(), 1.0f / 6.0f);

    EXPECT_TRUE(queue->RunAll());
    EXPECT_TRUE(queue->IsDone);
    EXPECT_EQ(stubborn, 1); // false is not retried in one call
    EXPECT_EQ(plain, 3);
    EXPECT_EQ(queue->DoneCount, 5);
    EXPECT_FLOAT_EQ(queue->GetProgress(), 1.0f);
    // start, five steps, end
    EXPECT_EQ(gametest::LogTexts(game::kGameLogInfo).size() >= 7u, true);
}

TEST(MatchActionQueue, ProgressOfFourActions)
{
    sys::Ref<MatchActionQueue> queue = sys::New<MatchActionQueue>();
    for (int i = 0; i < 4; ++i)
        queue->Add(sys::New<CodedAction>(i, [] { return true; }).Get());
    EXPECT_FLOAT_EQ(queue->GetProgress(), 0.2f);
    queue->DoneCount = 4;
    EXPECT_FLOAT_EQ(queue->GetProgress(), 1.0f);
}

TEST(CoroutineActionQueue, OneStepPerFrameAndRetriesUntilDone)
{
    // An empty queue: start, end, done after the third step.
    sys::Ref<game::CoroutineActionQueue> empty = sys::New<game::CoroutineActionQueue>(nullptr);
    sys::Routine pass = empty->Pass();
    int steps = 0;
    while (pass->MoveNext())
    {
        ++steps;
        EXPECT_FALSE(empty->IsDone);
    }
    EXPECT_EQ(steps + 1, 3);
    EXPECT_TRUE(empty->IsDone);
    EXPECT_NE(gametest::Raised([&] { empty->Start(); }), ""); // no host

    sys::Ref<game::CoroutineActionQueue> queue = sys::New<game::CoroutineActionQueue>(nullptr);
    int stubborn = 0;
    queue->Add(sys::New<CodedAction>(1, [&] { return ++stubborn > 3; }).Get());
    queue->Add(sys::New<CodedAction>(2, [] { return true; }).Get());
    sys::Routine run = queue->Pass();
    while (run->MoveNext())
    {
    }
    EXPECT_EQ(stubborn, 4); // false three times, then true
    EXPECT_EQ(queue->DoneCount, 2);
    EXPECT_TRUE(queue->IsDone);

    // Stopped while running: the pass ends at its next step.
    sys::Ref<game::CoroutineActionQueue> stopped = sys::New<game::CoroutineActionQueue>(nullptr);
    stopped->Add(sys::New<CodedAction>(1, [] { return true; }).Get());
    stopped->Add(sys::New<CodedAction>(2, [] { return true; }).Get());
    sys::Routine cut = stopped->Pass();
    cut->MoveNext();
    cut->MoveNext(); // the first action
    stopped->Stop();
    while (cut->MoveNext())
    {
    }
    EXPECT_EQ(stopped->DoneCount, 1);
    EXPECT_TRUE(stopped->IsDone);
}
