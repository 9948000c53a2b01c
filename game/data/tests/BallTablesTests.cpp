#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/BallTables.h"
#include "game/data/tests/MasterDataFolder.h"
#include "game/data/tests/TableTestHelpers.h"

using BrumeEngine::Vector3;
using game::BallTrajectoryTable;
using game::TrajectoryRow;

namespace
{
TrajectoryRow Row(int32_t id, int32_t count, float scale = 1.0f)
{
    TrajectoryRow row;
    row.id = id;
    row.name = ("pitch " + std::to_string(id)).c_str();
    row.count = count;
    for (int32_t k = 0; k < count; ++k)
    {
        row.pointsA.push_back(Vector3(0.1f * k * scale, -0.05f * k, 2.5f * k));
        row.pointsB.push_back(Vector3(0.0f, -0.02f * k, 2.5f * k));
    }
    row.crossingAtOne = 0.95f;
    row.crossingAtZero = 0.9f;
    row.speedAtLowRating = 120.5f;
    row.speedAtHighRating = 150.25f;
    row.unitDivisor = 3.6f;
    return row;
}

std::string Bytes(const std::vector<TrajectoryRow>& rows)
{
    const core::string bytes = game::EncodeTrajectoryFile(7, rows);
    return std::string(bytes.data(), bytes.size());
}

// "<len><text>" strings in the file's encoding (lengths below 128).
std::string Strings(std::initializer_list<std::string> parts)
{
    std::string out;
    for (const std::string& part : parts)
        out += static_cast<char>(part.size()) + part;
    return out;
}

class TrajectoryTableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        table.Clear();
        gametest::ClearGameLog();
    }
    void TearDown() override { table.Clear(); }

    BallTrajectoryTable& table = *BallTrajectoryTable::get_Instance();
};
} // namespace

// Seven values, one per row: later rows are ignored, missing ones stay 0, an
// index past them logs and gives 0.
TEST(BallTuningTable, KeepsTheFirstSevenRows)
{
    gametest::MasterDataFolder folder;
    game::BallTuningTable& table = *game::BallTuningTable::get_Instance();
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<float> expected;
    };
    const Case kCases[] = {
        {"nine rows", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", {1, 2, 3, 4, 5, 6, 7}},
        {"three rows", "0.5,x\n1.5\n2.5\n", {0.5f, 1.5f, 2.5f, 0, 0, 0, 0}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        table.Clear();
        folder.Write(game::BallTuningTable::kFile, c.text);
        ASSERT_TRUE(table.Load());
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(game::BallTuningTable::Get(i), c.expected[static_cast<size_t>(i)]) << i;
    }
    gametest::ClearGameLog();
    EXPECT_EQ(game::BallTuningTable::Get(7), 0.0f);
    EXPECT_EQ(gametest::ErrorTexts(), (std::vector<std::string>{"BallTuningTable (7 values): no entry for 7."}));
    table.Clear();
}

// Written and read back, rows keep every number; each file fills its own
// list, and a row only the first file has is not found in the second.
TEST_F(TrajectoryTableTest, RowsRoundTripIntoTheirOwnList)
{
    const std::string first = Bytes({Row(301, 4), Row(302, 3, 2.0f)});
    const std::string second = Bytes({Row(302, 5)});
    ASSERT_TRUE(table.LoadBytes(false, "first", first.data(), first.size()));
    ASSERT_TRUE(table.LoadBytes(true, "second", second.data(), second.size()));

    const TrajectoryRow* row = BallTrajectoryTable::Find(302, false);
    ASSERT_NE(row, nullptr);
    const TrajectoryRow expected = Row(302, 3, 2.0f);
    EXPECT_EQ(std::string(row->name.c_str()), "pitch 302");
    ASSERT_EQ(row->count, 3);
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(row->pointsA[k], expected.pointsA[k]);
        EXPECT_EQ(row->pointsB[k], expected.pointsB[k]);
    }
    EXPECT_EQ(row->speedAtHighRating, 150.25f);
    EXPECT_EQ(row->unitDivisor, 3.6f);
    EXPECT_FLOAT_EQ(row->CrossingFraction(0.5f), 0.925f);
    EXPECT_EQ(BallTrajectoryTable::Find(302, true)->count, 5);

    EXPECT_NE(BallTrajectoryTable::TryFind(301, false), nullptr);
    EXPECT_EQ(BallTrajectoryTable::TryFind(301, true), nullptr);
    EXPECT_TRUE(gametest::ErrorTexts().empty());
    EXPECT_EQ(BallTrajectoryTable::Find(301, true), nullptr);
    EXPECT_EQ(gametest::ErrorTexts(),
              (std::vector<std::string>{"BallTrajectoryTable (2 and 1 rows): no second-file row for pitch type 301."}));
}

