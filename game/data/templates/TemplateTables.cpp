#include "game/data/templates/TemplateTables.h"

#include "game/data/StatBlock.h"
#include "game/data/UnitSlotTable.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
void UnitRow::Read(const TableRow& row)
{
    templateId = row.Int(0);
    value1 = row.Int(1);
    labelKey = row.Int(2);
    linkKey = row.Int(3);
    groupId = row.Int(4);
    seasonYear = row.Int(5);
    refId = row.Int(6);
    catalogValue = row.Int(7);
    name = row.Text(8);
    uniformNumber = row.Int(9);
    position = row.Int(10);
    value11 = row.Int(11);
    value12 = row.Int(12);
    bodyA = row.Int(13);
    bodyB = row.Int(14);
    for (size_t i = 0; i < skillIds.size(); ++i)
        skillIds[i] = row.Int(15 + i);
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = row.Text(18 + i);
    value22 = row.Int(22);
    value23 = row.Int(23);
}

UnitTable::UnitTable() : MasterKeyedTable("template_unit", "UnitTable ({0} templates)") {}

void UnitTable::Clear()
{
    m_Rows.clear();
    m_Groups.clear();
}

bool UnitTable::ReadRows(TableRows& rows)
{
    while (rows.Next())
    {
        const TableRow source = rows.Row();
        UnitRow row{};
        row.Read(source);
        const int32_t id = row.templateId;
        const int32_t group = row.groupId;
        Insert(source, id, static_cast<UnitRow&&>(row));
        sys::Ref<Group>& list = m_Groups[group];
        if (list.Get() == nullptr)
            list = NewList<const UnitRow*>();
        // Map nodes keep their address until the table is cleared.
        list->Add(&m_Rows.at(id));
    }
    return true;
}

UnitTable::Group* UnitTable::GetByGroup(int32_t groupId)
{
    UnitTable* table = get_Instance();
    const auto found = table->m_Groups.find(groupId);
    if (found != table->m_Groups.end())
        return found->second.Get();
    table->LogMiss("{0}: no group {1}.", groupId);
    return nullptr;
}

sys::Ref<UnitTable::Group> UnitTable::GetByGroupAndYear(int32_t groupId, int32_t year)
{
    const UnitTable* table = get_Instance();
    const auto found = table->m_Groups.find(groupId);
    if (found == table->m_Groups.end())
        return sys::Ref<Group>();
    sys::Ref<Group> rows = NewList<const UnitRow*>();
    const Group& group = *found->second;
    for (int32_t i = 0; i < group.Count(); ++i)
        if (group[i]->seasonYear == year)
            rows->Add(group[i]);
    return rows;
}

void TemplateValueRow::Read(const TableRow& row)
{
    templateId = row.Int(0);
    values = {};
    for (size_t column = 1; column <= 11; ++column)
        values[column + 1] = row.Int(column);
}

void TemplateRateRow::Read(const TableRow& row)
{
    templateId = row.Int(0);
    rates = {};
    for (size_t column = 1; column <= 13; ++column)
        rates[column] = row.Int(column);
    for (size_t i = 0; i < extraRates.size(); ++i)
        extraRates[i] = row.Int(14 + i);
}

void TemplateAbilityRow::Read(const TableRow& row)
{
    templateId = row.Int(0);
    extraValue = row.Int(3);
    for (size_t n = 0; n < baseValues.size(); ++n)
    {
        baseValues[n] = row.Int(4 + 3 * n);
        abilities[2 * n] = row.Int(5 + 3 * n);
        abilities[2 * n + 1] = row.Int(6 + 3 * n);
    }
    abilities[20] = row.Int(34);
}

void UnitDetailRow::Read(const TableRow& row)
{
    unitId = row.Int(0);
    values.clear();
    for (size_t column = 1; column < row.Count(); ++column)
        values.push_back(row.Int(column));
}

TemplateValueTable::TemplateValueTable() : MasterKeyedTable("template_value", "TemplateValueTable ({0} templates)") {}
TemplateRateTableA::TemplateRateTableA() : MasterKeyedTable("template_rate_a", "TemplateRateTableA ({0} templates)") {}
TemplateRateTableB::TemplateRateTableB() : MasterKeyedTable("template_rate_b", "TemplateRateTableB ({0} templates)") {}
TemplateAbilityTable::TemplateAbilityTable() : MasterKeyedTable("template_ability", "TemplateAbilityTable ({0} templates)") {}
UnitDetailTable::UnitDetailTable() : MasterKeyedTable("unit_detail", "UnitDetailTable ({0} units)") {}

// The ability block's factory lives with the unit tables it reads.
sys::Ref<StatBlock> StatBlock::CreateForUnit(int32_t unitId)
{
    // Each table logs its own miss.
    const UnitRow* unit = UnitTable::Get(unitId);
    const UnitSlotRow* slots = UnitSlotTable::Get(unitId);
    const UnitDetailRow* detail = UnitDetailTable::Get(unitId);
    if (unit == nullptr || slots == nullptr || detail == nullptr)
        return sys::Ref<StatBlock>();
    int32_t ids[kSlotCount];
    for (int32_t i = 0; i < kSlotCount; ++i)
        ids[i] = slots->slots[static_cast<size_t>(i)].id;
    return CreateWithSlotIds(ids, kSlotCount);
}
} // namespace game
