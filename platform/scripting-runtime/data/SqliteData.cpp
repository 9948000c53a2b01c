#include "platform/scripting-runtime/data/SqliteData.h"

#include <sqlite3.h>

#include <cstdlib>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace sys
{
namespace
{
[[noreturn]] void RaiseData(const std::string& message)
{
    RaiseNew("System.Data", "DataException", message.c_str());
}

void Bind(sqlite3_stmt* statement, const std::vector<SqlValue>& values, sqlite3* db)
{
    const int count = sqlite3_bind_parameter_count(statement);
    for (int index = 1; index <= count; ++index)
    {
        const char* name = sqlite3_bind_parameter_name(statement, index);
        // Only numbered parameters (?n) are ours.
        if (name == nullptr || name[0] != '?')
            RaiseData("Unsupported parameter in statement");
        const long number = std::strtol(name + 1, nullptr, 10);
        if (number < 1 || static_cast<size_t>(number) > values.size())
            RaiseData("Statement parameter without a value");
        const SqlValue& value = values[static_cast<size_t>(number - 1)];
        int rc = SQLITE_OK;
        switch (value.kind)
        {
            case SqlValue::kNull: rc = sqlite3_bind_null(statement, index); break;
            case SqlValue::kInteger: rc = sqlite3_bind_int64(statement, index, value.integer); break;
            case SqlValue::kReal: rc = sqlite3_bind_double(statement, index, value.real); break;
            case SqlValue::kText:
                rc = sqlite3_bind_text64(statement, index, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            case SqlValue::kBlob:
                rc = sqlite3_bind_blob64(statement, index, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT);
                break;
        }
        if (rc != SQLITE_OK)
            RaiseData(sqlite3_errmsg(db));
    }
}
} // namespace

// ---------------------------------------------------------------- reader
SqliteDataReader::~SqliteDataReader()
{
    Close();
}

bool SqliteDataReader::Read()
{
    if (m_Statement == nullptr)
        RaiseData("The data reader is closed");
    if (!m_Started)
    {
        m_Started = true;
        m_OnRow = m_HasRow;
        return m_OnRow;
    }
    if (!m_OnRow)
        return false;
    const int rc = sqlite3_step(m_Statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        RaiseData(sqlite3_errmsg(sqlite3_db_handle(m_Statement)));
    m_OnRow = rc == SQLITE_ROW;
    return m_OnRow;
}

int32_t SqliteDataReader::FieldCount() const
{
    if (m_Statement == nullptr)
        RaiseData("The data reader is closed");
    return sqlite3_column_count(m_Statement);
}

void SqliteDataReader::CheckColumn(int32_t column) const
{
    if (m_Statement == nullptr)
        RaiseData("The data reader is closed");
    if (!m_OnRow)
        RaiseData("No current row");
    if (column < 0 || column >= sqlite3_column_count(m_Statement))
        RaiseNew("System", "IndexOutOfRangeException", "Column index is out of range");
}

bool SqliteDataReader::IsDBNull(int32_t column) const
{
    CheckColumn(column);
    return sqlite3_column_type(m_Statement, column) == SQLITE_NULL;
}

int64_t SqliteDataReader::GetInt64(int32_t column) const
{
    CheckColumn(column);
    return sqlite3_column_int64(m_Statement, column);
}

double SqliteDataReader::GetDouble(int32_t column) const
{
    CheckColumn(column);
    return sqlite3_column_double(m_Statement, column);
}

std::string SqliteDataReader::GetString(int32_t column) const
{
    CheckColumn(column);
    const unsigned char* text = sqlite3_column_text(m_Statement, column);
    const int size = sqlite3_column_bytes(m_Statement, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

std::string SqliteDataReader::GetBytes(int32_t column) const
{
    CheckColumn(column);
    const void* data = sqlite3_column_blob(m_Statement, column);
    const int size = sqlite3_column_bytes(m_Statement, column);
    return data != nullptr ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

void SqliteDataReader::Close()
{
    if (m_Statement != nullptr)
        sqlite3_finalize(m_Statement);
    m_Statement = nullptr;
    m_OnRow = false;
}

// ---------------------------------------------------------------- command
SqliteCommand::~SqliteCommand()
{
    Dispose();
}

SqliteDataReader* SqliteCommand::ExecuteReader()
{
    sqlite3* db = m_Connection != nullptr ? m_Connection->Handle() : nullptr;
    if (db == nullptr)
        RaiseNew("System", "InvalidOperationException", "The connection is not open");
    delete m_Reader;
    m_Reader = nullptr;
    const char* cursor = m_Text.c_str();
    const char* end = cursor + m_Text.size();
    sqlite3_stmt* last = nullptr;
    bool lastHasRow = false;
    while (cursor < end)
    {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, cursor, static_cast<int>(end - cursor), &statement, &tail) != SQLITE_OK)
        {
            if (last != nullptr)
                sqlite3_finalize(last);
            RaiseData(sqlite3_errmsg(db));
        }
        cursor = tail;
        if (statement == nullptr) // only whitespace or a comment left
            break;
        if (last != nullptr)
        {
            // Earlier statements run to their end.
            int rc;
            while ((rc = sqlite3_step(last)) == SQLITE_ROW)
            {
            }
            sqlite3_finalize(last);
            last = nullptr;
            if (rc != SQLITE_DONE)
            {
                sqlite3_finalize(statement);
                RaiseData(sqlite3_errmsg(db));
            }
        }
        try
        {
            Bind(statement, m_Parameters, db);
        }
        catch (...)
        {
            sqlite3_finalize(statement);
            throw;
        }
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        {
            const std::string message = sqlite3_errmsg(db);
            sqlite3_finalize(statement);
            RaiseData(message);
        }
        last = statement;
        lastHasRow = rc == SQLITE_ROW;
    }
    if (last == nullptr)
        return nullptr;
    m_Reader = new SqliteDataReader(last, lastHasRow);
    return m_Reader;
}

void SqliteCommand::Dispose()
{
    delete m_Reader;
    m_Reader = nullptr;
}

// ---------------------------------------------------------------- transaction
SqliteTransaction::SqliteTransaction(SqliteConnection* connection) : m_Connection(connection)
{
    m_Connection->Exec("BEGIN");
}

SqliteTransaction::~SqliteTransaction()
{
    Dispose();
}

void SqliteTransaction::Commit()
{
    if (!m_Open)
        RaiseNew("System", "InvalidOperationException", "The transaction has completed");
    m_Open = false;
    m_Connection->Exec("COMMIT");
}

void SqliteTransaction::Rollback()
{
    if (!m_Open)
        RaiseNew("System", "InvalidOperationException", "The transaction has completed");
    m_Open = false;
    m_Connection->Exec("ROLLBACK");
}

void SqliteTransaction::Dispose()
{
    // An open transaction left behind is rolled back.
    if (m_Open && m_Connection != nullptr && m_Connection->IsOpen())
    {
        m_Open = false;
        sqlite3_exec(m_Connection->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    m_Open = false;
}

// ---------------------------------------------------------------- connection
SqliteConnection::SqliteConnection(std::string connectionString)
{
    const std::string prefix = "Data Source=";
    if (connectionString.compare(0, prefix.size(), prefix) == 0)
        connectionString.erase(0, prefix.size());
    if (!connectionString.empty() && connectionString.back() == ';')
        connectionString.pop_back();
    m_Path = std::move(connectionString);
}

SqliteConnection::~SqliteConnection()
{
    Close();
}

void SqliteConnection::Open()
{
    if (m_Db != nullptr)
        return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_Path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        RaiseData(message);
    }
    m_Db = db;
}

void SqliteConnection::Close()
{
    if (m_Db != nullptr)
        sqlite3_close_v2(m_Db);
    m_Db = nullptr;
}

SqliteCommand* SqliteConnection::CreateCommand()
{
    if (m_Db == nullptr)
        RaiseNew("System", "InvalidOperationException", "The connection is not open");
    return new SqliteCommand(this);
}

SqliteTransaction* SqliteConnection::BeginTransaction()
{
    if (m_Db == nullptr)
        RaiseNew("System", "InvalidOperationException", "The connection is not open");
    return new SqliteTransaction(this);
}

void SqliteConnection::Exec(const char* text)
{
    if (m_Db == nullptr)
        RaiseNew("System", "InvalidOperationException", "The connection is not open");
    if (sqlite3_exec(m_Db, text, nullptr, nullptr, nullptr) != SQLITE_OK)
        RaiseData(sqlite3_errmsg(m_Db));
}
} // namespace sys
