#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/File/FileFaultInjection.h"
#include "Runtime/File/FileUtilities.h"
#include "game/core/LocalDb.h"
#include "game/core/base/GameLog.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
using game::LocalDb;

constexpr const char* kName = "game.db";

struct Row
{
    int32_t id;
    int64_t number;
    std::string text;
};

class LocalDbTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        char folder[] = "/tmp/local_db_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root = folder;
        documents = root + "/Documents";
        shipped = root + "/Raw";
        ASSERT_TRUE(CreateDirectoryRecursive(documents.c_str()));
        ASSERT_TRUE(CreateDirectoryRecursive(shipped.c_str()));
        MakeShippedDatabase();
        LocalDb::SetFolders(documents, shipped);
        db = LocalDb::get_Instance();
        db->Shutdown();
        db->Initialize();
        db->SetResultCallback([this](int32_t id, game::DbQueryResult& result) {
            ++calls;
            lastId = id;
            while (result.NextRow())
            {
                Row row;
                row.id = result.ReadInt();
                row.number = result.ReadLong();
                row.text = result.ReadString();
                rows.push_back(row);
            }
        });
        game::GameLogBuffer::get_Instance()->Clear();
    }
    void TearDown() override
    {
        ResetFileFaults();
        db->SetResultCallback(nullptr);
        db->Shutdown();
        LocalDb::SetFolders("", "");
        DeleteFileOrDirectoryRecursive(root.c_str());
    }
    // The shipped file: a table of one row, padded past one copy buffer.
    void MakeShippedDatabase()
    {
        sys::SqliteConnection connection(shipped + "/" + kName);
        connection.Open();
        connection.Exec("CREATE TABLE t (id INTEGER, number INTEGER, text TEXT); "
                        "CREATE TABLE pad (data BLOB); INSERT INTO t VALUES (1, 10, 'shipped');");
        std::unique_ptr<sys::SqliteCommand> command(connection.CreateCommand());
        command->SetCommandText("INSERT INTO pad VALUES (?1)");
        command->SetParameters({sys::SqlValue::Blob(std::string(200000, 'x').data(), 200000)});
        command->ExecuteReader();
    }
    void Select(int32_t id)
    {
        rows.clear();
        db->Builder(id).Append("SELECT id, number, text FROM t ORDER BY id");
        db->Execute(false);
    }
    static int32_t Count(int32_t level)
    {
        int32_t count = 0;
        auto* records = game::GameLogBuffer::get_Instance()->get_Records();
        for (int32_t i = 0; i < records->Count(); ++i)
            count += (*records)[i].level == level;
        return count;
    }

    std::string root, documents, shipped;
    LocalDb* db = nullptr;
    std::vector<Row> rows;
    int32_t calls = 0, lastId = -1;
};
} // namespace

TEST_F(LocalDbTest, RegisterAndCurrentRules)
{
    EXPECT_EQ(db->Register(""), nullptr);
    EXPECT_EQ(db->Register(nullptr), nullptr);
    game::LocalDbConnection* first = db->Register(kName);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_Path(), documents + "/" + kName);
    game::LocalDbConnection* other = db->Register("other.db");
    EXPECT_EQ(db->Get("other.db"), other);
    EXPECT_EQ(db->Register(kName), first);
    EXPECT_EQ(db->get_Current(), first);
    // Registering opens nothing.
    EXPECT_FALSE(IsFileCreated(first->get_Path().c_str()));

    db->Shutdown();
    db->Builder(1).Append("SELECT 1");
    db->Execute(false);
    db->Begin(false);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Count(game::kGameLogError), 2);
}

TEST_F(LocalDbTest, FirstUseCopiesTheShippedFileOnce)
{
    db->Register(kName);
    Select(7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastId, 7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "shipped");
    // Every Execute ends its command and closes the connection.
    EXPECT_FALSE(db->get_Current()->HasConnection());

    db->Builder(8).Append("INSERT INTO t VALUES ({0}, {1}, {2})", {2, int64_t(1) << 40, "local"});
    db->Execute(true);
    // The next use opens the copy again rather than copying over it.
    Select(9);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].number, int64_t(1) << 40);
    EXPECT_EQ(rows[1].text, "local");
}

