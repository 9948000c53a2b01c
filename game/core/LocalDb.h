#pragma once
// The game's local SQLite databases: named files in the persistent data
// folder (first copied from the shipped ones), one current database, one
// shared statement builder and one result callback. Statements run
// synchronously; results reach the callback before the call returns. Values
// are bound as parameters, never formatted into the statement. Main thread
// only.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scripting-runtime/data/SqliteData.h"

namespace game
{
// The cursor over one query's rows handed to the callback.
class DbQueryResult
{
public:
    explicit DbQueryResult(sys::SqliteDataReader* reader) : m_Reader(reader) {}
    bool HasReader() const { return m_Reader != nullptr; }
    // Back to column 0; false without a reader or past the last row.
    bool NextRow();
    void SkipColumn() { ++m_Column; }
    int32_t ColumnCount() const;
    // Each read takes the column at the cursor and moves on; 0 or empty
    // without a reader; past the last column raises.
    int32_t ReadInt();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    std::string ReadBytes();
    bool ReadIsNull();
    // The column at the cursor as text, without moving on.
    std::string PeekString() const;

private:
    sys::SqliteDataReader* m_Reader;
    int32_t m_Column = 0;
};

class SqlBuilder
{
public:
    SqlBuilder() { Reset(); }
    explicit SqlBuilder(int32_t id) : m_Id(id) { Reset(); }
    // Empties the text and the bound values; the identifier stays.
    void Reset();
    void Begin(int32_t id)
    {
        m_Id = id;
        Reset();
    }
    int32_t get_Id() const { return m_Id; }
    void set_Id(int32_t id) { m_Id = id; }
    // Without arguments the fragment is appended as it stands (braces too).
    // With arguments each {n} (composite-format syntax, {{ and }} for braces)
    // becomes a parameter bound to argument n; FormatException for a bad
    // format, an index past the arguments or a {n} inside quotes (the
    // fragment is then not appended).
    SqlBuilder& Append(const char* text, std::initializer_list<sys::SqlValue> arguments = {});
    // Shortens the text by that many characters.
    void TrimEnd(int32_t count);
    const std::string& ToString() const { return m_Text; }
    const std::vector<sys::SqlValue>& get_Parameters() const { return m_Parameters; }

private:
    int32_t m_Id = 0;
    std::string m_Text;
    std::vector<sys::SqlValue> m_Parameters;
};

class LocalDbConnection
{
public:
    // The path is <persistent data>/<name>, the shipped copy
    // <streaming assets>/<name>.
    explicit LocalDbConnection(std::string name);
    ~LocalDbConnection();

    // Copies the shipped file when none is there; false when a connection
    // is already open (it stays usable) or none could be made.
    bool Open();
    void Close();
    bool BeginCommand();
    bool ExecuteReader(const std::string& sql, const std::vector<sys::SqlValue>& parameters = {});
    bool BeginTransaction();
    void Commit();
    void Rollback();
    void EndCommand();

    const std::string& get_Name() const { return m_Name; }
    const std::string& get_Path() const { return m_Path; }
    bool get_CommandInProgress() const { return m_CommandInProgress; }
    bool HasConnection() const { return m_Connection != nullptr; }
    sys::SqliteDataReader* get_Reader() const { return m_Reader; }
    bool HasTransaction() const { return m_Transaction != nullptr; }

private:
    bool CopyShippedFile();

    std::string m_Name;
    std::string m_Path;
    bool m_CommandInProgress = false;
    std::unique_ptr<sys::SqliteConnection> m_Connection;
    std::unique_ptr<sys::SqliteCommand> m_Command;
    sys::SqliteDataReader* m_Reader = nullptr; // the command's
    std::unique_ptr<sys::SqliteTransaction> m_Transaction;
};

class LocalDb
{
public:
    using ResultCallback = std::function<void(int32_t id, DbQueryResult& result)>;

    // Made and initialised on first use.
    static LocalDb* get_Instance();
    void Initialize();

    // Null for an empty name; the first registered becomes current. The file
    // is not opened.
    LocalDbConnection* Register(const char* name);
    LocalDbConnection* Get(const char* name) const;
    LocalDbConnection* Select(const char* name);
    void CloseDatabase(const char* name);
    void CloseAll();
    void Shutdown();

    // The shared builder with the identifier set and the text reset.
    SqlBuilder& Builder(int32_t id);
    void SetResultCallback(ResultCallback callback) { m_Callback = std::move(callback); }

    void Begin(bool withTransaction);
    void Commit();
    void Rollback();
    void End();
    void ExecuteQuery(int32_t id, const std::string& sql, const std::vector<sys::SqlValue>& parameters = {});
    // Begins when needed, runs, and always ends the command (closing the
    // connection).
    void ExecuteAuto(int32_t id, const std::string& sql, bool withTransaction,
                     const std::vector<sys::SqlValue>& parameters = {});
    void ExecuteBuilder();
    void Execute(bool withTransaction);

    LocalDbConnection* get_Current() const { return m_Current; }
    bool get_HasCurrent() const { return m_HasCurrent; }
    bool get_InTransaction() const { return m_InTransaction; }

    // The folders of the database files and of the shipped copies; empty
    // puts back the application's own.
    static void SetFolders(const std::string& documents, const std::string& shipped);
    static std::string DocumentsFolder();
    static std::string ShippedFolder();

private:
    void RunQuery(int32_t id, const std::string& sql, const std::vector<sys::SqlValue>& parameters);

    std::unique_ptr<std::map<std::string, std::unique_ptr<LocalDbConnection>>> m_Connections;
    std::unique_ptr<SqlBuilder> m_Builder;
    ResultCallback m_Callback;
    LocalDbConnection* m_Current = nullptr;
    bool m_HasCurrent = false;
    bool m_InTransaction = false;
};
} // namespace game
