#include <gtest/gtest.h>

#include "game/data/cards/CardProfile.h"
#include "game/data/cards/PlayerCard.h"
#include "game/data/cards/tests/CardFixture.h"
#include "game/data/tests/TableTestHelpers.h"

namespace
{
using game::PlayerCard;
using gametest::CardTables;
} // namespace

TEST(PlayerCard, NewCardsAndTemplateValues)
{
    CardTables tables({{101, 1, 0, 4}, {102, 10}, {106, 6, 3, 0, 40, 50, {7001, 7002}}});
    sys::Ref<PlayerCard> card = PlayerCard::Create(5, 106);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GroupIndex, -1);
    EXPECT_EQ(card->BatterSlot, 13);
    EXPECT_EQ(card->PitcherSlot, 13);
    EXPECT_EQ(card->BatterOrder, -1);
    EXPECT_EQ(card->PitcherOrder, -1);
    EXPECT_EQ(card->GetExtState(), 2);
    EXPECT_EQ(card->get_Name(), "P106");
    EXPECT_EQ(card->get_Position(), 6);
    EXPECT_EQ(card->get_SeasonYear(), 2020);
    EXPECT_EQ(PlayerCard::Create(1, 999), nullptr); // no unit row
    ASSERT_NE(card->Profile, nullptr);
    EXPECT_EQ(card->Profile->Uid, 5);
    EXPECT_EQ(card->Profile->TemplateId, 106);
    EXPECT_EQ(card->Profile->Position, 6);
    EXPECT_EQ(card->Profile->SeasonYear, 2020);

    // A card without template answers the defaults.
    sys::Ref<PlayerCard> none = sys::New<PlayerCard>(3, static_cast<const game::UnitRow*>(nullptr));
    EXPECT_EQ(none->get_TemplateId(), 0);
    EXPECT_EQ(none->Profile, nullptr);
    EXPECT_EQ(none->get_Position(), 13);
    EXPECT_EQ(none->get_TypeA(), 6);
    EXPECT_FALSE(none->IsPitcher());
    EXPECT_FALSE(none->IsSpecialType());
    EXPECT_FALSE(none->CanPlay(13));

    // Aptitudes, skills and the base part's abilities.
    EXPECT_EQ(card->GetAptitude(0), 0);
    EXPECT_EQ(card->GetAptitude(13), 0);
    EXPECT_EQ(card->GetAptitude(6), 40);
    EXPECT_TRUE(card->IsWeakAt(20));
    EXPECT_FALSE(card->IsWeakAt(13));
    EXPECT_TRUE(card->IsWeakAt(6)); // 40 <= 48
    EXPECT_TRUE(card->CanPlay(13));
    EXPECT_FALSE(card->IsOffPosition(6));
    EXPECT_TRUE(card->IsOffPosition(4)); // another position
    EXPECT_EQ(card->IndexOfSkill(7002), 1);
    EXPECT_EQ(card->IndexOfSkill(4242), 8);
    EXPECT_EQ(card->GetSkillId(9), 0);
    EXPECT_EQ(card->GetAbility(3), 50);
    EXPECT_TRUE(card->IsSpecialType()); // type A 3 for a batter
}

TEST(PlayerCard, AssignmentFollowsThePitcherTest)
{
    CardTables tables({{101, 1}, {110, 10}, {111, 11}, {112, 12}, {102, 2}, {109, 9}});
    const struct
    {
        int32_t templateId;
        bool pitcher;
    } cases[] = {{101, true}, {110, true}, {111, true}, {112, true}, {102, false}, {109, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.templateId);
        sys::Ref<PlayerCard> card = PlayerCard::Create(1, c.templateId);
        card->BatterSlot = 4;
        card->PitcherSlot = 10;
        EXPECT_EQ(card->IsPitcher(), c.pitcher);
        EXPECT_EQ(card->GetAssignedSlot(), c.pitcher ? 10 : 4);
        card->SetAssignedOrder(3);
        EXPECT_EQ(c.pitcher ? card->BatterOrder : card->PitcherOrder, -1);
        EXPECT_EQ(card->GetAssignedOrder(), 3);
    }
}

TEST(PlayerCard, PartsLoadAddAndClone)
{
    CardTables tables({{106, 6}});
    sys::Ref<PlayerCard> card = PlayerCard::Create(9, 106);
    sys::Ref<game::StatBlock> source = game::StatBlock::Create();
    source->SetStat(3, 5);

    card->LoadPart(1, source.Get()); // no detail yet: nothing
    EXPECT_EQ(card->GetPart(1), nullptr);
    card->RebuildDetail();
    card->LoadPart(1, source.Get());
    card->LoadPart(1, source.Get());
    card->LoadPart(2, source.Get());
    card->LoadPart(2, source.Get());
    card->LoadPart(5, source.Get());
    card->LoadPart(0, nullptr);
    EXPECT_EQ(card->GetPart(1)->GetStat(3), 5);  // taken, not added
    EXPECT_EQ(card->GetPart(2)->GetStat(3), 10); // part 2 adds
    EXPECT_FALSE(card->Detail->Part0Loaded);
    EXPECT_EQ(card->GetAbilityBonus(3), 50 + 5 + 10);

    card->CarryValue = 4;
    card->Marked = true;
    card->SortKey = 77;
    card->BatterSlot = 6;
    card->BatterOrder = 2;
    card->Fatigue = 9;
    sys::Ref<PlayerCard> copy = card->Clone();
    EXPECT_EQ(copy->get_Uid(), 9);
    EXPECT_EQ(copy->get_TemplateId(), 106);
    EXPECT_EQ(copy->CarryValue, 4);
    EXPECT_TRUE(copy->Marked);
    EXPECT_EQ(copy->SortKey, 77);
    EXPECT_EQ(copy->BatterSlot, 6);
    EXPECT_EQ(copy->BatterOrder, 2);
    EXPECT_EQ(copy->Fatigue, 0);
    EXPECT_EQ(copy->Detail, nullptr);
    copy->GetBasePart()->SetStat(3, 1);
    EXPECT_EQ(card->GetBasePart()->GetStat(3), 50); // independent blocks

    card->SetExtState(0, 1, 2); // logged, passed on
    EXPECT_FALSE(gametest::ErrorTexts().empty());
    EXPECT_EQ(card->StateObject->ValueB, 1);
}