// Malformed files fail with the file and the offset of the bad part named;
// rows before it stay; nothing is allocated from a count the bytes cannot
// hold.
TEST_F(TrajectoryTableTest, MalformedFilesFailAtTheirOffset)
{
    const std::string good = Bytes({Row(301, 3), Row(302, 3)});
    const size_t firstRowEnd = Bytes({Row(301, 3)}).size();
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string error;
        size_t rowsKept;
    };
    const std::string header = Strings({"0", "1", "5", "a"});
    const Case kCases[] = {
        {"empty", "", "offset 0 (header): the data ends inside a string length", 0},
        {"truncated in the second row", good.substr(0, good.size() - 3), "(unit divisor): a string longer than the bytes left", 1},
        {"cut after the first row", good.substr(0, firstRowEnd), "(row id): the data ends inside a string length", 1},
        {"huge row count", Strings({"0", "2000000000"}), "offset 2 (row count): more rows than the bytes left can hold", 0},
        {"negative row count", Strings({"0", "-1"}), "offset 2 (row count): more rows than the bytes left can hold", 0},
        {"two points", header + Strings({"2"}) + std::string(200, '\x01'), "offset 8 (point count): fewer than three points", 0},
        {"huge point count", header + Strings({"99999999"}) + std::string(200, '\x01'),
         "offset 8 (point count): more points than the bytes left can hold", 0},
        {"string length past the end", std::string("\xff\xff\xff\xff\x07", 5), "offset 0 (header): a string longer than the bytes left", 0},
        {"six-byte length", std::string("\x80\x80\x80\x80\x80\x01", 6), "offset 0 (header): a string length of more than five bytes", 0},
        {"not a number", Strings({"0", "1", "five"}) + std::string(40, '\x01'), "offset 4 (row id): not an integer", 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        table.Clear();
        gametest::ClearGameLog();
        EXPECT_FALSE(table.LoadBytes(false, "pitch_trajectory_1", c.bytes.data(), c.bytes.size()));
        const std::vector<std::string> errors = gametest::ErrorTexts();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(gametest::Contains(errors[0], "pitch_trajectory_1: ")) << errors[0];
        EXPECT_TRUE(gametest::Contains(errors[0], c.error)) << errors[0];
        EXPECT_EQ(table.GetRows(false).size(), c.rowsKept);
    }
}

// A missing file fails the load with its name; the other file still loads.
TEST_F(TrajectoryTableTest, MissingFileFailsTheLoad)
{
    gametest::MasterDataFolder folder;
    folder.Write(BallTrajectoryTable::kSecondFile, Bytes({Row(301, 3)}));
    EXPECT_FALSE(table.Load());
    EXPECT_EQ(gametest::ErrorTexts(), (std::vector<std::string>{"pitch_trajectory_1: the trajectory file is missing."}));
    EXPECT_NE(BallTrajectoryTable::TryFind(301, true), nullptr);
}

// Every prefix of a good file, and the file with any one byte changed, is
// either read or refused with an offset inside the file: never read past it.
TEST_F(TrajectoryTableTest, EveryCutAndChangedByteIsReadOrRefused)
{
    const std::string good = Bytes({Row(301, 3), Row(302, 4)});
    auto check = [&](const std::string& bytes) {
        std::vector<TrajectoryRow> rows;
        game::TrajectoryFileReader reader("f", bytes.data(), bytes.size());
        if (reader.Read(rows))
            return;
        const std::string error = reader.get_Error().c_str();
        const size_t at = error.find("offset ");
        ASSERT_NE(at, std::string::npos) << error;
        EXPECT_LE(std::stoul(error.substr(at + 7)), bytes.size()) << error;
    };
    for (size_t n = 0; n < good.size(); ++n)
        check(good.substr(0, n));
    for (size_t i = 0; i < good.size(); ++i)
        for (uint8_t mask : {0x01, 0x80, 0xFF})
        {
            std::string changed = good;
            changed[i] = static_cast<char>(changed[i] ^ mask);
            check(changed);
        }
}
