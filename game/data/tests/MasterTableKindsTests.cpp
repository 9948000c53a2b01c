#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/base/GameLog.h"
#include "game/data/MasterTableKinds.h"
#include "game/data/MasterTableRegistry.h"
#include "game/data/tests/MasterDataFolder.h"
#include "game/data/tests/TableTestHelpers.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
using gametest::Contains;
using gametest::MasterDataFolder;

void ClearLog()
{
    gametest::ClearGameLog();
}

using gametest::LogTexts;
using gametest::Raised;

std::string Lines(int count, const std::string& line)
{
    return gametest::RepeatLines(count, line);
}

struct Rule
{
    int32_t id;
    bool flag;
    float chance;
    void Read(const game::TableRow& row)
    {
        id = row.Int(0);
        flag = row.Flag(1);
        chance = row.Float(2);
    }
};

class Rules : public game::RuleListTable<Rule>
{
public:
    Rules() : RuleListTable("Rules", "Rules ({0} rows)") {}
};

class Values : public game::ValueListTable<float>
{
public:
    Values() : ValueListTable("Values", "Values ({0})", 3) {}
};

class Curve : public game::ValueListTable<float>
{
public:
    Curve() : ValueListTable("Curve", "Curve ({0})", -1) {}
};

class Array4 : public game::FixedArrayTable<float, 4>
{
public:
    explicit Array4(bool keep) : FixedArrayTable("Array4", "Array4 ({0})", keep, "{0}: no entry {1} to set.") {}
};

struct TripleRow
{
    int32_t first, second, third, value;
    void Read(const game::TableRow& row)
    {
        first = row.Int(0);
        second = row.Int(1);
        third = row.Int(2);
        value = row.Int(3);
    }
    game::TripleKey GetKey() const { return {first, second, third}; }
};

class Triples : public game::MasterKeyedTable<TripleRow, game::TripleKey>
{
public:
    Triples() : MasterKeyedTable("Triples", "Triples ({0} entries)") {}
};
} // namespace

TEST(MasterTableKinds, RuleListAppendsAndNamesTheRowColumnAndFieldOfABadField)
{
    MasterDataFolder data;
    data.Write("Rules", "1,01,0.5\n2,2,1e2,ignored\n\n3,1,1\n");
    Rules rules;
    ASSERT_TRUE(rules.Load());
    ASSERT_EQ(rules.Size(), 2); // the empty line ends the table
    EXPECT_EQ(rules.GetRows()[0].id, 1);
    EXPECT_TRUE(rules.GetRows()[0].flag); // "01" is 1
    EXPECT_FALSE(rules.GetRows()[1].flag); // "2" is not
    EXPECT_FLOAT_EQ(rules.GetRows()[1].chance, 100.0f);
    EXPECT_EQ(std::string(rules.GetSummary().c_str()), "Rules (2 rows)");
    // A second load without a clear appends.
    ASSERT_TRUE(rules.Load());
    EXPECT_EQ(rules.Size(), 4);
    EXPECT_EQ(rules.FindFirst([](const Rule& r) { return r.id == 2; }), &rules.GetRows()[1]);
    EXPECT_EQ(rules.FindFirst([](const Rule& r) { return r.id == 9; }), nullptr);
    rules.Clear();
    EXPECT_EQ(rules.Size(), 0);

    // Bad rows: the error names table, row, column and field; rows before stay.
    struct Case
    {
        const char* text;
        const char* error;
        const char* place;
        size_t kept;
    };
    const Case cases[] = {
        {"1,1,1\n2,1,1\n3,1,1\n4,1\n5,1,1\n", "IndexOutOfRangeException", "Rules: row 4, column 2", 3},
        {"1,1,x\n", "FormatException", "Rules: row 1, column 2 (\"x\")", 0},
        {"1,1,1\n99999999999,1,1\n", "OverflowException", "Rules: row 2, column 0 (\"99999999999\")", 1},
        {"1,1,1e39\n", "OverflowException", "row 1, column 2", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        data.Write("Rules", c.text);
        rules.Clear();
        const std::string error = Raised([&] { rules.Load(); });
        EXPECT_TRUE(Contains(error, c.error)) << error;
        EXPECT_TRUE(Contains(error, c.place)) << error;
        EXPECT_EQ(static_cast<size_t>(rules.Size()), c.kept);
    }

    // A missing table: false, the reader's one error, nothing kept.
    ClearLog();
    Rules missing;
    EXPECT_FALSE(missing.LoadFrom(game::MasterTable::kFolder, "NoSuchTable"));
    EXPECT_EQ(LogTexts().size(), 1u);
    EXPECT_EQ(missing.Size(), 0);
}

TEST(MasterTableKinds, ValueListsCheckTheirCountAndTreatNegativeIndexesAsMisses)
{
    MasterDataFolder data;
    Values values;
    Curve curve;
    for (int rows : {2, 4})
    {
        data.Write("Values", Lines(rows, "1.5,junk"));
        EXPECT_FALSE(values.Load()) << rows;
        EXPECT_EQ(values.Size(), 0);
    }
    ClearLog();
    EXPECT_EQ(values.Get(0), 0.0f);
    data.Write("Values", "1\n2\n3\n");
    ASSERT_TRUE(values.Load());
    EXPECT_EQ(values.Get(2), 3.0f);
    EXPECT_EQ(values.Get(3), 0.0f);
    EXPECT_EQ(values.Get(-1), 0.0f);
    const std::vector<std::string> log = LogTexts(game::kGameLogError);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "Values (0): no entry for 0.");
    EXPECT_EQ(log[1], "Values (3): no entry for 3.");
    EXPECT_EQ(log[2], "Values (3): no entry for -1.");

    // Any count: entry 1 below entry 0 is data, index -1 still a miss.
    data.Write("Curve", "5\n-5\n");
    ASSERT_TRUE(curve.Load());
    EXPECT_EQ(curve.Get(1), -5.0f);
    EXPECT_EQ(curve.Get(-1), 0.0f);
    values.Clear();
    EXPECT_EQ(values.Size(), 0);
}

