#include <gtest/gtest.h>

#include <vector>

#include "game/core/base/ExpireTimer.h"
#include "game/core/generic/OwnedEntityList.h"
#include "game/data/OwnedEntity.h"

namespace
{
int64_t g_Now = game::kUnixEpochTicks; // local ticks
int64_t TestClock()
{
    return g_Now;
}

class Item : public game::OwnedEntity
{
};

class Element : public sys::Object, public game::IHasId
{
public:
    explicit Element(int32_t id) : m_Id(id) {}
    int32_t get_Id() const override { return m_Id; }

private:
    int32_t m_Id;
};

sys::Ref<Item> MakeItem(int32_t id, bool owned = true, bool timeLimited = false, int32_t validSeconds = 0)
{
    auto item = sys::New<Item>();
    item->id = id;
    item->Renew(owned, timeLimited, 1, validSeconds);
    return item;
}

class OwnedEntityListTest : public ::testing::Test
{
protected:
    void SetUp() override { game::SetGameClock(&TestClock); }
    void TearDown() override { game::SetGameClock(nullptr); }
    std::vector<int32_t> Ids() const
    {
        std::vector<int32_t> ids;
        for (const auto& item : *list.get_Items())
            ids.push_back(item->id);
        return ids;
    }
    game::OwnedEntityList<Item> list;
};
} // namespace

TEST_F(OwnedEntityListTest, AddRefusesNullAndOwnedTimeLimitedWithoutValidity)
{
    list.Add(nullptr);
    list.Add(MakeItem(1, true, true, 0).Get()); // refused
    list.Add(MakeItem(2, false, true, 0).Get()); // not owned: added
    list.Add(MakeItem(3, true, false, 0).Get()); // not time-limited: added
    list.Add(MakeItem(4, true, true, 1).Get());
    list.Add(MakeItem(4, true, true, 1).Get()); // duplicate ids are allowed
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 4, 4}));
}

TEST_F(OwnedEntityListTest, SelectionFollowsTheFirstEntityOfAnId)
{
    auto first = MakeItem(5), second = MakeItem(5), other = MakeItem(6);
    list.Add(first.Get());
    list.Add(second.Get());
    list.Add(other.Get());
    EXPECT_EQ(list.get_SelectedId(), 0);
    EXPECT_EQ(list.Find(5), first.Get());
    EXPECT_TRUE(list.Select(5));
    EXPECT_EQ(list.get_Selected(), first.Get());
    EXPECT_TRUE(first->selected);
    EXPECT_FALSE(second->selected);
    // A missing id keeps the selection.
    EXPECT_FALSE(list.Select(9));
    EXPECT_EQ(list.get_SelectedId(), 5);
    // Removing the selected entity clears its flag but not the list's selection.
    EXPECT_TRUE(list.Remove(5));
    EXPECT_FALSE(first->selected);
    EXPECT_EQ(list.get_Selected(), first.Get());
    EXPECT_EQ(Ids(), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(list.Find(5), second.Get());
    EXPECT_FALSE(list.Remove(9));
    // Selecting another entity clears the flag of the previous one.
    EXPECT_TRUE(list.Select(6));
    EXPECT_TRUE(other->selected);
    // An entity that is not selectable never reads as selected.
    other->selectable = false;
    other->SetSelected(true);
    EXPECT_FALSE(other->selected);
}

TEST_F(OwnedEntityListTest, RemoveExpiredDropsRunOutEntitiesAndTheirSelection)
{
    auto shortLived = MakeItem(1, true, true, 10), longLived = MakeItem(2, true, true, 100);
    auto notOwned = MakeItem(3, false, true, 10), permanent = MakeItem(4);
    for (auto* item : {shortLived.Get(), longLived.Get(), notOwned.Get(), permanent.Get()})
        list.Add(item);
    notOwned->timer.SetSeconds(0);
    ASSERT_TRUE(list.Select(1));
    g_Now += 9999 * game::kTicksPerMillisecond;
    list.RemoveExpired();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4}));
    // Expired at the moment itself.
    g_Now += game::kTicksPerMillisecond;
    list.RemoveExpired();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(list.get_Selected(), nullptr);
    // Renewal restarts the timer of a time-limited entity.
    EXPECT_TRUE(list.Renew(2, 0, 7, 500));
    EXPECT_EQ(longLived->count, 7);
    g_Now += 100 * game::kTicksPerSecond;
    list.RemoveExpired();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_FALSE(list.Renew(9, 0, 1, 1));
    list.Clear();
    EXPECT_EQ(list.get_Count(), 0);
}

TEST(ReferencedIdSet, GetAllIdsTakesEachIdOnceCollectedFirst)
{
    game::ReferencedIdSet<Element> set;
    auto elements = game::NewList<sys::Ref<Element>>();
    for (int32_t id : {3, 5, 3, 8})
        elements->Add(sys::New<Element>(id));
    set.Collect(elements.Get(), [](Element* e) { return e->get_Id() != 8; });
    set.AddExtra(5);
    set.AddExtra(7);
    std::vector<int32_t> ids;
    for (int32_t id : *set.GetAllIds())
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 5, 7}));
    // A record whose count fell to 0 still takes part.
    set.RemoveExtra(7);
    EXPECT_FALSE(set.get_Extra().Contains(7));
    EXPECT_EQ(set.GetAllIds()->Count(), 3);
    // Without a predicate every element counts; a null list only clears.
    set.Collect(elements.Get(), nullptr);
    EXPECT_EQ(set.get_Collected().RecordCount(), 3);
    EXPECT_EQ(set.get_Collected().RecordAt(0)->count, 2);
    EXPECT_EQ(set.get_Collected().RecordAt(3), nullptr);
    EXPECT_EQ(set.get_Collected().RecordAt(-1), nullptr);
    set.Collect(nullptr, nullptr);
    EXPECT_EQ(set.get_Collected().RecordCount(), 0);
    EXPECT_EQ(set.get_Extra().RecordCount(), 0);
}
