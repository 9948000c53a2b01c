#include "game/data/CardTables.h"

#include "game/core/base/GameLog.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
void SkillSlotRow::Read(const TableRow& row)
{
    templateId = row.Int(0);
    size_t column = 1;
    for (SkillEntry& entry : entries)
    {
        entry.skillId = row.Int(column);
        entry.values[0] = row.Int(column + 1);
        entry.values[1] = row.Int(column + 2);
        column += 3;
    }
}

void TemplateNumberRow::Read(const TableRow& row)
{
    templateId = row.Int(0);
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = row.Float(1 + i);
}

void TemplateTextRow::Read(const TableRow& row)
{
    id = row.Int(0);
    text = row.Text(1);
}

void LinkPairRow::Read(const TableRow& row)
{
    linkKey = row.Int(0);
    first = row.Int(1);
    second = row.Int(2);
}

void LinkAssetRow::Read(const TableRow& row)
{
    linkKey = row.Int(0);
    kind = row.Int(1);
    value2 = row.Int(2);
    value3 = row.Int(3);
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = row.Text(4 + i);
}

SkillSlotTable::SkillSlotTable() : MasterKeyedTable("card_skill_slot", "SkillSlotTable ({0} templates)") {}
TemplateNumberTable::TemplateNumberTable() : MasterKeyedTable("card_template_number", "TemplateNumberTable ({0} templates)") {}
TemplateTextTable::TemplateTextTable() : MasterKeyedTable("card_template_text", "TemplateTextTable ({0} texts)") {}
LinkPairTable::LinkPairTable() : MasterKeyedTable("card_link_pair", "LinkPairTable ({0} keys)") {}
LinkAssetTable::LinkAssetTable() : MasterKeyedTable("card_link_asset", "LinkAssetTable ({0} keys)") {}

bool TemplateNumberTable::ReadRows(TableRows& rows)
{
    while (rows.Next())
    {
        const TableRow source = rows.Row();
        TemplateNumberRow row{};
        row.Read(source);
        if (Find(row.templateId) != nullptr)
            GameLog::InfoFormat("TemplateNumberTable: template {0} is listed twice.", {sys::Box<int32_t>(row.templateId)});
        Insert(source, row.templateId, static_cast<TemplateNumberRow&&>(row));
    }
    return true;
}
} // namespace game
