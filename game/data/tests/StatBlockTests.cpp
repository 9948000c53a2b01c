#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "game/core/generic/MathUtil.h"
#include "game/data/PlayerAbilities.h"
#include "game/data/StatBlock.h"

namespace
{
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct Counted
{
    sys::Ref<game::StatBlock> block = game::StatBlock::Create();
    int notices = 0;
    Counted()
    {
        block->onChanged = [this] { ++notices; };
    }
};

sys::Ref<game::StatBlock> BlockWithSlots(std::initializer_list<int32_t> ids)
{
    return game::StatBlock::CreateWithSlotIds(ids.begin(), ids.size());
}
} // namespace

TEST(MathUtil, RoundsHalvesAwayFromZeroAndSaturates)
{
    const struct
    {
        float value;
        int32_t rounded;
    } cases[] = {{0.5f, 1}, {1.5f, 2}, {2.5f, 3}, {-0.5f, -1}, {-2.5f, -3}, {2.49f, 2}, {3e9f, kMax}, {-3e9f, kMin}};
    for (const auto& c : cases)
        EXPECT_EQ(game::MathUtil::RoundToInt(c.value), c.rounded) << c.value;
    EXPECT_EQ(game::MathUtil::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(game::MathUtil::SaturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(game::MathUtil::SaturatingAdd(kMin, -1), kMin);
    EXPECT_EQ(game::MathUtil::SaturatingAdd(-5, 3), -2);
}

TEST(StatBlock, GradesAreTheRoundedMeanOfTheirPair)
{
    const struct
    {
        int32_t first, second, grade;
    } cases[] = {{60, 61, 61}, {60, 60, 60}, {0, 1, 1}, {-1, 0, -1}, {70, 71, 71}, {kMax, kMax, kMax}, {kMin, kMin, kMin}};
    for (const auto& c : cases)
    {
        sys::Ref<game::StatBlock> block = game::StatBlock::Create();
        block->SetStat(4, c.first);
        block->SetStat(5, c.second);
        EXPECT_EQ(block->GetGrade(2), c.grade) << c.first << " " << c.second;
        block->SetStat(3, c.first); // grade 1 reads its pair the other way round
        block->SetStat(2, c.second);
        EXPECT_EQ(block->GetGrade(1), c.grade);
    }

    Counted counted;
    game::StatBlock& block = *counted.block;
    block.SetStat(20, 99);
    for (int32_t k = 0; k < game::StatBlock::kGradeCount; ++k)
        EXPECT_EQ(block.GetGrade(k), 0);
    EXPECT_EQ(block.UpdateGrade(20), -1);
    EXPECT_EQ(game::StatBlock::GradeIndexOf(19), 9);
    EXPECT_EQ(game::StatBlock::GradeIndexOf(20), 10);
    EXPECT_EQ(game::StatBlock::GradeIndexOf(-1), 10);
    block.SetAllStats(10);
    for (int32_t k = 0; k < game::StatBlock::kGradeCount; ++k)
        EXPECT_EQ(block.GetGrade(k), 10);
    EXPECT_EQ(counted.notices, 1 + 21);

    // Indexes outside the arrays are absorbed.
    block.SetStat(21, 5);
    block.SetStat(-1, 5);
    block.AddToStat(21, 5);
    EXPECT_EQ(counted.notices, 22);
    for (int32_t index : {21, -1, 1000})
        EXPECT_EQ(block.GetStat(index), -1);
    for (int32_t index : {10, -1})
        EXPECT_EQ(block.GetGrade(index), -1);
    EXPECT_EQ(block.ComputeGrade(10), -1);
}

TEST(StatBlock, AdditionsSaturateAtTheLimits)
{
    sys::Ref<game::StatBlock> block = game::StatBlock::Create();
    block->AddToStat(0, kMax);
    block->AddToStat(0, kMax);
    EXPECT_EQ(block->GetStat(0), kMax);
    block->AddToAllStats(kMin);
    EXPECT_EQ(block->GetStat(0), -1); // kMax + kMin
    EXPECT_EQ(block->GetStat(1), kMin);
    block->AddToAllStats(kMin);
    EXPECT_EQ(block->GetStat(0), kMin);
    EXPECT_EQ(block->GetStat(1), kMin);
    EXPECT_EQ(block->GetGrade(0), kMin);

    sys::Ref<game::StatBlock> big = game::StatBlock::Create();
    big->SetAllStats(kMax);
    sys::Ref<game::StatBlock> sum = game::StatBlock::Create();
    sum->SetAllStats(kMax);
    sum->Add(*big);
    EXPECT_EQ(sum->GetStat(7), kMax);
    EXPECT_EQ(sum->GetGrade(3), kMax);

    sys::Ref<game::StatBlock> slots = BlockWithSlots({1, 2, 0, 0, 0, 0, 0, 0});
    slots->SetSlotValues(0, kMax);
    slots->SetSlotValues(1, kMax);
    slots->AddToSlotValues(0, 1);
    slots->AddToActiveSlots(1, kMax);
    EXPECT_EQ(slots->GetSlotValueAt(0, 0), kMax);
    EXPECT_EQ(slots->GetSlotValueAt(1, 1), kMax);
    EXPECT_EQ(slots->GetSlotValue(0), kMax); // (kMax + kMax) / 2
    EXPECT_EQ(slots->GetMeanSlotValue(), kMax);
    slots->SetSlotValues(0, kMin);
    EXPECT_EQ(slots->GetSlotValue(0), kMin); // a negative sum is not halved, and saturates
}

TEST(StatBlock, WholeBlockOperations)
{
    Counted target;
    target.block->SetStat(0, 7);
    target.block->SetStat(1, 9);
    target.notices = 0;
    sys::Ref<game::StatBlock> other = BlockWithSlots({0, 5, 0, 0, 0, 0, 0, 0});
    other->SetStat(0, 5);
    other->SetStat(1, 5);
    other->SetSlotValues(1, 3);

    // Add sums the grades as they stand, it does not recompute them.
    target.block->Add(*other);
    EXPECT_EQ(target.block->GetStat(0), 12);
    EXPECT_EQ(target.block->GetGrade(0), 8 + 5);
    EXPECT_EQ(target.block->GetSlotValueAt(1, 0), 3);
    EXPECT_EQ(target.notices, 0);

    target.block->Reset();
    EXPECT_EQ(target.block->GetStat(0), 0);
    EXPECT_EQ(target.block->GetGrade(0), 0);
    EXPECT_EQ(target.block->slots[1]->id, 5);
    EXPECT_EQ(target.block->GetSlotValueAt(1, 0), 0);
    EXPECT_EQ(target.notices, 1);

    target.block->CopyFrom(*other);
    EXPECT_EQ(target.block->GetStat(1), 5);
    EXPECT_EQ(target.block->GetGrade(0), 5);
    EXPECT_EQ(target.block->GetSlotValueAt(1, 1), 3);
    EXPECT_EQ(target.notices, 2);
    EXPECT_NE(target.block->slots[1].Get(), other->slots[1].Get());
}

TEST(StatBlock, Slots)
{
    EXPECT_EQ(BlockWithSlots({1, 2, 3, 4, 5, 6, 7}).Get(), nullptr);
    EXPECT_EQ(BlockWithSlots({1, 2, 3, 4, 5, 6, 7, 8, 9}).Get(), nullptr);

    Counted counted;
    counted.block->CopyFrom(*BlockWithSlots({0, 4, 0, 9, 0, 0, 0, -2}));
    counted.notices = 0;
    game::StatBlock& block = *counted.block;
    EXPECT_EQ(block.GetMeanSlotValue(), 0);
    block.SetSlotValue(1, 0, 3);
    block.SetSlotValue(1, 1, 4);
    block.SetSlotValues(3, 1);
    block.SetSlotValues(0, 50); // inactive: never written
    block.SetSlotValues(7, 50);
    block.AddToSlotValue(0, 0, 50);
    block.SetSlotValue(8, 0, 50);
    block.SetSlotValue(1, 2, 50);
    EXPECT_EQ(block.GetMeanSlotValue(), 4); // (3 + 4 + 1 + 1) / 2
    EXPECT_EQ(block.GetSlotValue(1), 3);    // (3 + 4) / 2
    EXPECT_EQ(block.GetSlotValue(0), 0);
    EXPECT_EQ(block.GetSlotValue(8), -1);
    EXPECT_EQ(block.GetSlotValue(-1), -1);
    EXPECT_EQ(block.GetSlotValueAt(0, 0), 0);
    EXPECT_EQ(block.GetSlotValueAt(8, 0), 0);
    EXPECT_EQ(block.slots[0]->values[0], 0);
    EXPECT_EQ(block.slots[7]->values[0], 0);

    block.SetFirstActiveSlotValue(1, 20);
    EXPECT_EQ(block.GetSlotValueAt(1, 1), 20);
    block.AddToActiveSlots(0, 2);
    EXPECT_EQ(block.GetSlotValueAt(1, 0), 5);
    EXPECT_EQ(block.GetSlotValueAt(3, 0), 3);
    block.SetSlotValues(3, -7);
    EXPECT_EQ(block.GetSlotValue(3), -14); // a negative sum is not halved
    EXPECT_EQ(counted.notices, 0);
}

namespace
{
// Grades 6-9 (pitching) or 0-3 (batting) of a part set as given.
sys::Ref<game::StatBlock> Part(int32_t firstGrade, std::initializer_list<int32_t> grades)
{
    sys::Ref<game::StatBlock> part = game::StatBlock::Create();
    int32_t k = firstGrade;
    for (int32_t grade : grades)
        part->grades[k++] = grade;
    return part;
}

game::BitFlags Mask(std::initializer_list<int32_t> keys)
{
    game::BitFlags mask;
    for (int32_t key : keys)
        mask.Set(key);
    return mask;
}

struct FloorOf
{
    explicit FloorOf(game::PlayerAbilities::FloorSource source) { game::PlayerAbilities::set_FloorSource(source); }
    ~FloorOf() { game::PlayerAbilities::set_FloorSource(nullptr); }
};
} // namespace

TEST(PlayerAbilities, GradesAreRoundedMeansOfFlooredSums)
{
    const struct
    {
        std::initializer_list<int32_t> grades;
        int32_t sum, grade;
    } cases[] = {{{50, 51, 52, 52}, 205, 51}, {{50, 50, 51, 51}, 202, 51}, {{1, 1, 1, 2}, 5, 1}};
    for (const auto& c : cases)
    {
        sys::Ref<game::PlayerAbilities> block = sys::New<game::PlayerAbilities>(7);
        block->SetPart(game::PlayerAbilities::BasePartKey, Part(6, c.grades).Get(), true);
        block->SetPart(0, Part(0, c.grades).Get(), true);
        EXPECT_EQ(block->GetPitchingSum(block->GradeMask), c.sum);
        EXPECT_EQ(block->GetPitchingGrade(block->GradeMask), c.grade);
        EXPECT_EQ(block->GetBattingGrade(block->GradeMask), c.grade);
    }

    // No parts: every sum and both grades are the floor value.
    FloorOf floor([] { return 3; });
    sys::Ref<game::PlayerAbilities> empty = sys::New<game::PlayerAbilities>(7);
    EXPECT_EQ(empty->Sum(0, Mask({0})), 3);
    EXPECT_EQ(empty->SumBonus(20, Mask({0})), 3);
    EXPECT_EQ(empty->SumSkillValue(0, 1, Mask({0})), 3);
    EXPECT_EQ(empty->GetBattingSum(empty->GradeMask), 12);
    EXPECT_EQ(empty->GetPitchingGrade(empty->GradeMask), 3);
    EXPECT_EQ(empty->GetBattingGrade(empty->GradeMask), 3);
    // Each term is floored on its own: a part list shorter than the index
    // gives -1, raised to the floor.
    empty->SetPart(0, Part(0, {1}).Get(), true);
    EXPECT_EQ(empty->Sum(10, Mask({0})), 3);
}

TEST(PlayerAbilities, MasksAndParts)
{
    sys::Ref<game::PlayerAbilities> block = sys::New<game::PlayerAbilities>(7);
    sys::Ref<game::StatBlock> base = Part(0, {40, 40, 40, 40});
    sys::Ref<game::StatBlock> training = BlockWithSlots({1, 0, 0, 0, 0, 0, 0, 0});
    for (int32_t k = 0; k < 4; ++k)
        training->grades[k] = 8;
    training->SetStat(20, 6);
    training->SetSlotValues(0, 4);
    base->SetStat(20, 1);
    block->SetPart(game::PlayerAbilities::BasePartKey, base.Get(), true);
    block->SetPart(0, training.Get(), false);

    // Abilities count both parts, grades only the base part.
    EXPECT_EQ(block->Sum(0, block->AbilityMask), 48);
    EXPECT_EQ(block->SumBonus(20, block->AbilityMask), 7);
    EXPECT_EQ(block->SumSkillLevel(0, block->AbilityMask), 4);
    EXPECT_EQ(block->SumSkillValue(0, 1, block->AbilityMask), 4);
    EXPECT_EQ(block->Sum(0, block->GradeMask), 40);

    // A second part under a key keeps the first; the key stays in the grade mask.
    sys::Ref<game::StatBlock> other = Part(0, {1});
    block->SetPart(3, training.Get(), true);
    block->SetPart(3, other.Get(), false);
    EXPECT_EQ(block->GetPart(3), training.Get());
    EXPECT_TRUE(block->GradeMask.Has(3));
    block->RemoveFromGrades(3);
    EXPECT_FALSE(block->GradeMask.Has(3));
    EXPECT_EQ(block->GetPart(9), nullptr);

    // Keys 0 and 32 share bit 0.
    EXPECT_EQ(block->Sum(0, Mask({32})), 8);

    // Grades are cached until marked changed.
    EXPECT_EQ(block->GetBattingGrade(block->GradeMask), 40);
    base->grades[0] = 44;
    EXPECT_EQ(block->GetBattingGrade(block->GradeMask), 40);
    block->MarkChanged();
    EXPECT_EQ(block->GetBattingGrade(block->GradeMask), 41);

    // Sums of large parts saturate.
    sys::Ref<game::PlayerAbilities> large = sys::New<game::PlayerAbilities>(7);
    large->SetPart(0, Part(6, {kMax, kMax, kMax, kMax}).Get(), true);
    large->SetPart(1, Part(6, {kMax, kMax, kMax, kMax}).Get(), true);
    EXPECT_EQ(large->Sum(6, large->GradeMask), kMax);
    EXPECT_EQ(large->GetPitchingSum(large->GradeMask), kMax);
    EXPECT_EQ(large->GetPitchingGrade(large->GradeMask), 536870912); // the mean of the saturated sum
}

TEST(PlayerAbilities, ClonesAndExportsAreCopiesWithoutNotice)
{
    sys::Ref<game::PlayerAbilities> block = sys::New<game::PlayerAbilities>(7);
    sys::Ref<game::StatBlock> part = Part(0, {20});
    int notices = 0;
    part->onChanged = [&notices] { ++notices; };
    block->SetPart(1, part.Get(), true);
    block->SetPart(2, Part(0, {30}).Get(), false);

    sys::Ref<game::PlayerAbilities> clone = block->Clone();
    EXPECT_EQ(clone->TemplateId, 7);
    EXPECT_TRUE(clone->Dirty);
    EXPECT_EQ(clone->GradeMask, block->GradeMask);
    EXPECT_EQ(clone->AbilityMask, block->AbilityMask);
    ASSERT_NE(clone->GetPart(1), nullptr);
    EXPECT_NE(clone->GetPart(1), part.Get());
    EXPECT_EQ(clone->GetPart(1)->GetGrade(0), 20);
    notices = 0;
    clone->GetPart(1)->SetStat(0, 1);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(part->GetStat(0), 0);

    std::unique_ptr<game::PlayerAbilities::PartMap> exported;
    game::BitFlags gradeMask;
    block->ExportParts(exported, gradeMask);
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(exported->size(), 2u);
    EXPECT_EQ(gradeMask, Mask({1}));
    EXPECT_EQ((*exported)[2]->GetGrade(0), 30);

    block->Release();
    EXPECT_EQ(block->GetPart(1), nullptr);
    EXPECT_EQ(block->get_Parts(), nullptr);
    block->SetPart(4, part.Get(), true);
    EXPECT_EQ(block->GetPart(4), part.Get());
}
