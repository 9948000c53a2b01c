#include <gtest/gtest.h>

#include "game/core/generic/ListUtil.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
sys::Ref<game::List<int32_t>> Ints(std::initializer_list<int32_t> values)
{
    auto list = game::NewList<int32_t>();
    for (int32_t v : values)
        list->Add(v);
    return list;
}

std::vector<int32_t> Values(game::List<int32_t>* list)
{
    return std::vector<int32_t>(list->begin(), list->end());
}
} // namespace

TEST(ListUtil, WhereKeepsMatchesAndGivesNullForNone)
{
    auto odd = [](const int32_t& v) { return v % 2 != 0; };
    auto kept = game::ListUtil::Where<int32_t>(Ints({1, 2, 3, 4, 5}).Get(), odd);
    ASSERT_TRUE(kept);
    EXPECT_EQ(Values(kept.Get()), (std::vector<int32_t>{1, 3, 5}));
    // No match is null, not an empty list; so are a null and an empty source.
    EXPECT_FALSE(game::ListUtil::Where<int32_t>(Ints({2, 4}).Get(), odd));
    EXPECT_FALSE(game::ListUtil::Where<int32_t>(nullptr, odd));
    int calls = 0;
    EXPECT_FALSE(game::ListUtil::Where<int32_t>(Ints({}).Get(), [&](const int32_t&) { return ++calls > 0; }));
    EXPECT_EQ(calls, 0);
    EXPECT_THROW(game::ListUtil::Where<int32_t>(Ints({1}).Get(), game::ItemFilter<int32_t>()), sys::ScriptException);
}

TEST(ListUtil, WhereSeesASourceThatShrinks)
{
    auto source = Ints({1, 2, 3, 4});
    // Each call drops the last item: items 1 and 2 are seen, then the count is 2.
    std::vector<int32_t> seen;
    auto kept = game::ListUtil::Where<int32_t>(source.Get(), [&](const int32_t& v) {
        seen.push_back(v);
        source->RemoveAt(source->Count() - 1);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
    ASSERT_TRUE(kept);
    EXPECT_EQ(Values(kept.Get()), (std::vector<int32_t>{1, 2}));
}
