#pragma once
// The slot ids of a unit's ability block: one row per unit id with the ids
// of its eight slots (columns 1-8). Only the lookup the ability block needs.
#include <array>
#include <cstdint>

#include "game/core/generic/Singleton.h"
#include "game/data/MasterTableKinds.h"

namespace game
{
struct UnitSlotEntry
{
    int32_t id;
};

struct UnitSlotRow
{
    int32_t unitId;
    std::array<UnitSlotEntry, 8> slots;
    void Read(const TableRow& row);
    int32_t GetKey() const { return unitId; }
};

// A miss logs the table and the id and gives null.
BRUME_KEYED_TABLE(UnitSlotTable, UnitSlotRow)
} // namespace game
