#include <gtest/gtest.h>

#include "game/data/userdata/KeyedTable.h"

namespace
{
struct RowA : sys::Object
{
    int32_t id = 0;
};
struct RowB : sys::Object
{
    int32_t id = 0;
};
struct RowC : sys::Object
{
};
struct NotARow : sys::Object
{
};
} // namespace

TEST(RowStore, GetPicksTheTableOfTheRowClass)
{
    game::RowStore<RowA, RowB, RowC> store;
    auto a = sys::New<RowA>();
    auto b = sys::New<RowB>();
    store.Table<RowA>().Set(4, a.Get());
    store.Table<RowB>().Set(4, b.Get());
    EXPECT_EQ(store.Get<RowA>(4), a.Get());
    EXPECT_EQ(store.Get<RowB>(4), b.Get());
    EXPECT_EQ(store.Get<RowC>(4), nullptr);
    EXPECT_EQ(store.Get<RowA>(5), nullptr);
    EXPECT_EQ(store.Get<NotARow>(4), nullptr);
}
