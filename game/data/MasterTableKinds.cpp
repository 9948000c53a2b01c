#include "game/data/MasterTableKinds.h"

#include <string>

#include "game/core/base/GameLog.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/StringFormatter.h"

namespace game
{
namespace
{
core::string FormatText(const char* format, std::initializer_list<sys::Object*> args)
{
    const std::string text =
        BrumeEngine::ToUTF8(BrumeEngine::StringFormatter::Format(format, args.begin(), static_cast<int32_t>(args.size())));
    return core::string(text.c_str(), text.size());
}

std::string Where(const char* table, int32_t row)
{
    return std::string(table != nullptr ? table : "") + ": row " + std::to_string(row);
}
} // namespace

// ---------------------------------------------------------------- TableRow

void TableRow::Rethrow(size_t column) const
{
    // Called from a catch block: the conversion's error, with the place.
    try
    {
        throw;
    }
    catch (const sys::ScriptException& raised)
    {
        sys::Object* error = raised.Get();
        if (error == nullptr || !error->IsInstanceOf(sys::Exception::StaticClass()))
            throw;
        std::string message = Where(m_Table, m_Number) + ", column " + std::to_string(column);
        if (column < m_Fields->size())
        {
            message += " (\"";
            message += (*m_Fields)[column].c_str();
            message += "\")";
        }
        message += ": ";
        const sys::String* reason = static_cast<const sys::Exception*>(error)->get_Message();
        if (reason != nullptr)
            message += BrumeEngine::ToUTF8(reason);
        const sys::ScriptClass* klass = error->GetClass();
        sys::RaiseNew(klass->nameSpace, klass->name, message.c_str());
    }
}

void TableRow::Refuse(const char* nameSpace, const char* name, const char* reason) const
{
    const std::string message = Where(m_Table, m_Number) + ": " + (reason != nullptr ? reason : "");
    sys::RaiseNew(nameSpace, name, message.c_str());
}

template <class Convert>
auto TableRow::Converted(size_t column, Convert convert) const
{
    try
    {
        return convert(TableField::Column(*m_Fields, column));
    }
    catch (const sys::ScriptException&)
    {
        Rethrow(column);
    }
}

const core::string& TableRow::Text(size_t column) const
{
    return *Converted(column, [](const core::string& field) { return &field; });
}

int32_t TableRow::Int(size_t column) const
{
    return Converted(column, TableField::ToInt32);
}

int64_t TableRow::Int64(size_t column) const
{
    return Converted(column, TableField::ToInt64);
}

uint8_t TableRow::Byte(size_t column) const
{
    return Converted(column, [](const core::string& field) {
        const int32_t value = TableField::ToInt32(field);
        if (value < 0 || value > 255)
            sys::RaiseNew("System", "OverflowException", "The value is out of the range of a byte.");
        return static_cast<uint8_t>(value);
    });
}

bool TableRow::Flag(size_t column) const
{
    return Converted(column, TableField::ToFlag);
}

float TableRow::Float(size_t column) const
{
    return Converted(column, TableField::ToFloat);
}

int32_t TableRow::Enum(size_t column, const TableField::EnumName* names, size_t count) const
{
    return Converted(column, [&](const core::string& field) { return TableField::ToEnum(field, names, count); });
}

bool TableRows::Next()
{
    if (!m_Reader.ReadRow(m_Fields))
        return false;
    ++m_Number;
    return true;
}

// ---------------------------------------------------------------- MasterTable

core::string MasterTable::GetSummary() const
{
    return FormatText(m_DescribeFormat, {sys::Box<int32_t>(Size())});
}

bool MasterTable::LoadFrom(const char* folder, const char* name)
{
    TableReader reader;
    if (!reader.Open(folder, name))
        return false;
    TableRows rows(reader, name);
    // A raised row error leaves through here; the reader closes itself.
    const bool loaded = ReadRows(rows);
    reader.Close();
    return loaded;
}

void MasterTable::LogError(const char* format, std::initializer_list<sys::Object*> args) const
{
    dynamic_array<sys::Object*> all;
    all.push_back(sys::String::NewUTF8(GetSummary().c_str()));
    for (sys::Object* arg : args)
        all.push_back(arg);
    const std::string text =
        BrumeEngine::ToUTF8(BrumeEngine::StringFormatter::Format(format, all.data(), static_cast<int32_t>(all.size())));
    GameLog::Error(text.c_str());
}

void MasterTable::LogMiss(const char* format, int32_t key) const
{
    LogError(format, {sys::Box<int32_t>(key)});
}

void MasterTable::LogMiss(const char* format, const PairKey& key) const
{
    LogError(format, {sys::Box<int32_t>(key.first), sys::Box<int32_t>(key.second)});
}

void MasterTable::LogMiss(const char* format, const TripleKey& key) const
{
    LogError(format, {sys::Box<int32_t>(key.first), sys::Box<int32_t>(key.second), sys::Box<int32_t>(key.third)});
}
} // namespace game
