#pragma once
// One slot of an ability block: an id (the slot is active when it is above
// 0) and two values.
#include <cstdint>

#include "game/core/generic/MathUtil.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class StatSlot : public sys::Object
{
public:
    StatSlot() = default;
    explicit StatSlot(int32_t slotId) : id(slotId) {}

    int32_t get_Value0() const { return values[0]; }
    int32_t get_Value1() const { return values[1]; }
    bool IsActive() const { return id > 0; }
    // 0 when inactive; else the sum of both values, halved when positive
    // (the sum saturates at the 32-bit limits).
    int32_t GetCombinedValue() const
    {
        if (!IsActive())
            return 0;
        const int64_t sum = int64_t(values[0]) + int64_t(values[1]);
        return sum > 0 ? MathUtil::Saturate(sum / 2) : MathUtil::Saturate(sum);
    }
    void ClearValues()
    {
        values[0] = 0;
        values[1] = 0;
    }

    int32_t id = 0;
    int32_t values[2] = {0, 0};
};
} // namespace game
