#include "game/data/ModeTables.h"

#include <algorithm>
#include <string>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
namespace
{
ItemStack ReadItem(const TableRow& row, size_t column)
{
    const int32_t id = row.Int(column);
    return ItemStack(id, row.Int64(column + 1));
}

template <size_t N>
void ReadInts(const TableRow& row, size_t first, std::array<int32_t, N>& values)
{
    for (size_t i = 0; i < N; ++i)
        values[i] = row.Int(first + i);
}
} // namespace

PairValueTable::PairValueTable() : MasterTable("mode_pair_value", "PairValueTable") {}

bool PairValueTable::ReadRows(TableRows& rows)
{
    if (rows.Next())
    {
        const TableRow row = rows.Row();
        s_First = row.Int(0);
        s_Second = row.Int(1);
    }
    return true;
}

TripleValueTable::TripleValueTable() : ValueListTable("mode_triple_value", "TripleValueTable ({0} values)", 3) {}

ValueRowTable::ValueRowTable() : FixedArrayTable("mode_value_row", "ValueRowTable ({0} values)", false) {}

void QuadRow::Read(const TableRow& row)
{
    ReadInts(row, 0, values);
}

SortedQuadTable::SortedQuadTable() : RuleListTable("mode_sorted_quad", "SortedQuadTable ({0} rows)") {}

bool SortedQuadTable::ReadRows(TableRows& rows)
{
    RuleListTable::ReadRows(rows);
    std::stable_sort(m_Rows.begin(), m_Rows.end(), [](const QuadRow& a, const QuadRow& b) {
        return a.values[0] != b.values[0] ? a.values[0] < b.values[0] : a.values[1] < b.values[1];
    });
    return true;
}

void PairKeyRewardRow::Read(const TableRow& row)
{
    first = row.Int(0);
    second = row.Int(1);
    for (size_t i = 0; i < rewards.size(); ++i)
        rewards[i] = ReadItem(row, 2 + 2 * i);
}

PairKeyRewardTable::PairKeyRewardTable() : MasterKeyedTable("mode_pair_reward", "PairKeyRewardTable ({0} entries)") {}

void TripleKeyItemRow::Read(const TableRow& row)
{
    key = {row.Int(0), row.Int(1), row.Int(2)};
    reward = ReadItem(row, 3);
}

void PairKeyItemRow::Read(const TableRow& row)
{
    key = {row.Int(0), row.Int(1)};
    reward = ReadItem(row, 2);
}

void PairKeyItemRowB::Read(const TableRow& row)
{
    const int32_t second = row.Int(0);
    key = {row.Int(1), second};
    reward = ReadItem(row, 2);
}

PairKeyItemTable::PairKeyItemTable() : MasterKeyedTable("mode_pair_item", "PairKeyItemTable ({0} entries)", kKeyItemMissFormat) {}
PairKeyItemTableB::PairKeyItemTableB() : MasterKeyedTable("mode_pair_item_b", "PairKeyItemTableB ({0} entries)", kKeyItemMissFormat) {}
TripleKeyItemTable::TripleKeyItemTable()
    : MasterKeyedTable("mode_triple_item", "TripleKeyItemTable ({0} entries)", "{0}: no reward for ({1}, kind {2}, {3}).")
{
}

void DualRowA::Read(const TableRow& row)
{
    group = row.Int(1);
    ReadInts(row, 2, values);
    text = row.Text(11);
}

void DualRowB::Read(const TableRow& row)
{
    group = row.Int(0);
    ReadInts(row, 1, values);
}

DualListTable::DualListTable()
    : MasterTable("mode_dual_a", "DualListTable"), m_A("mode_dual_a", "{0}"), m_B("mode_dual_b", "{0}")
{
}

bool DualListTable::Load()
{
    // Both files are always read.
    const bool a = m_A.Load();
    const bool b = m_B.Load();
    return a && b;
}

core::string DualListTable::GetSummary() const
{
    const std::string text = "DualListTable (" + std::to_string(m_A.Size()) + " and " + std::to_string(m_B.Size()) + " rows)";
    return core::string(text.c_str(), text.size());
}

void DualListTable::Clear()
{
    m_A.Clear();
    m_B.Clear();
}

template <class Row>
sys::Ref<List<const Row*>> DualListTable::Group(const Part<Row>& part, int32_t group) const
{
    sys::Ref<List<const Row*>> rows;
    for (const Row& row : part.m_Rows)
        if (row.group == group)
        {
            if (rows.Get() == nullptr)
                rows = NewList<const Row*>();
            rows->Add(&row);
        }
    if (rows.Get() == nullptr)
        LogMiss("{0}: no rows of group {1}.", group);
    return rows;
}

sys::Ref<List<const DualRowA*>> DualListTable::GetA(int32_t group)
{
    DualListTable* table = get_Instance();
    return table->Group(table->m_A, group);
}

sys::Ref<List<const DualRowB*>> DualListTable::GetB(int32_t group)
{
    DualListTable* table = get_Instance();
    return table->Group(table->m_B, group);
}
} // namespace game
