#include <gtest/gtest.h>

#include <vector>

#include "game/core/generic/DataLookup.h"
#include "game/core/generic/SettingArrays.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
struct Cell : sys::Object
{
    explicit Cell(int32_t key) : id(key) {}
    int32_t id;
};

sys::Ref<game::List<sys::Ref<Cell>>> Cells(std::initializer_list<int32_t> ids)
{
    auto list = game::NewList<sys::Ref<Cell>>();
    for (int32_t id : ids)
        list->Add(sys::New<Cell>(id));
    return list;
}

std::vector<int32_t> Keys(game::List<sys::Ref<Cell>>* list)
{
    std::vector<int32_t> keys;
    for (const auto& cell : *list)
        keys.push_back(cell->id);
    return keys;
}

template <class T>
std::vector<T> Values(const dynamic_array<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

bool Raises(const std::function<void()>& call, sys::ScriptClass* klass)
{
    try
    {
        call();
    }
    catch (const sys::ScriptException& e)
    {
        return e.Get()->IsInstanceOf(klass);
    }
    return false;
}
} // namespace

TEST(DataLookup, FindByIdTakesTheFirstMatch)
{
    auto cells = Cells({4, 7, 4});
    EXPECT_EQ(game::DataLookup::FindById<Cell>(4, cells.Get()), (*cells)[0].Get());
    EXPECT_EQ(game::DataLookup::FindById<Cell>(5, cells.Get()), nullptr);
    EXPECT_EQ(game::DataLookup::FindById<Cell>(4, nullptr), nullptr);
    Cell holder(7);
    EXPECT_EQ(game::DataLookup::FindById<Cell>(&holder, cells.Get()), (*cells)[1].Get());
    cells->Add(nullptr);
    EXPECT_TRUE(Raises([&] { game::DataLookup::FindById<Cell>(9, cells.Get()); }, sys::NullReferenceException::StaticClass()));
}

