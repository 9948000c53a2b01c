#include "game/data/UnitSlotTable.h"

namespace game
{
void UnitSlotRow::Read(const TableRow& row)
{
    unitId = row.Int(0);
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i].id = row.Int(1 + i);
}

UnitSlotTable::UnitSlotTable() : MasterKeyedTable("unit_slot", "UnitSlotTable ({0} units)") {}
} // namespace game
