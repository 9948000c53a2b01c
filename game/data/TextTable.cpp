#include "game/data/TextTable.h"

#include <string>

#include "game/core/base/GameLog.h"
#include "game/data/TableReader.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
namespace
{
sys::String* Text(const core::string& text)
{
    return sys::String::NewUTF8(text.c_str());
}

void ReplaceAll(core::string& text, const char* marker, const char* replacement)
{
    const core::string from(marker), to(replacement);
    size_t at = 0;
    while ((at = text.find(from, at)) != core::string::npos)
    {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

const core::string& EmptyText()
{
    static const core::string empty;
    return empty;
}
} // namespace

const core::string& TextRow::GetText(int32_t slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        return EmptyText();
    return texts[slot];
}

TextTable::TextTable(const char* name, bool logMissing) : m_Name(name != nullptr ? name : ""), m_LogMissing(logMissing)
{
}

bool TextTable::Load(const char* folder, const char* file)
{
    TableReader reader;
    if (!reader.Open(folder, file))
        return false;
    return ReadRows(reader);
}

bool TextTable::LoadResource(const char* path)
{
    TableReader reader;
    if (!reader.OpenResource(path))
        return false;
    return ReadRows(reader);
}

bool TextTable::ReadRows(TableReader& reader)
{
    dynamic_array<core::string> fields;
    int32_t rowNumber = 0;
    while (reader.ReadRow(fields))
    {
        ++rowNumber;
        // One bad row of a text file costs that text only.
        if (fields.size() < 2)
        {
            GameLog::ErrorFormat("Text table {0}: row {1} has no text field.", {Text(m_Name), sys::Box(rowNumber)});
            continue;
        }
        sys::Ref<TextRow> row(sys::New<TextRow>());
        try
        {
            row->id = TableField::ToInt32(fields[0]);
        }
        catch (const sys::ScriptException&)
        {
            GameLog::ErrorFormat("Text table {0}: row {1}, column 0: the id \"{2}\" is not a 32-bit integer.",
                                 {Text(m_Name), sys::Box(rowNumber), Text(fields[0])});
            continue;
        }
        SetCell(*row, 0, fields[1]);
        if (m_Rows.contains(row->id))
        {
            GameLog::ErrorFormat("Text table {0}: the text id {1} is repeated; the first text stays.",
                                 {Text(m_Name), sys::Box(row->id)});
            continue;
        }
        m_Rows.insert(row->id, row);
    }
    reader.Close();
    return true;
}

TextRow* TextTable::TryGetRow(int32_t id) const
{
    auto it = m_Rows.find(id);
    return it != m_Rows.end() ? it->second.Get() : nullptr;
}

core::string TextTable::GetText(int32_t id, int32_t slot) const
{
    const TextRow* row = TryGetRow(id);
    if (row == nullptr)
    {
        if (m_LogMissing)
            GameLog::ErrorFormat("{0}: no text {1} (slot {2}).", {Text(GetSummary()), sys::Box(id), sys::Box(slot)});
        return core::string();
    }
    return row->GetText(slot);
}

core::string TextTable::GetSummary() const
{
    core::string summary = m_Name;
    summary += " (";
    summary += std::to_string(m_Rows.size()).c_str();
    summary += " rows)";
    return summary;
}

void TextTable::SetCell(TextRow& row, int32_t slot, const core::string& text)
{
    if (text.empty() || slot < 0 || slot >= TextRow::kSlotCount)
        return;
    core::string cell = text;
    ReplaceAll(cell, kLineBreakMarker, "\n");
    ReplaceAll(cell, kCommaMarker, ", ");
    row.texts[slot] = cell;
}

bool MainTextTable::Load()
{
    if (!m_Table.Load(TableReader::kMasterDataFolder, kFirstFile))
        return false;
    return m_Table.Load(TableReader::kMasterDataFolder, kSecondFile);
}

bool AuxTextTable::Load()
{
    return m_Table.Load(TableReader::kMasterDataFolder, kFile);
}
} // namespace game
