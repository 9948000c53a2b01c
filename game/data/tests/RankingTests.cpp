#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/generic/RankingGroup.h"
#include "game/data/RankingEntry.h"
#include "game/data/RankingTable.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
class Record : public game::IRankedItem
{
public:
    Record(int32_t id, int32_t code, int32_t value) : id(id), code(code), value(value) {}
    int32_t get_Id() const override { return id; }
    int32_t get_Code() const override { return code; }
    int32_t id, code, value;
};

game::RankingGroup<Record> MakeGroup()
{
    return game::RankingGroup<Record>(7, 2, [](Record* a, Record* b) { return b->value - a->value; });
}

sys::Ref<game::List<sys::Ref<Record>>> Records(const std::vector<std::pair<int32_t, int32_t>>& valuesAndCodes)
{
    auto list = game::NewList<sys::Ref<Record>>();
    int32_t id = 1;
    for (auto [value, code] : valuesAndCodes)
        list->Add(sys::New<Record>(id++, code, value));
    return list;
}

// "id:rank" per entry, with '*' for preferred entries.
std::string Describe(const game::RankingGroup<Record>& group)
{
    std::string text;
    for (const auto& entry : *group.get_Entries())
    {
        if (!text.empty())
            text += ' ';
        text += std::to_string(entry->get_Id()) + ":" + std::to_string(entry->get_Rank());
        if (entry->get_Preferred())
            text += '*';
    }
    return text;
}
} // namespace

TEST(RankingTable, AssignRanksGivesCompetitionRanksUpToTheLimit)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> records; // value, code
        int32_t maxRank, mode;
        const char* entries;
    };
    static const Row rows[] = {
        {"ties share a rank", {{10, 1}, {10, 1}, {10, 1}, {8, 1}}, 10, 0, "1:1 2:1 3:1 4:4"},
        {"rank 4 above the limit stops the walk", {{10, 1}, {10, 1}, {10, 1}, {8, 1}}, 2, 0, "1:1 2:1 3:1"},
        {"9 9 7", {{9, 1}, {9, 1}, {7, 1}}, 3, 0, "1:1 2:1 3:3"},
        {"the first item whatever the limit", {{9, 1}, {9, 1}}, 0, 0, "1:1"},
        // Mode 1 or more is the preferred code and sorts the group.
        {"mode sorts preferred entries first", {{10, 5}, {10, 9}, {8, 9}}, 10, 9, "2:1* 1:1 3:3*"},
        {"sorted even after an early stop", {{10, 5}, {10, 9}, {8, 9}}, 1, 9, "2:1* 1:1"},
        // Mode 0 takes code 0 as preferred but never sorts.
        {"mode 0 never sorts", {{10, 5}, {10, 0}}, 10, 0, "1:1 2:1*"},
        {"empty list", {}, 10, 1, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto group = MakeGroup();
        game::RankingTable table(row.maxRank);
        auto records = Records(row.records);
        table.AssignRanks(&group, records.Get(), row.mode);
        EXPECT_EQ(Describe(group), row.entries);
    }
    auto group = MakeGroup();
    game::RankingTable().AssignRanks<Record>(&group, nullptr, 1);
    EXPECT_EQ(group.get_Entries()->Count(), 0);
}

TEST(RankingGroup, FindTopFirstAndGetAt)
{
    auto group = MakeGroup();
    EXPECT_EQ(group.First(), nullptr);
    EXPECT_EQ(group.FindTop(5), nullptr);
    EXPECT_EQ(group.GetAt(0), nullptr);
    auto a = sys::New<Record>(1, 5, 0), b = sys::New<Record>(2, 9, 0), c = sys::New<Record>(3, 7, 0);
    group.AddEntry(a.Get(), 1, 0);
    group.AddEntry(b.Get(), 1, 0);
    group.AddEntry(c.Get(), 3, 0);
    group.AddEntry(nullptr, 1, 0);
    ASSERT_EQ(group.get_Entries()->Count(), 3);
    struct Row
    {
        int32_t code;
        int32_t id;
    };
    static const Row rows[] = {{9, 2}, {7, 1}, {0, 1}, {5, 1}, {4, 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.code);
        ASSERT_NE(group.FindTop(row.code), nullptr);
        EXPECT_EQ(group.FindTop(row.code)->get_Id(), row.id);
    }
    EXPECT_EQ(group.GetAt(2)->get_Id(), 3);
    EXPECT_EQ(group.GetAt(3), nullptr);
    EXPECT_THROW(group.GetAt(-1), sys::ScriptException);
    EXPECT_EQ(group.First()->get_GroupKey(), 7);
}

TEST(RankingEntry, CompareIsAnOrdering)
{
    auto item = sys::New<Record>(1, 1, 0);
    struct Row
    {
        int32_t rankX;
        bool preferredX;
        int32_t rankY;
        bool preferredY;
        int32_t expected;
    };
    static const Row rows[] = {
        {1, false, 2, false, -1}, {2, true, 1, false, 1}, {1, true, 1, false, -1}, {1, false, 1, true, 1},
        {1, false, 1, false, 0},
        // Two preferred entries of equal rank tie both ways.
        {1, true, 1, true, 0},
    };
    for (const Row& row : rows)
    {
        game::RankingEntry x(0, item.Get(), row.rankX, row.preferredX), y(0, item.Get(), row.rankY, row.preferredY);
        EXPECT_EQ(game::RankingEntry::Compare(&x, &y), row.expected);
        EXPECT_EQ(game::RankingEntry::Compare(&y, &x), -row.expected);
    }
}

TEST(RankingGroup, SortKeepsTiesInOrderOfAddition)
{
    // Many preferred entries of one rank: an inconsistent comparison lets a
    // sort walk outside the list, which the sanitizers would catch.
    auto group = MakeGroup();
    std::vector<sys::Ref<Record>> items;
    for (int32_t i = 0; i < 64; ++i)
    {
        items.push_back(sys::New<Record>(i, i % 3 == 0 ? 9 : 1, 0));
        group.AddEntry(items.back().Get(), 1 + (i * 7) % 3, 9);
    }
    group.Sort();
    const auto& entries = *group.get_Entries();
    ASSERT_EQ(entries.Count(), 64);
    for (int32_t i = 1; i < entries.Count(); ++i)
    {
        const game::RankingEntry* x = entries[i - 1].Get();
        const game::RankingEntry* y = entries[i].Get();
        ASSERT_LE(game::RankingEntry::Compare(x, y), 0) << i;
        if (game::RankingEntry::Compare(x, y) == 0)
        {
            EXPECT_LT(x->get_Id(), y->get_Id()) << i;
        }
    }
}
