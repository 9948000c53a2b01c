#include "game/core/LocalDb.h"

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileUtilities.h"
#include "game/core/base/GameLog.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/StringFormatter.h"

namespace game
{
namespace
{
std::string g_DocumentsFolder, g_ShippedFolder;

std::string JoinPath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

[[noreturn]] void RaiseFormat()
{
    sys::RaiseNew("System", "FormatException", "Input string was not in a correct format.");
}

void LogException(const char* where, const sys::ScriptException& raised)
{
    GameLog::ErrorFormat("LocalDb.{0}: {1}", {sys::String::NewUTF8(where),
                                               sys::String::NewUTF8(ExceptionText(raised.Get()).c_str())});
}
} // namespace

// ---------------------------------------------------------------- result
bool DbQueryResult::NextRow()
{
    m_Column = 0;
    return m_Reader != nullptr && m_Reader->Read();
}

int32_t DbQueryResult::ColumnCount() const
{
    return m_Reader != nullptr ? m_Reader->FieldCount() : 0;
}

int32_t DbQueryResult::ReadInt()
{
    return static_cast<int32_t>(ReadLong());
}

int64_t DbQueryResult::ReadLong()
{
    if (m_Reader == nullptr)
        return 0;
    return m_Reader->GetInt64(m_Column++);
}

float DbQueryResult::ReadFloat()
{
    return static_cast<float>(ReadDouble());
}

double DbQueryResult::ReadDouble()
{
    if (m_Reader == nullptr)
        return 0.0;
    return m_Reader->GetDouble(m_Column++);
}

std::string DbQueryResult::ReadString()
{
    if (m_Reader == nullptr)
        return std::string();
    return m_Reader->GetString(m_Column++);
}

std::string DbQueryResult::ReadBytes()
{
    if (m_Reader == nullptr)
        return std::string();
    return m_Reader->GetBytes(m_Column++);
}

bool DbQueryResult::ReadIsNull()
{
    if (m_Reader == nullptr)
        return true;
    return m_Reader->IsDBNull(m_Column++);
}

std::string DbQueryResult::PeekString() const
{
    return m_Reader != nullptr ? m_Reader->GetString(m_Column) : std::string();
}

// ---------------------------------------------------------------- builder
void SqlBuilder::Reset()
{
    m_Text.clear();
    m_Parameters.clear();
}

namespace
{
// The quote an SQL text leaves open ('...' literals, "..." names; a doubled
// quote closes and reopens), 0 when none.
char OpenQuote(char quote, char c)
{
    if (quote == 0)
        return c == '\'' || c == '"' ? c : 0;
    return c == quote ? 0 : quote;
}
} // namespace

SqlBuilder& SqlBuilder::Append(const char* text, std::initializer_list<sys::SqlValue> arguments)
{
    if (text == nullptr)
        return *this;
    if (arguments.size() == 0)
    {
        m_Text += text;
        return *this;
    }
    // A placeholder inside quotes would bind nothing and store "?n" as text.
    char quote = 0;
    for (char c : m_Text)
        quote = OpenQuote(quote, c);
    const sys::SqlValue* values = arguments.begin();
    std::string out;
    std::vector<sys::SqlValue> bound;
    for (const char* p = text; *p != '\0'; ++p)
    {
        if (*p == '}')
        {
            if (p[1] != '}')
                RaiseFormat();
            out += '}';
            ++p;
            continue;
        }
        if (*p != '{')
        {
            quote = OpenQuote(quote, *p);
            out += *p;
            continue;
        }
        if (p[1] == '{')
        {
            out += '{';
            ++p;
            continue;
        }
        // {index[,alignment][:format]}: only the index matters for a bound value.
        const char* q = p + 1;
        if (*q < '0' || *q > '9' || quote != 0)
            RaiseFormat();
        uint64_t index = 0;
        while (*q >= '0' && *q <= '9')
        {
            index = index * 10 + uint64_t(*q - '0');
            if (index > 1000000)
                RaiseFormat();
            ++q;
        }
        while (*q != '\0' && *q != '}')
            ++q;
        if (*q != '}')
            RaiseFormat();
        if (index >= arguments.size())
            RaiseFormat();
        bound.push_back(values[index]);
        out += "?" + std::to_string(m_Parameters.size() + bound.size());
        p = q;
    }
    // Nothing of a refused fragment is kept.
    m_Parameters.insert(m_Parameters.end(), bound.begin(), bound.end());
    m_Text += out;
    return *this;
}

void SqlBuilder::TrimEnd(int32_t count)
{
    if (count <= 0)
        return;
    const size_t cut = static_cast<size_t>(count);
    m_Text.resize(cut < m_Text.size() ? m_Text.size() - cut : 0);
}

// ---------------------------------------------------------------- connection
LocalDbConnection::LocalDbConnection(std::string name) : m_Name(std::move(name))
{
    // The player always runs as the device (platform 8): the persistent
    // data folder.
    m_Path = JoinPath(LocalDb::DocumentsFolder(), m_Name);
}

LocalDbConnection::~LocalDbConnection()
{
    EndCommand();
}

bool LocalDbConnection::CopyShippedFile()
{
    // Through a temporary file beside the target, renamed once complete: a
    // copy cut short never leaves a truncated database that would be kept.
    const std::string source = JoinPath(LocalDb::ShippedFolder(), m_Name);
    const std::string temporary = m_Path + ".copy";
    if (!IsFileCreated(source.c_str()))
        return false;
    bool copied = false;
    {
        FileAccessor from, to;
        if (from.Open(source.c_str(), FileMode::Read) && to.Open(temporary.c_str(), FileMode::Write))
            copied = CopyFileContents(from, to);
        from.Close();
        copied = to.Close() && copied;
    }
    if (copied)
    {
        FileEntry tempEntry(temporary.c_str()), targetEntry(m_Path.c_str());
        copied = MoveFileOrDirectory(tempEntry, targetEntry, FileCopyOptions::kReplaceTarget);
    }
    if (!copied)
    {
        DeleteFileOrDirectory(temporary.c_str(), false);
        GameLog::ErrorFormat("LocalDb: could not copy {0}", {sys::String::NewUTF8(m_Name.c_str())});
    }
    return copied;
}

bool LocalDbConnection::Open()
{
    if (!IsFileCreated(m_Path.c_str()))
        CopyShippedFile();
    if (m_Connection != nullptr)
        return false;
    auto connection = std::make_unique<sys::SqliteConnection>("Data Source=" + m_Path);
    connection->Open();
    m_Connection = std::move(connection);
    return true;
}

void LocalDbConnection::Close()
{
    if (m_Connection != nullptr)
        m_Connection->Close();
    m_Connection.reset();
}

bool LocalDbConnection::BeginCommand()
{
    Open();
    if (m_Connection == nullptr)
        return false;
    m_Command.reset(m_Connection->CreateCommand());
    m_CommandInProgress = m_Command != nullptr;
    return m_CommandInProgress;
}

bool LocalDbConnection::ExecuteReader(const std::string& sql, const std::vector<sys::SqlValue>& parameters)
{
    if (m_Command == nullptr)
        sys::RaiseNew("System", "NullReferenceException", "No command in progress");
    m_Command->SetCommandText(sql);
    m_Command->SetParameters(parameters);
    m_Reader = nullptr;
    m_Reader = m_Command->ExecuteReader();
    return m_Reader != nullptr;
}

bool LocalDbConnection::BeginTransaction()
{
    if (!m_CommandInProgress || m_Connection == nullptr)
        return false;
    m_Transaction.reset(m_Connection->BeginTransaction());
    m_Command->SetTransaction(m_Transaction.get());
    return m_Transaction != nullptr;
}

void LocalDbConnection::Commit()
{
    if (m_Transaction != nullptr)
        m_Transaction->Commit();
}

void LocalDbConnection::Rollback()
{
    if (m_Transaction != nullptr)
        m_Transaction->Rollback();
}

void LocalDbConnection::EndCommand()
{
    if (m_Reader != nullptr)
        m_Reader->Close();
    m_Reader = nullptr;
    if (m_Command != nullptr)
        m_Command->Dispose();
    m_Command.reset();
    m_Transaction.reset();
    m_CommandInProgress = false;
    Close();
}

// ---------------------------------------------------------------- manager
LocalDb* LocalDb::get_Instance()
{
    static LocalDb* instance = [] {
        auto* made = new LocalDb();
        made->Initialize();
        return made;
    }();
    return instance;
}

void LocalDb::Initialize()
{
    m_Connections = std::make_unique<std::map<std::string, std::unique_ptr<LocalDbConnection>>>();
    m_Builder = std::make_unique<SqlBuilder>();
    m_Current = nullptr;
    m_HasCurrent = false;
    m_InTransaction = false;
}

LocalDbConnection* LocalDb::Register(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    if (m_Connections == nullptr)
        Initialize();
    if (LocalDbConnection* known = Get(name))
        return known;
    auto made = std::make_unique<LocalDbConnection>(name);
    LocalDbConnection* connection = made.get();
    m_Connections->emplace(name, std::move(made));
    if (m_Current == nullptr)
        Select(name);
    return connection;
}

LocalDbConnection* LocalDb::Get(const char* name) const
{
    if (m_Connections == nullptr || m_Connections->empty() || name == nullptr)
        return nullptr;
    auto found = m_Connections->find(name);
    return found != m_Connections->end() ? found->second.get() : nullptr;
}

LocalDbConnection* LocalDb::Select(const char* name)
{
    m_Current = Get(name);
    m_HasCurrent = m_Current != nullptr;
    return m_Current;
}

void LocalDb::CloseDatabase(const char* name)
{
    if (LocalDbConnection* connection = Get(name))
        connection->Close();
}

void LocalDb::CloseAll()
{
    if (m_Connections == nullptr)
        return;
    for (auto& entry : *m_Connections)
        entry.second->Close();
}

void LocalDb::Shutdown()
{
    CloseAll();
    m_Current = nullptr;
    m_HasCurrent = false;
    m_InTransaction = false;
    m_Connections.reset();
}

SqlBuilder& LocalDb::Builder(int32_t id)
{
    if (m_Builder == nullptr)
        m_Builder = std::make_unique<SqlBuilder>();
    m_Builder->Begin(id);
    return *m_Builder;
}

void LocalDb::Begin(bool withTransaction)
{
    if (!m_HasCurrent)
    {
        GameLog::Error("LocalDb.Begin: no current database");
        return;
    }
    if (m_Current->get_CommandInProgress())
        return;
    m_Current->BeginCommand();
    if (withTransaction)
    {
        m_Current->BeginTransaction();
        m_InTransaction = true;
    }
}

void LocalDb::Commit()
{
    if (!m_InTransaction)
        return;
    m_Current->Commit();
    m_InTransaction = false;
}

void LocalDb::Rollback()
{
    if (!m_InTransaction)
    {
        GameLog::Warning("LocalDb.Rollback: no transaction");
        return;
    }
    m_Current->Rollback();
    m_InTransaction = false;
}

void LocalDb::End()
{
    if (!m_HasCurrent)
    {
        GameLog::Error("LocalDb.End: no current database");
        return;
    }
    if (m_Current->get_CommandInProgress())
        m_Current->EndCommand();
    else
        GameLog::Warning("LocalDb.End: no command in progress");
}

void LocalDb::RunQuery(int32_t id, const std::string& sql, const std::vector<sys::SqlValue>& parameters)
{
    try
    {
        const bool ok = m_Current->ExecuteReader(sql, parameters);
        if (m_InTransaction)
        {
            if (ok)
                Commit();
            else
                Rollback();
        }
        if (m_Callback)
        {
            DbQueryResult result(ok ? m_Current->get_Reader() : nullptr);
            m_Callback(id, result);
        }
    }
    catch (const sys::ScriptException& raised)
    {
        LogException("ExecuteQuery", raised);
        if (m_InTransaction)
        {
            try
            {
                Rollback();
            }
            catch (const sys::ScriptException&)
            {
                m_InTransaction = false;
            }
        }
    }
}

void LocalDb::ExecuteQuery(int32_t id, const std::string& sql, const std::vector<sys::SqlValue>& parameters)
{
    if (!m_HasCurrent)
        return;
    RunQuery(id, sql, parameters);
}

void LocalDb::ExecuteAuto(int32_t id, const std::string& sql, bool withTransaction,
                          const std::vector<sys::SqlValue>& parameters)
{
    if (!m_HasCurrent)
    {
        GameLog::Error("LocalDb.Execute: no current database");
        return;
    }
    try
    {
        if (!m_Current->get_CommandInProgress())
            Begin(withTransaction);
        RunQuery(id, sql, parameters);
    }
    catch (const sys::ScriptException& raised)
    {
        // Opening failed (no file, no folder): logged like a failed statement.
        LogException("Execute", raised);
        m_InTransaction = false;
    }
    m_Current->EndCommand();
}

void LocalDb::ExecuteBuilder()
{
    SqlBuilder& builder = *m_Builder;
    ExecuteQuery(builder.get_Id(), builder.ToString(), builder.get_Parameters());
}

void LocalDb::Execute(bool withTransaction)
{
    SqlBuilder& builder = *m_Builder;
    ExecuteAuto(builder.get_Id(), builder.ToString(), withTransaction, builder.get_Parameters());
}

void LocalDb::SetFolders(const std::string& documents, const std::string& shipped)
{
    g_DocumentsFolder = documents;
    g_ShippedFolder = shipped;
}

std::string LocalDb::DocumentsFolder()
{
    if (!g_DocumentsFolder.empty())
        return g_DocumentsFolder;
    return BrumeEngine::ToUTF8(BrumeEngine::Application::get_persistentDataPath());
}

std::string LocalDb::ShippedFolder()
{
    if (!g_ShippedFolder.empty())
        return g_ShippedFolder;
    return BrumeEngine::ToUTF8(BrumeEngine::Application::get_streamingAssetsPath());
}
} // namespace game