TEST(DataLookup, RebuildCellsMakesOneItemPerCellInKeyOrder)
{
    struct Row
    {
        const char* name;
        game::PackedCellKey size;
        std::vector<int32_t> keys;
    };
    static const Row rows[] = {
        {"all zero is one cell", game::PackedCellKey(0, 0, 0, 0), {0}},
        {"a=2, d=3", game::PackedCellKey(2, 0, 0, 3), {0, 1, 2, 0x1000000, 0x1000001, 0x1000002}},
        {"b=2, c=2", game::PackedCellKey(0, 2, 2, 0), {0, 0x100, 0x10000, 0x10100}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto list = Cells({});
        EXPECT_TRUE(game::DataLookup::RebuildCells<Cell>(row.size, list, [](int32_t key) { return sys::New<Cell>(key); }));
        EXPECT_EQ(Keys(list.Get()), row.keys);
    }
    // Existing cells are reused, cells outside the grid dropped, a null from
    // the factory leaves the cell out.
    auto list = Cells({0x1000000, 5, 1});
    sys::Ref<Cell> kept = (*list)[2];
    int made = 0;
    EXPECT_TRUE(game::DataLookup::RebuildCells<Cell>(game::PackedCellKey(1, 0, 0, 3), list, [&](int32_t key) {
        ++made;
        return key == 2 ? sys::Ref<Cell>() : sys::New<Cell>(key);
    }));
    EXPECT_EQ(Keys(list.Get()), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ((*list)[1].Get(), kept.Get());
    EXPECT_EQ(made, 2);
    // No factory: false and the list untouched; nothing made: false.
    auto before = list;
    EXPECT_FALSE(game::DataLookup::RebuildCells<Cell>(game::PackedCellKey(), list, nullptr));
    EXPECT_EQ(list.Get(), before.Get());
    auto empty = Cells({});
    EXPECT_FALSE(game::DataLookup::RebuildCells<Cell>(game::PackedCellKey(), empty, [](int32_t) { return sys::Ref<Cell>(); }));
    EXPECT_EQ(empty->Count(), 0);
    sys::Ref<game::List<sys::Ref<Cell>>> missing;
    EXPECT_THROW(game::DataLookup::RebuildCells<Cell>(game::PackedCellKey(), missing, [](int32_t key) { return sys::New<Cell>(key); }),
                 sys::ScriptException);
}

TEST(DataLookup, SlotTests)
{
    dynamic_array<sys::Ref<Cell>> array;
    array.push_back(sys::New<Cell>(1));
    array.push_back(nullptr);
    auto list = Cells({1});
    list->Add(nullptr);
    struct Row
    {
        int32_t index;
        bool has, valid;
    };
    static const Row rows[] = {{0, true, true}, {1, false, false}, {2, false, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(game::DataLookup::HasElementAt(&array, row.index), row.has);
        EXPECT_EQ(game::DataLookup::IsValidIndex(list.Get(), row.index), row.valid);
    }
    EXPECT_FALSE(game::DataLookup::HasElementAt<Cell>(nullptr, 0));
    EXPECT_FALSE(game::DataLookup::IsValidIndex<Cell>(nullptr, 0));
    // -1: no slot of a list, a bad read of an array.
    EXPECT_FALSE(game::DataLookup::IsValidIndex(list.Get(), -1));
    EXPECT_TRUE(Raises([&] { game::DataLookup::HasElementAt(&array, -1); }, sys::IndexOutOfRangeException::StaticClass()));
}

TEST(SettingArrays, CopiesAndUpgradesRefuseBeforeWriting)
{
    const dynamic_array<int32_t> seven{1, 2, 3, 4, 5, 6, 7};
    const dynamic_array<int32_t> eight{1, 2, 3, 4, 5, 6, 7, 8};
    dynamic_array<int32_t> dst(8, 0);
    EXPECT_TRUE(game::SettingArrays::UpgradeSevenToEight(&seven, &dst, 9));
    EXPECT_EQ(Values(dst), (std::vector<int32_t>{1, 2, 3, 9, 4, 5, 6, 7}));
    EXPECT_FALSE(game::SettingArrays::UpgradeSevenToEight(&eight, &dst, 0));

    // A destination too short: the error is raised and nothing is written.
    dynamic_array<int32_t> shortDst(5, -1);
    EXPECT_TRUE(Raises([&] { game::SettingArrays::UpgradeSevenToEight(&seven, &shortDst, 9); },
                       sys::IndexOutOfRangeException::StaticClass()));
    EXPECT_EQ(Values(shortDst), std::vector<int32_t>(5, -1));

    dynamic_array<int32_t> copy(8, 0);
    EXPECT_TRUE(game::SettingArrays::CopyIfExpectedLength<8>(&eight, &copy));
    EXPECT_EQ(Values(copy), Values(eight));
    EXPECT_FALSE(game::SettingArrays::CopyIfExpectedLength<8>(&seven, &copy));
    dynamic_array<int32_t> shorter(3, 0);
    EXPECT_TRUE(game::SettingArrays::CopyIfExpectedLength<8>(&eight, &shorter));
    EXPECT_EQ(Values(shorter), (std::vector<int32_t>{1, 2, 3}));
    dynamic_array<int32_t> longer(10, -1);
    EXPECT_TRUE(Raises([&] { game::SettingArrays::CopyIfExpectedLength<8>(&eight, &longer); },
                       sys::IndexOutOfRangeException::StaticClass()));
    EXPECT_EQ(Values(longer), std::vector<int32_t>(10, -1));
    EXPECT_TRUE(Raises([&] { game::SettingArrays::CopyIfExpectedLength<8>(&eight, static_cast<dynamic_array<int32_t>*>(nullptr)); },
                       sys::NullReferenceException::StaticClass()));

    dynamic_array<float> src18(18, 2.5f), dst18(18, 0.0f), dst17(17, -1.0f);
    EXPECT_TRUE(game::SettingArrays::CopyExact18(&src18, &dst18));
    EXPECT_EQ(Values(dst18), std::vector<float>(18, 2.5f));
    EXPECT_TRUE(Raises([&] { game::SettingArrays::CopyExact18(&src18, &dst17); }, sys::IndexOutOfRangeException::StaticClass()));
    EXPECT_EQ(Values(dst17), std::vector<float>(17, -1.0f));
    EXPECT_FALSE(game::SettingArrays::CopyExact18(&dst17, &dst18));
}