TEST(MasterTableKinds, FixedArraysReadTheFirstRowAndLogFieldsBeyondTheirLength)
{
    MasterDataFolder data;
    data.Write("Array4", "1,2,3,4,5,6\n7,7,7,7\n");
    Array4 keeps(true), zeroes(false);
    ClearLog();
    ASSERT_TRUE(keeps.Load());
    EXPECT_EQ(keeps.Get(3), 4.0f);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Array4 (4): no entry 4 to set.", "Array4 (4): no entry 5 to set."}));
    ClearLog();
    EXPECT_EQ(keeps.Get(4), 0.0f);
    EXPECT_EQ(keeps.Get(-1), 0.0f);
    EXPECT_EQ(LogTexts().size(), 2u);
    keeps.Clear();
    EXPECT_EQ(keeps.Get(0), 1.0f); // keeps its values

    ASSERT_TRUE(zeroes.Load());
    zeroes.Clear();
    EXPECT_EQ(zeroes.Get(0), 0.0f);
    data.Write("Array4", "");
    ASSERT_TRUE(zeroes.Load()); // no row: loaded, every entry 0
    EXPECT_EQ(zeroes.Get(3), 0.0f);
}

TEST(MasterTableKinds, KeyedTablesKeyByTheExactPartsAndRefuseARepeatedKey)
{
    MasterDataFolder data;
    // Packed as first | second << 16 | third << 8, (256, 0, 0) and (0, 0, 1)
    // shared a key, and so did (65536, 0, 0) and (0, 1, 0).
    data.Write("Triples", "256,0,0,10\n0,0,1,20\n65536,0,0,30\n0,1,0,40\n");
    Triples triples;
    ASSERT_TRUE(triples.Load());
    EXPECT_EQ(triples.Size(), 4);
    EXPECT_EQ(triples.Get({256, 0, 0})->value, 10);
    EXPECT_EQ(triples.Get({0, 0, 1})->value, 20);
    EXPECT_EQ(triples.Get({65536, 0, 0})->value, 30);
    EXPECT_EQ(triples.Get({0, 1, 0})->value, 40);
    ClearLog();
    EXPECT_EQ(triples.Get({1, 2, 3}), nullptr);
    EXPECT_EQ(triples.Find({1, 2, 3}), nullptr);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Triples (4 entries): no entry for (1, 2, 3)."}));

    data.Write("Triples", "1,2,3,10\n4,5,6,20\n1,2,3,30\n7,8,9,40\n");
    triples.Clear();
    const std::string error = Raised([&] { triples.Load(); });
    EXPECT_TRUE(Contains(error, "ArgumentException")) << error;
    EXPECT_TRUE(Contains(error, "Triples: row 3")) << error;
    EXPECT_EQ(triples.Size(), 2);
    EXPECT_EQ(triples.Get({1, 2, 3})->value, 10);
}

TEST(MasterTableKinds, TheRegistryLogsABadRowAndLoadsTheTablesAfterIt)
{
    MasterDataFolder data;
    data.Write("Values", "1\n2\n3\n");
    data.Write("Rules", "1,1,1\n2,1,1\n3,1,1\n4,1\n");
    data.Write("Curve", "1\n");
    Values values;
    Rules rules;
    Curve curve;
    game::MasterTableRegistry* registry = game::MasterTableRegistry::get_Instance();
    for (game::IMasterTable* table : std::initializer_list<game::IMasterTable*>{&values, &rules, &curve})
        ASSERT_TRUE(registry->Register(table));
    ClearLog();
    EXPECT_TRUE(registry->LoadAll());
    EXPECT_EQ(values.Size(), 3);
    EXPECT_EQ(rules.Size(), 3);
    EXPECT_EQ(curve.Size(), 1);
    const std::vector<std::string> errors = LogTexts(game::kGameLogError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Contains(errors[0], "Rules: row 4, column 2")) << errors[0];
    EXPECT_EQ(LogTexts(game::kGameLogInfo).size(), 2u);
    registry->ClearAll();
}
