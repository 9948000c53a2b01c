#pragma once
// The ability numbers of one player or of one source of ability changes:
// 21 ability values, 10 grades (grade k from abilities 2k and 2k+1; ability
// 20 has none) and 8 slots of an id and two values. Cards keep one block per
// part and sum them. Every addition saturates at the 32-bit limits: values
// come from the server and a wrapped sum would flip a large value's sign.
// Index errors are absorbed (ignored writes, -1 or 0 reads).
#include <cstddef>
#include <cstdint>
#include <functional>

#include "game/data/templates/StatSlot.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class StatBlock : public sys::Object
{
public:
    static constexpr int32_t kStatCount = 21;
    static constexpr int32_t kGradeCount = 10;
    static constexpr int32_t kSlotCount = 8;

    StatBlock();

    // All zeros, slot ids 0.
    static sys::Ref<StatBlock> Create();
    // Null unless exactly 8 ids; slot i gets id i.
    static sys::Ref<StatBlock> CreateWithSlotIds(const int32_t* ids, size_t count);
    // Null unless the unit, unit-slot and unit-detail tables all hold the
    // unit; slot i gets entry i of its slot row. Defined with the unit tables
    // (game/data/templates).
    static sys::Ref<StatBlock> CreateForUnit(int32_t unitId);

    // Grades, slots (ids and values), then abilities; then onChanged.
    void CopyFrom(const StatBlock& other);
    // Adds the other's grades and abilities (not recomputing grades) and
    // copies its slots; no notice.
    StatBlock* Add(const StatBlock& other);
    // Abilities, grades and slot values to 0 (slot ids stay); then onChanged.
    void Reset();
    void NotifyChanged();

    // Outside 0-20 nothing; else stores, recomputes the pair's grade, and
    // calls onChanged.
    void SetStat(int32_t index, int32_t value);
    void AddToStat(int32_t index, int32_t delta);
    void SetAllStats(int32_t value);
    void AddToAllStats(int32_t delta);
    // -1 outside 0-20 / 0-9.
    int32_t GetStat(int32_t index) const;
    int32_t GetGrade(int32_t index) const;
    // index / 2 for 0-19, else 10 (no grade).
    static int32_t GradeIndexOf(int32_t abilityIndex);
    // -1 for an ability without a grade, else ComputeGrade of its grade.
    int32_t UpdateGrade(int32_t abilityIndex);
    // The rounded mean of abilities 2k and 2k+1 (halves away from zero),
    // stored and returned; -1 outside 0-9.
    int32_t ComputeGrade(int32_t gradeIndex);

    // Slot writes skip an index outside 0-7 and an inactive slot; none of
    // them calls onChanged.
    void SetSlotValues(int32_t slot, int32_t value);
    void SetSlotValue(int32_t slot, int32_t which, int32_t value);
    void SetFirstActiveSlotValue(int32_t which, int32_t value);
    void AddToSlotValues(int32_t slot, int32_t delta);
    void AddToSlotValue(int32_t slot, int32_t which, int32_t delta);
    void AddToActiveSlots(int32_t which, int32_t delta);
    // -1 outside 0-7, 0 inactive, else the slot's combined value.
    int32_t GetSlotValue(int32_t slot) const;
    // 0 outside 0-7 (or `which` outside 0-1) or inactive.
    int32_t GetSlotValueAt(int32_t slot, int32_t which) const;
    // Both values of every active slot summed, divided by the number of
    // active slots (truncating); 0 with none active.
    int32_t GetMeanSlotValue() const;

    StatSlot* GetSlot(int32_t slot) const { return slot >= 0 && slot < kSlotCount ? slots[slot].Get() : nullptr; }

    int32_t stats[kStatCount] = {};
    int32_t grades[kGradeCount] = {};
    sys::Ref<StatSlot> slots[kSlotCount];
    std::function<void()> onChanged;

private:
    // The slot when it may be written: in range, active, `which` 0 or 1.
    StatSlot* WritableSlot(int32_t slot, int32_t which) const;
};
} // namespace game
