#include "game/data/PlayerAbilities.h"

#include <algorithm>

#include "game/core/generic/MathUtil.h"

namespace game
{
PlayerAbilities::PlayerAbilities(int32_t templateId) : TemplateId(templateId), Parts(std::make_unique<PartMap>())
{
}

StatBlock* PlayerAbilities::GetPart(int32_t key) const
{
    if (Parts == nullptr)
        return nullptr;
    auto it = Parts->find(key);
    return it != Parts->end() ? it->second.Get() : nullptr;
}

void PlayerAbilities::SetPart(int32_t key, StatBlock* part, bool countForGrades)
{
    if (Parts == nullptr)
        Parts = std::make_unique<PartMap>();
    if (part != nullptr)
        Parts->insert(key, sys::Ref<StatBlock>(part)); // an existing part stays
    AbilityMask.Set(key);
    if (countForGrades)
        GradeMask.Set(key);
    Dirty = true;
}

void PlayerAbilities::RemoveFromGrades(int32_t key)
{
    GradeMask.Clear(key);
    Dirty = true;
}

template <class Value>
int32_t PlayerAbilities::FlooredSum(const BitFlags& mask, Value value) const
{
    int64_t sum = 0;
    if (Parts != nullptr)
        for (const auto& entry : *Parts)
            if (mask.Has(entry.first))
                sum += value(*entry.second);
    return MathUtil::Saturate(std::max<int64_t>(sum, GetFloor()));
}

int32_t PlayerAbilities::Sum(int32_t index, const BitFlags& mask) const
{
    return FlooredSum(mask, [index](const StatBlock& part) { return part.GetGrade(index); });
}

int32_t PlayerAbilities::SumBonus(int32_t index, const BitFlags& mask) const
{
    return FlooredSum(mask, [index](const StatBlock& part) { return part.GetStat(index); });
}

int32_t PlayerAbilities::SumSkillLevel(int32_t slot, const BitFlags& mask) const
{
    return FlooredSum(mask, [slot](const StatBlock& part) { return part.GetSlotValue(slot); });
}

int32_t PlayerAbilities::SumSkillValue(int32_t slot, int32_t n, const BitFlags& mask) const
{
    return FlooredSum(mask, [slot, n](const StatBlock& part) { return part.GetSlotValueAt(slot, n); });
}

void PlayerAbilities::ComputeGrades(const BitFlags& mask)
{
    int64_t pitching = 0, batting = 0;
    for (int32_t i = 6; i <= 9; ++i)
        pitching += Sum(i, mask);
    for (int32_t i = 0; i <= 3; ++i)
        batting += Sum(i, mask);
    PitchingSum = MathUtil::Saturate(pitching);
    BattingSum = MathUtil::Saturate(batting);
    const int32_t floor = GetFloor();
    PitchingGrade = std::max(MathUtil::RoundToInt(static_cast<float>(PitchingSum) * 0.25f), floor);
    BattingGrade = std::max(MathUtil::RoundToInt(static_cast<float>(BattingSum) * 0.25f), floor);
    Dirty = false;
}

int32_t PlayerAbilities::GetPitchingSum(const BitFlags& mask)
{
    if (Dirty)
        ComputeGrades(mask);
    return PitchingSum;
}

int32_t PlayerAbilities::GetBattingSum(const BitFlags& mask)
{
    if (Dirty)
        ComputeGrades(mask);
    return BattingSum;
}

int32_t PlayerAbilities::GetPitchingGrade(const BitFlags& mask)
{
    if (Dirty)
        ComputeGrades(mask);
    return PitchingGrade;
}

int32_t PlayerAbilities::GetBattingGrade(const BitFlags& mask)
{
    if (Dirty)
        ComputeGrades(mask);
    return BattingGrade;
}

sys::Ref<StatBlock> PlayerAbilities::CopyOf(const StatBlock& part)
{
    sys::Ref<StatBlock> copy = StatBlock::Create();
    copy->CopyFrom(part); // the copy has no change notice yet
    return copy;
}

sys::Ref<PlayerAbilities> PlayerAbilities::Clone() const
{
    sys::Ref<PlayerAbilities> clone = sys::New<PlayerAbilities>(TemplateId);
    if (Parts != nullptr)
        for (const auto& entry : *Parts)
            clone->Parts->insert(entry.first, CopyOf(*entry.second));
    clone->GradeMask = GradeMask;
    clone->AbilityMask = AbilityMask;
    clone->Dirty = true;
    return clone;
}

void PlayerAbilities::ExportParts(std::unique_ptr<PartMap>& map, BitFlags& gradeMask) const
{
    if (map == nullptr)
        map = std::make_unique<PartMap>();
    if (Parts != nullptr)
        for (const auto& entry : *Parts)
            (*map)[entry.first] = CopyOf(*entry.second);
    gradeMask = GradeMask;
}

void PlayerAbilities::Clear()
{
    if (Parts != nullptr)
        Parts->clear();
}

void PlayerAbilities::Release()
{
    Clear();
    Parts.reset();
}
} // namespace game
