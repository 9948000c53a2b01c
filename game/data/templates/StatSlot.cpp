#include "game/data/templates/StatSlot.h"

#include "game/core/generic/MathUtil.h"

namespace game
{
int32_t StatSlot::GetCombinedValue() const
{
    if (!IsActive())
        return 0;
    const int64_t sum = int64_t(values[0]) + int64_t(values[1]);
    return sum > 0 ? MathUtil::Saturate(sum / 2) : MathUtil::Saturate(sum);
}
} // namespace game
