#include <gtest/gtest.h>

#include "game/data/PlayerStatLine.h"
#include "game/data/cards/PlayerCard.h"
#include "game/data/cards/tests/CardFixture.h"
#include "game/match/state/PlayerEntryRecord.h"

namespace
{
using game::PlayerEntryRecord;
} // namespace

TEST(PlayerEntryRecord, CountersWrapAndIgnoreIndicesOutsideTheArray)
{
    PlayerEntryRecord record;
    record.SetCounter(3, 21, 9);
    record.SetCounter(4, -1, 9);
    ASSERT_EQ(record.CounterSets.count(3), 1u); // made even though nothing was set
    for (int32_t value : record.CounterSets[3])
        EXPECT_EQ(value, 0);
    record.SetCounter(3, 20, 300);
    EXPECT_EQ(record.CounterSets[3][20], 44);
    record.AddCounter(3, 20, 257); // adds 1
    record.AddCounter(3, 20, 250);
    EXPECT_EQ(record.CounterSets[3][20], 295); // the sum itself is not reduced
}

TEST(PlayerEntryRecord, ToCardCopiesTheEntryAndKeepsTheCardWhenCountersOverflowTheStatLine)
{
    gametest::CardTables tables({{106, 6}});
    PlayerEntryRecord record;
    record.TemplateId = 106;
    record.Uid = 77;
    record.CardValue = 5;
    record.Fatigue = 12;
    record.Level = 3;
    record.BattingSlot = 4;
    record.BattingOrder = 255; // a byte with no order
    record.PitchingSlot = 13;
    record.PitchingOrder = 2;
    record.DetailValue = 9;
    for (int32_t i = 0; i < PlayerEntryRecord::kCounters; ++i)
        record.SetCounter(1, i, i + 1);

    sys::Ref<game::PlayerCard> card = record.ToCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->get_Uid(), 77);
    EXPECT_EQ(card->CarryValue, 5);
    EXPECT_EQ(card->Fatigue, 12);
    EXPECT_EQ(card->Level, 3);
    EXPECT_EQ(card->BatterSlot, 4);
    EXPECT_EQ(card->BatterOrder, -1);
    EXPECT_EQ(card->PitcherOrder, 2);
    ASSERT_NE(card->Detail, nullptr);
    EXPECT_EQ(card->Detail->Number, 9);
    const game::PlayerStatLine* line = card->GetStatLine(1);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetStat(0), 1);
    EXPECT_EQ(line->GetStat(game::PlayerStatLine::kStatCount - 1), game::PlayerStatLine::kStatCount);

    record.Uid = 0;
    record.DetailValue = -1;
    sys::Ref<game::PlayerCard> second = record.ToCard();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->get_Uid(), 0); // the uid the card was made with
    EXPECT_EQ(second->Detail, nullptr);

    record.TemplateId = 999;
    EXPECT_EQ(record.ToCard(), nullptr);
}

TEST(PlayerEntryRecord, SmallRecords)
{
    EXPECT_EQ(PlayerEntryRecord::ByteToOrder(254), 254);
    EXPECT_EQ(PlayerEntryRecord::ByteToOrder(255), -1);
    game::InningRunList runs;
    runs.Pairs = {{1, 2}, {2, 0}, {3, 5}};
    EXPECT_EQ(runs.get_Total(), 7);
    EXPECT_EQ(game::IntRecordComparer::Compare({3}, {1}), 1);
    EXPECT_EQ(game::IntRecordComparer::Compare({1}, {3}), -1);
    EXPECT_EQ(game::IntRecordComparer::Compare({2}, {2}), 0);
}
