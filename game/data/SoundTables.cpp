#include "game/data/SoundTables.h"

#include <string>

#include "game/core/base/GameLog.h"
#include "game/data/TableReader.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
namespace
{
sys::String* Str(const core::string& text)
{
    return sys::String::NewUTF8(text.c_str());
}
} // namespace

core::string SoundTable::GetSummary() const
{
    core::string summary = m_Name;
    summary += ": ";
    summary += std::to_string(m_Rows.size()).c_str();
    summary += " sounds";
    return summary;
}

bool SoundTable::Load(const char* folder, const char* name)
{
    TableReader reader;
    if (!reader.Open(folder, name))
        return false;
    return ParseRows(reader);
}

bool SoundTable::LoadResource(const char* path)
{
    TableReader reader;
    if (!reader.OpenResource(path))
        return false;
    return ParseRows(reader);
}

bool SoundTable::ParseRows(TableReader& reader)
{
    dynamic_array<core::string> fields;
    while (reader.ReadRow(fields))
    {
        SoundRow row;
        row.id = TableField::ToInt32(TableField::Column(fields, 0));
        row.category = TableField::ToInt32(TableField::Column(fields, 1));
        row.number = TableField::ToInt32(TableField::Column(fields, 2));
        row.clipName = TableField::Column(fields, 3);
        row.volumePercent = TableField::ToInt32(TableField::Column(fields, 4));
        row.loop = TableField::ToFlag(TableField::Column(fields, 5));
        if (!m_Rows.emplace(row.GetKey(), row).second)
        {
            reader.Close();
            sys::RaiseNew("System", "ArgumentException", "An item with the same key has already been added.");
        }
    }
    reader.Close();
    return true;
}

const SoundRow* SoundTable::Find(int32_t category, int32_t number) const
{
    auto found = m_Rows.find(SoundRow::MakeKey(category, number));
    if (found != m_Rows.end())
        return &found->second;
    if (m_LogMisses != 0)
        GameLog::ErrorFormat("{0}: no sound {1}/{2}",
                             {Str(GetSummary()), sys::Box<int32_t>(category), sys::Box<int32_t>(number)});
    return nullptr;
}

bool SoundTableOverride::Load()
{
    return m_Table.Load(TableReader::kMasterDataFolder, kFile);
}

core::string SoundVolumeTable::GetSummary() const
{
    core::string summary("SoundVolumeTable: ");
    summary += std::to_string(m_Values.size()).c_str();
    summary += " entries";
    return summary;
}

bool SoundVolumeTable::Load()
{
    return LoadFrom(TableReader::kMasterDataFolder, kFile);
}

bool SoundVolumeTable::LoadFrom(const char* folder, const char* name)
{
    TableReader reader;
    if (!reader.Open(folder, name))
        return false;
    return ParseRows(reader);
}

bool SoundVolumeTable::ParseRows(TableReader& reader)
{
    dynamic_array<core::string> fields;
    while (reader.ReadRow(fields))
    {
        const int32_t key = TableField::ToInt32(TableField::Column(fields, 0));
        const int32_t value = TableField::ToInt32(TableField::Column(fields, 1));
        if (!TryAdd(key, value))
            GameLog::ErrorFormat("{0}: repeated key {1}", {Str(GetSummary()), sys::Box<int32_t>(key)});
    }
    reader.Close();
    return true;
}

int32_t SoundVolumeTable::Get(int32_t key)
{
    SoundVolumeTable* self = get_Instance();
    auto found = self->m_Values.find(key);
    if (found != self->m_Values.end())
        return found->second;
    GameLog::ErrorFormat("{0}: no volume {1}", {Str(self->GetSummary()), sys::Box<int32_t>(key)});
    return 0;
}
} // namespace game
