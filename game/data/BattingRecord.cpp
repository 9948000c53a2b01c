#include "game/data/BattingRecord.h"

#include "game/core/generic/List.h"
#include "game/core/generic/MathUtil.h"

namespace game
{
namespace
{
void CheckIndex(int32_t index)
{
    if (index < 0 || index >= BattingRecord::kCountCount)
        RaiseArrayIndexOutOfRange();
}
} // namespace

int32_t BattingRecord::GetCount(int32_t index) const
{
    CheckIndex(index);
    return Counts[index];
}

void BattingRecord::SetCount(int32_t index, int32_t value)
{
    CheckIndex(index);
    Counts[index] = value;
}

void BattingRecord::AddCount(int32_t index, int32_t amount)
{
    CheckIndex(index);
    if (amount > 0)
        Counts[index] = MathUtil::SaturatingAdd(Counts[index], amount);
}

int32_t BattingRecord::GetHits() const
{
    int32_t hits = 0;
    for (int32_t i = 3; i <= 6; ++i)
        hits = MathUtil::SaturatingAdd(hits, Counts[i]);
    return hits;
}

void BattingRecord::Clear()
{
    for (int32_t& count : Counts)
        count = 0;
    OrderSpot = 0;
    Sequence = 0;
}
} // namespace game