TEST_F(LocalDbTest, ACopyCutShortLeavesNoFileAndTheNextUseCopies)
{
    game::LocalDbConnection* connection = db->Register(kName);
    FailNthFileOperation(FileOperation::Write, 2);
    Select(1);
    // Opening made an empty database where no copy arrived: the query failed
    // and the path holds no truncated copy.
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(IsFileCreated((connection->get_Path() + ".copy").c_str()));
    EXPECT_GE(Count(game::kGameLogError), 1);

    DeleteFileOrDirectory(connection->get_Path().c_str(), false);
    ResetFileFaults();
    Select(2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "shipped");
}

TEST_F(LocalDbTest, ValuesAreBoundNeverFormattedIntoTheStatement)
{
    db->Register(kName);
    const char* hostile = "x'); DROP TABLE t; --";
    game::SqlBuilder& builder = db->Builder(3);
    builder.Append("INSERT INTO t VALUES ({0}, {1}, {2}), ", {5, 50, hostile});
    builder.Append("({0}, {1}, {2}), ", {6, nullptr, "{not a placeholder}"});
    builder.TrimEnd(2);
    EXPECT_EQ(builder.ToString(), "INSERT INTO t VALUES (?1, ?2, ?3), (?4, ?5, ?6)");
    db->Execute(true);
    Select(4);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].text, hostile);
    EXPECT_EQ(rows[2].text, "{not a placeholder}");

    // Without arguments braces stay literal; with them {{ }} are braces.
    game::SqlBuilder literal;
    literal.Append("SELECT '{0}'");
    EXPECT_EQ(literal.ToString(), "SELECT '{0}'");
    literal.Reset();
    literal.Append("SELECT '{{x}}', {0}", {1});
    EXPECT_EQ(literal.ToString(), "SELECT '{x}', ?1");
    // A placeholder inside quotes would store "?n" as text: refused, and a
    // refused fragment leaves neither text nor values behind.
    for (const char* bad : {"{1}", "{x}", "{0", "}", "'{0}'", "{0}, \"{0}\"", "{0}, 'it''s {0}'"})
        EXPECT_THROW(literal.Append(bad, {1}), sys::ScriptException) << bad;
    EXPECT_EQ(literal.ToString(), "SELECT '{x}', ?1");
    EXPECT_EQ(literal.get_Parameters().size(), 1u);
    literal.Append(", 'it''s', ");
    literal.Append("{0}", {2});
    EXPECT_EQ(literal.ToString(), "SELECT '{x}', ?1, 'it''s', ?2");
    literal.Append(", '");
    EXPECT_THROW(literal.Append("{0}'", {3}), sys::ScriptException);
}

TEST_F(LocalDbTest, BadSqlLogsRollsBackAndSkipsTheCallback)
{
    db->Register(kName);
    db->Builder(5).Append("INSERT INTO t VALUES (3, 30, 'lost'); SELECT nothing FROM nowhere");
    db->Execute(true);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Count(game::kGameLogError), 1);
    EXPECT_FALSE(db->get_InTransaction());
    EXPECT_FALSE(db->get_Current()->HasConnection());
    Select(6);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, 1);

    // Reading past the last column raises inside the callback.
    bool raised = false;
    db->SetResultCallback([&raised](int32_t, game::DbQueryResult& result) {
        ASSERT_TRUE(result.NextRow());
        result.SkipColumn();
        result.SkipColumn();
        result.ReadString();
        try
        {
            result.ReadString();
        }
        catch (const sys::ScriptException&)
        {
            raised = true;
        }
    });
    Select(7);
    EXPECT_TRUE(raised);

    // Rollback without a transaction and End without a command warn.
    db->Rollback();
    db->End();
    EXPECT_EQ(Count(game::kGameLogWarning), 2);
}
