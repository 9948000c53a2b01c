#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/File/FileUtilities.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/ResourceCache.h"
#include "game/data/TableReader.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
using Rows = std::vector<std::vector<std::string>>;

Rows ReadAll(game::TableReader& reader)
{
    Rows rows;
    dynamic_array<core::string> fields;
    while (reader.ReadRow(fields))
    {
        rows.emplace_back();
        for (const core::string& f : fields)
            rows.back().emplace_back(f.c_str(), f.size());
    }
    EXPECT_TRUE(fields.empty());
    return rows;
}

Rows ReadBytes(const std::string& bytes)
{
    game::TableReader reader;
    EXPECT_TRUE(reader.OpenBytes(bytes.data(), bytes.size()));
    return ReadAll(reader);
}

std::string RaisedClass(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const sys::ScriptException& e)
    {
        return e.Get()->GetClass()->name;
    }
    return "";
}

core::string F(const char* text)
{
    return core::string(text);
}

std::vector<std::string> LogTexts()
{
    std::vector<std::string> texts;
    for (const game::GLog& record : *game::GameLogBuffer::get_Instance()->get_Records())
        texts.emplace_back(record.text.c_str());
    return texts;
}
} // namespace

TEST(TableReader, TextFormat)
{
    struct Row
    {
        const char* name;
        std::string bytes;
        Rows rows;
    };
    const Row rows[] = {
        {"LF, no final terminator", "a,b\nc", {{"a", "b"}, {"c"}}},
        {"CR LF with a final terminator", "a\r\nb\r\n", {{"a"}, {"b"}}},
        {"lone CR", "a\rb", {{"a"}, {"b"}}},
        {"empty fields kept, no trimming", "a,, b ,\n", {{"a", "", " b ", ""}}},
        {"an empty line ends the table", "1\n2\n\n3\n", {{"1"}, {"2"}}},
        {"a first empty line: no rows", "\n1\n", {}},
        {"a one-space row", " \n", {{" "}}},
        {"UTF-8 byte-order mark dropped", "\xEF\xBB\xBF" "5,x", {{"5", "x"}}},
        {"UTF-16 little-endian", std::string("\xFF\xFE" "a\0,\0b\0", 8), {{"a", "b"}}},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0a\0,\0b", 8), {{"a", "b"}}},
        {"malformed bytes become U+FFFD", "\xFFz,\xE2\x82", {{"\xEF\xBF\xBDz", "\xEF\xBF\xBD"}}},
        {"empty text", "", {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadBytes(row.bytes), row.rows);
    }
    const std::string bom = "\xEF\xBB\xBF" "42,x";
    game::TableReader reader;
    reader.OpenBytes(bom.data(), bom.size());
    dynamic_array<core::string> fields;
    ASSERT_TRUE(reader.ReadRow(fields));
    EXPECT_EQ(game::TableField::ToInt32(game::TableField::Column(fields, 0)), 42);
    EXPECT_EQ(RaisedClass([&] { game::TableField::Column(fields, 2); }), "IndexOutOfRangeException");
}

TEST(TableReader, VersionLinesHeadersAndClosing)
{
    int32_t version = -1;
    game::TableReader reader;
    const std::string versioned = "#VER3\na\nb";
    reader.OpenBytes(versioned.data(), versioned.size());
    EXPECT_TRUE(reader.ReadVersionLine(version));
    EXPECT_EQ(version, 3);
    EXPECT_EQ(ReadAll(reader), (Rows{{"a"}, {"b"}}));

    const std::string plain = "a\nb";
    reader.OpenBytes(plain.data(), plain.size());
    EXPECT_FALSE(reader.ReadVersionLine(version));
    EXPECT_EQ(version, 0);
    EXPECT_EQ(ReadAll(reader), (Rows{{"a"}, {"b"}}));

    const std::string bad = "#VERx\na";
    reader.OpenBytes(bad.data(), bad.size());
    EXPECT_EQ(RaisedClass([&] { reader.ReadVersionLine(version); }), "FormatException");

    // A reader the caller has: no header reads nothing; a header must be on
    // the first line, which is consumed.
    EXPECT_TRUE(reader.OpenReader(std::make_unique<game::TextLineReader>(F("id,name\n1,x")), ""));
    EXPECT_EQ(ReadAll(reader), (Rows{{"id", "name"}, {"1", "x"}}));
    EXPECT_TRUE(reader.OpenReader(std::make_unique<game::TextLineReader>(F("id,name\n1,x")), "name"));
    EXPECT_EQ(ReadAll(reader), (Rows{{"1", "x"}}));
    EXPECT_FALSE(reader.OpenReader(std::make_unique<game::TextLineReader>(F("1,x")), "name"));
    EXPECT_FALSE(reader.OpenReader(nullptr, ""));

    core::string line;
    reader.OpenBytes(plain.data(), plain.size());
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_STREQ(line.c_str(), "a");
    reader.Close();
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(ReadAll(reader), Rows{});
}

TEST(TableReader, TablesAreFoundByNameInTheMasterDataFolder)
{
    char pattern[] = "/tmp/brume-master-data-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string text = "7,seven\n";
    ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), (folder + "/Numbers.txt").c_str()));
    game::ResourceCache* cache = game::ResourceCache::get_Instance();
    cache->set_MasterDataFolder(folder.c_str());
    game::GameLogBuffer::get_Instance()->Clear();

    game::TableReader reader;
    for (const char* tableFolder : {"Master", "Other"})
    {
        ASSERT_TRUE(reader.Open(tableFolder, "Numbers"));
        EXPECT_EQ(ReadAll(reader), (Rows{{"7", "seven"}}));
    }
    EXPECT_FALSE(reader.Open("Master", "Missing"));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.Open("Master", "../Numbers"));
    const std::vector<std::string> log = LogTexts();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("Missing"), std::string::npos);
    EXPECT_NE(log[0].find("Master"), std::string::npos);
    reader.Close();
    cache->set_MasterDataFolder("");
    game::GameLogBuffer::get_Instance()->Clear();
    DeleteFileOrDirectoryRecursive(folder.c_str());
}

