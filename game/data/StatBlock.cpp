#include "game/data/StatBlock.h"

#include "game/core/generic/MathUtil.h"

namespace game
{
StatBlock::StatBlock()
{
    for (sys::Ref<StatSlot>& slot : slots)
        slot = sys::New<StatSlot>();
}

sys::Ref<StatBlock> StatBlock::Create()
{
    return sys::New<StatBlock>();
}

sys::Ref<StatBlock> StatBlock::CreateWithSlotIds(const int32_t* ids, size_t count)
{
    if (ids == nullptr || count != static_cast<size_t>(kSlotCount))
        return sys::Ref<StatBlock>();
    sys::Ref<StatBlock> block = Create();
    for (int32_t i = 0; i < kSlotCount; ++i)
        block->slots[i]->id = ids[i];
    return block;
}

void StatBlock::CopyFrom(const StatBlock& other)
{
    for (int32_t k = 0; k < kGradeCount; ++k)
        grades[k] = other.grades[k];
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        slots[i]->id = other.slots[i]->id;
        slots[i]->values[0] = other.slots[i]->values[0];
        slots[i]->values[1] = other.slots[i]->values[1];
    }
    for (int32_t i = 0; i < kStatCount; ++i)
        stats[i] = other.stats[i];
    NotifyChanged();
}

StatBlock* StatBlock::Add(const StatBlock& other)
{
    for (int32_t k = 0; k < kGradeCount; ++k)
        grades[k] = MathUtil::SaturatingAdd(grades[k], other.grades[k]);
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        slots[i]->id = other.slots[i]->id;
        slots[i]->values[0] = other.slots[i]->values[0];
        slots[i]->values[1] = other.slots[i]->values[1];
    }
    for (int32_t i = 0; i < kStatCount; ++i)
        stats[i] = MathUtil::SaturatingAdd(stats[i], other.stats[i]);
    return this;
}

void StatBlock::Reset()
{
    for (int32_t& stat : stats)
        stat = 0;
    for (int32_t& grade : grades)
        grade = 0;
    for (sys::Ref<StatSlot>& slot : slots)
        slot->ClearValues();
    NotifyChanged();
}

void StatBlock::NotifyChanged()
{
    if (onChanged)
        onChanged();
}

void StatBlock::SetStat(int32_t index, int32_t value)
{
    if (index < 0 || index >= kStatCount)
        return;
    stats[index] = value;
    UpdateGrade(index);
    NotifyChanged();
}

void StatBlock::AddToStat(int32_t index, int32_t delta)
{
    if (index < 0 || index >= kStatCount)
        return;
    SetStat(index, MathUtil::SaturatingAdd(stats[index], delta));
}

void StatBlock::SetAllStats(int32_t value)
{
    for (int32_t i = 0; i < kStatCount; ++i)
        SetStat(i, value);
}

void StatBlock::AddToAllStats(int32_t delta)
{
    for (int32_t i = 0; i < kStatCount; ++i)
        AddToStat(i, delta);
}

int32_t StatBlock::GetStat(int32_t index) const
{
    return index >= 0 && index < kStatCount ? stats[index] : -1;
}

int32_t StatBlock::GetGrade(int32_t index) const
{
    return index >= 0 && index < kGradeCount ? grades[index] : -1;
}

int32_t StatBlock::GradeIndexOf(int32_t abilityIndex)
{
    return abilityIndex >= 0 && abilityIndex < 2 * kGradeCount ? abilityIndex / 2 : kGradeCount;
}

int32_t StatBlock::UpdateGrade(int32_t abilityIndex)
{
    const int32_t grade = GradeIndexOf(abilityIndex);
    return grade < kGradeCount ? ComputeGrade(grade) : -1;
}

int32_t StatBlock::ComputeGrade(int32_t gradeIndex)
{
    if (gradeIndex < 0 || gradeIndex >= kGradeCount)
        return -1;
    // The sum in 64 bits: two large values must not wrap before halving.
    const int64_t sum = int64_t(stats[2 * gradeIndex]) + int64_t(stats[2 * gradeIndex + 1]);
    grades[gradeIndex] = MathUtil::RoundToInt(static_cast<float>(sum) * 0.5f);
    return grades[gradeIndex];
}

StatSlot* StatBlock::WritableSlot(int32_t slot, int32_t which) const
{
    if (slot < 0 || slot >= kSlotCount || which < 0 || which > 1 || !slots[slot]->IsActive())
        return nullptr;
    return slots[slot].Get();
}

void StatBlock::SetSlotValues(int32_t slot, int32_t value)
{
    if (StatSlot* target = WritableSlot(slot, 0))
        target->values[0] = target->values[1] = value;
}

void StatBlock::SetSlotValue(int32_t slot, int32_t which, int32_t value)
{
    if (StatSlot* target = WritableSlot(slot, which))
        target->values[which] = value;
}

void StatBlock::SetFirstActiveSlotValue(int32_t which, int32_t value)
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (slots[i]->IsActive())
        {
            SetSlotValue(i, which, value);
            return;
        }
}

void StatBlock::AddToSlotValues(int32_t slot, int32_t delta)
{
    if (StatSlot* target = WritableSlot(slot, 0))
    {
        target->values[0] = MathUtil::SaturatingAdd(target->values[0], delta);
        target->values[1] = MathUtil::SaturatingAdd(target->values[1], delta);
    }
}

void StatBlock::AddToSlotValue(int32_t slot, int32_t which, int32_t delta)
{
    if (StatSlot* target = WritableSlot(slot, which))
        target->values[which] = MathUtil::SaturatingAdd(target->values[which], delta);
}

void StatBlock::AddToActiveSlots(int32_t which, int32_t delta)
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        AddToSlotValue(i, which, delta);
}

int32_t StatBlock::GetSlotValue(int32_t slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return -1;
    return slots[slot]->GetCombinedValue();
}

int32_t StatBlock::GetSlotValueAt(int32_t slot, int32_t which) const
{
    if (slot < 0 || slot >= kSlotCount || which < 0 || which > 1 || !slots[slot]->IsActive())
        return 0;
    return slots[slot]->values[which];
}

int32_t StatBlock::GetMeanSlotValue() const
{
    int64_t sum = 0;
    int64_t count = 0;
    for (const sys::Ref<StatSlot>& slot : slots)
        if (slot->IsActive())
        {
            sum += int64_t(slot->values[0]) + int64_t(slot->values[1]);
            ++count;
        }
    return count == 0 ? 0 : MathUtil::Saturate(sum / count);
}
} // namespace game
