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