TEST(TableField, Conversions)
{
    struct IntRow
    {
        const char* field;
        int64_t value;
        const char* error32; // "" when it converts
        const char* error64;
    };
    static const IntRow ints[] = {
        {" 5 ", 5, "", ""},
        {"+7", 7, "", ""},
        {"-2147483648", -2147483648LL, "", ""},
        {"2147483648", 2147483648LL, "OverflowException", ""},
        {"9223372036854775807", 9223372036854775807LL, "OverflowException", ""},
        {"9223372036854775808", 0, "OverflowException", "OverflowException"},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min(), "OverflowException", ""},
        {"5.0", 0, "FormatException", "FormatException"},
        {"", 0, "FormatException", "FormatException"},
        {" ", 0, "FormatException", "FormatException"},
        {"-", 0, "FormatException", "FormatException"},
        {"1 2", 0, "FormatException", "FormatException"},
    };
    for (const IntRow& row : ints)
    {
        SCOPED_TRACE(row.field);
        EXPECT_EQ(RaisedClass([&] { EXPECT_EQ(game::TableField::ToInt32(F(row.field)), row.value); }), row.error32);
        EXPECT_EQ(RaisedClass([&] { EXPECT_EQ(game::TableField::ToInt64(F(row.field)), row.value); }), row.error64);
    }
    EXPECT_TRUE(game::TableField::ToFlag(F("01")));
    EXPECT_TRUE(game::TableField::ToFlag(F("1")));
    EXPECT_FALSE(game::TableField::ToFlag(F("2")));
    EXPECT_FALSE(game::TableField::ToFlag(F("0")));

    struct FloatRow
    {
        const char* field;
        float value;
        const char* error;
    };
    static const FloatRow floats[] = {
        {"1.5", 1.5f, ""}, {" -2e3 ", -2000.0f, ""}, {"3.4e39", 0, "OverflowException"}, {"abc", 0, "FormatException"},
        {"0x10", 0, "FormatException"}, {"", 0, "FormatException"}, {"inf", 0, "FormatException"}, {"1.5.2", 0, "FormatException"},
    };
    for (const FloatRow& row : floats)
    {
        SCOPED_TRACE(row.field);
        EXPECT_EQ(RaisedClass([&] { EXPECT_EQ(game::TableField::ToFloat(F(row.field)), row.value); }), row.error);
    }

    static const game::TableField::EnumName names[] = {{"Left", 1}, {"Right", 2}};
    EXPECT_EQ(game::TableField::ToEnum(F("Right"), names, 2), 2);
    EXPECT_EQ(game::TableField::ToEnum(F("7"), names, 2), 7);
    EXPECT_EQ(RaisedClass([&] { game::TableField::ToEnum(F("Up"), names, 2); }), "ArgumentException");
}
