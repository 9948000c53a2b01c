#include "game/data/TeamTables.h"

#include <string>

#include "game/core/base/GameLog.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Quaternion.h"

namespace game
{
namespace
{
core::string CountSummary(const char* name, size_t first, const char* firstWhat, size_t second, const char* secondWhat)
{
    const std::string text =
        std::string(name) + " (" + std::to_string(first) + " " + firstWhat + ", " + std::to_string(second) + " " + secondWhat + ")";
    return core::string(text.c_str(), text.size());
}
} // namespace

// ---------------------------------------------------------------- clubs

void NameRow::Read(const TableRow& row)
{
    Id = row.Int(0);
    ShortNameTextId = row.Int(1);
    LongNameTextId = row.Int(2);
    ColorIdA = row.Int(3);
    ColorIdB = row.Int(4);
    ColorIdC = row.Int(5);
    Value6 = row.Int(6);
}

NameTable::NameTable() : MasterKeyedTable("team_club", "NameTable")
{
    m_Rows.reserve(36);
    m_List.reserve(36);
    m_ExtraIds.reserve(2);
}

core::string NameTable::GetSummary() const
{
    return CountSummary("NameTable", m_Rows.size(), "clubs", m_ExtraIds.size(), "extra ids");
}

void NameTable::Clear()
{
    m_Rows.clear();
    m_List.clear();
    m_ExtraIds.clear();
}

void NameTable::AddRow(const TableRow& source, NameRow&& row)
{
    const int32_t id = row.Id;
    Insert(source, id, static_cast<NameRow&&>(row));
    m_List.push_back(&m_Rows.at(id));
}

bool NameTable::ReadRows(TableRows& rows)
{
    while (rows.Next())
    {
        const TableRow source = rows.Row();
        NameRow row{};
        row.Read(source);
        AddRow(source, static_cast<NameRow&&>(row));
    }
    return true;
}

const NameRow* NameTable::Get(int32_t id)
{
    if (id <= 0)
        return nullptr;
    return get_Instance()->MasterKeyedTable::Get(id);
}

int32_t NameTable::GetRandomId()
{
    const std::vector<const NameRow*>& rows = get_Instance()->m_List;
    if (rows.empty())
    {
        // Nothing to draw from: an index into an empty list.
        get_Instance()->LogError("{0}: no club to draw a random id from.", {});
        return 0;
    }
    const int32_t index = BrumeEngine::Random::Range(0, static_cast<int32_t>(rows.size()));
    return rows[static_cast<size_t>(index)]->Id;
}

// ---------------------------------------------------------------- season teams

NameRefRow::NameRefRow() = default;

void NameRefRow::Read(const TableRow& row)
{
    Id = row.Int(0);
    ClubId = row.Int(1);
    Value2 = row.Int(2);
    Value3 = row.Int(3);
    SetText1(row.Text(4));
    SetText0(row.Text(5));
    InfoId = row.Int(6);
    Value7 = row.Int(7);
    Value8 = row.Int(8);
    Value9 = row.Int(9);
}

NameRefTable::NameRefTable() : MasterTable("team_season", "NameRefTable") {}

void TeamSettingsRow::Read(const TableRow& row)
{
    Id = row.Int(0);
    Rating1 = row.Int(1);
    Rating2 = row.Int(2);
}

TeamSettingsTable::TeamSettingsTable() : MasterKeyedTable("team_settings", "TeamSettingsTable ({0} teams)") {}

core::string NameRefTable::GetSummary() const
{
    return CountSummary("NameRefTable", m_ById.size(), "season teams", m_ByClub.size(), "clubs");
}

void NameRefTable::Clear()
{
    m_ById.clear();
    m_ByClub.clear();
    m_Rows.clear();
}

void NameRefTable::AddRow(const TableRow& source, NameRefRow&& row)
{
    if (m_ById.count(row.Id) != 0)
        source.Refuse("System", "ArgumentException", "An item with the same key has already been added.");
    m_Rows.push_back(static_cast<NameRefRow&&>(row));
    const NameRefRow* added = &m_Rows.back();
    m_ById.emplace(added->Id, added);
    const auto latest = m_ByClub.find(added->ClubId);
    if (latest == m_ByClub.end())
        m_ByClub.emplace(added->ClubId, added);
    else if (latest->second->Id < added->Id)
        latest->second = added;
}

bool NameRefTable::ReadRows(TableRows& rows)
{
    while (rows.Next())
    {
        const TableRow source = rows.Row();
        NameRefRow row;
        row.Read(source);
        row.Club = NameTable::Get(row.ClubId);
        // The multi-column texts are looked up once that table holds rows;
        // before it is loaded every team would log a miss.
        if (MultiTextTable::get_Count() > 0)
            row.TextRow = MultiTextTable::GetRow(row.Id);
        AddRow(source, static_cast<NameRefRow&&>(row));
    }
    return true;
}

const NameRefRow* NameRefTable::Get(int32_t id)
{
    const NameRefTable* table = get_Instance();
    const auto found = table->m_ById.find(id);
    if (found != table->m_ById.end())
        return found->second;
    table->LogMiss("{0}: no season team {1}.", id);
    return nullptr;
}

const NameRefRow* NameRefTable::GetBySecondKey(int32_t clubId)
{
    const NameRefTable* table = get_Instance();
    const auto found = table->m_ByClub.find(clubId);
    if (found != table->m_ByClub.end())
        return found->second;
    table->LogMiss("{0}: no season team of club {1}.", clubId);
    return nullptr;
}

int32_t NameRefTable::GetSecondRefValue(int32_t clubId)
{
    if (clubId <= 0)
        return 0;
    const NameRefRow* row = GetBySecondKey(clubId);
    return row != nullptr ? row->Id : 0;
}

const NameRefRow* NameRefTable::FindByClubAndGroup(int32_t clubId, int32_t group)
{
    const NameRefTable* table = get_Instance();
    for (const NameRefRow& row : table->m_Rows)
        if (row.ClubId == clubId && row.Id / 100 == group)
            return &row;
    table->LogMiss("{0}: no season team of club {1} in group {2}.", PairKey{clubId, group});
    return nullptr;
}

std::vector<const NameRefRow*> NameRefTable::GetRowsOfGroup(int32_t group)
{
    std::vector<const NameRefRow*> rows;
    for (const NameRefRow& row : get_Instance()->m_Rows)
        if (row.Id / 100 == group)
            rows.push_back(&row);
    return rows;
}
} // namespace game
