#pragma once
// The class library's SQLite data provider: a connection to one database
// file, commands with numbered parameters (?1, ?2 ...), a forward-only data
// reader and transactions. Failures raise System.Data.DataException with
// SQLite's message; bound values never appear in it.
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sys
{
struct SqlValue
{
    enum Kind : uint8_t
    {
        kNull,
        kInteger,
        kReal,
        kText,
        kBlob,
    };
    Kind kind = kNull;
    int64_t integer = 0;
    double real = 0.0;
    std::string bytes; // text or blob

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int32_t value) : kind(kInteger), integer(value) {}
    SqlValue(int64_t value) : kind(kInteger), integer(value) {}
    SqlValue(float value) : kind(kReal), real(value) {}
    SqlValue(double value) : kind(kReal), real(value) {}
    SqlValue(const char* text) : kind(text != nullptr ? kText : kNull), bytes(text != nullptr ? text : "") {}
    static SqlValue Blob(const void* data, size_t size)
    {
        SqlValue value;
        value.kind = kBlob;
        value.bytes.assign(static_cast<const char*>(data), size);
        return value;
    }
};

class SqliteConnection;
class SqliteTransaction;

class SqliteDataReader
{
public:
    ~SqliteDataReader();
    // The next row; the first call gives the row the command stepped to.
    bool Read();
    int32_t FieldCount() const;
    // Raise past the last column, before the first row, after the last one
    // and once closed.
    bool IsDBNull(int32_t column) const;
    int64_t GetInt64(int32_t column) const;
    double GetDouble(int32_t column) const;
    std::string GetString(int32_t column) const;
    std::string GetBytes(int32_t column) const;
    void Close();
    bool IsClosed() const { return m_Statement == nullptr; }

private:
    friend class SqliteCommand;
    SqliteDataReader(sqlite3_stmt* statement, bool hasRow) : m_Statement(statement), m_HasRow(hasRow) {}
    void CheckColumn(int32_t column) const;
    sqlite3_stmt* m_Statement;
    bool m_HasRow;
    bool m_Started = false;
    bool m_OnRow = false;
};

class SqliteCommand
{
public:
    explicit SqliteCommand(SqliteConnection* connection) : m_Connection(connection) {}
    ~SqliteCommand();
    void SetCommandText(std::string text) { m_Text = std::move(text); }
    const std::string& GetCommandText() const { return m_Text; }
    // Parameter n binds ?n (1-based).
    void SetParameters(std::vector<SqlValue> values) { m_Parameters = std::move(values); }
    void SetTransaction(SqliteTransaction* transaction) { m_Transaction = transaction; }
    // Runs every statement of the text; the last one steps to its first row
    // (a write is done at once) and its reader is returned. The command owns
    // the reader until Dispose.
    SqliteDataReader* ExecuteReader();
    void Dispose();

private:
    SqliteConnection* m_Connection;
    SqliteTransaction* m_Transaction = nullptr;
    std::string m_Text;
    std::vector<SqlValue> m_Parameters;
    SqliteDataReader* m_Reader = nullptr;
};

class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteConnection* connection);
    ~SqliteTransaction();
    void Commit();
    void Rollback();
    void Dispose();

private:
    SqliteConnection* m_Connection;
    bool m_Open = true;
};

class SqliteConnection
{
public:
    // "Data Source=<path>" or the bare path.
    explicit SqliteConnection(std::string connectionString);
    ~SqliteConnection();
    void Open();
    void Close();
    bool IsOpen() const { return m_Db != nullptr; }
    SqliteCommand* CreateCommand();
    SqliteTransaction* BeginTransaction();
    sqlite3* Handle() const { return m_Db; }
    // Runs text without results (BEGIN, COMMIT ...).
    void Exec(const char* text);

private:
    std::string m_Path;
    sqlite3* m_Db = nullptr;
};
} // namespace sys
