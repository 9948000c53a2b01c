#include <gtest/gtest.h>

#include <string>

#include "game/data/TableReader.h"
#include "game/data/TextTable.h"
#include "game/data/tests/MasterDataFolder.h"
#include "game/data/userdata/MultiTextTable.h"

using gametest::Contains;
using gametest::GameLogLines;

namespace
{
std::string S(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}
} // namespace

TEST(TextTable, MainTableReadsBothFilesIntoOneMap)
{
    gametest::MasterDataFolder folder;
    folder.Write(game::MainTextTable::kFirstFile, "1,Play\n"
                                                  "2,\n"
                                                  "3,one\\ntwo\\nthree\n"
                                                  "4,Runs\\cHits\\cErrors,ignored\n"
                                                  "5\n"
                                                  "x6,bad id\n"
                                                  "1,repeated in the first file\n"
                                                  "7,after the bad rows\n");
    folder.Write(game::MainTextTable::kSecondFile, "7,from the second file\n"
                                                   "8,Second\n");
    game::MainTextTable* table = game::MainTextTable::get_Instance();
    table->Clear();

    ASSERT_TRUE(table->Load());
    EXPECT_EQ(S(game::MainTextTable::GetText(1, 0)), "Play");
    EXPECT_EQ(S(game::MainTextTable::GetText(2, 0)), ""); // an empty field leaves slot 0 empty
    EXPECT_NE(table->get_Table().TryGetRow(2), nullptr);
    EXPECT_EQ(S(game::MainTextTable::GetText(3, 0)), "one\ntwo\nthree");
    EXPECT_EQ(S(game::MainTextTable::GetText(4, 0)), "Runs, Hits, Errors");
    EXPECT_EQ(S(game::MainTextTable::GetText(7, 0)), "after the bad rows"); // the first file's text stays
    EXPECT_EQ(S(game::MainTextTable::GetText(8, 0)), "Second");
    EXPECT_EQ(S(game::MainTextTable::GetText(99, 0)), "");
    for (int32_t id : {1, 3, 8})
        for (int32_t slot : {1, 4, -1, 5})
            EXPECT_EQ(S(game::MainTextTable::GetText(id, slot)), "") << id << " " << slot;
    EXPECT_EQ(S(table->GetSummary()), std::string(game::MainTextTable::kFirstFile) + " (6 rows)");

    // One error per refused row, naming the table and the row; the repeated
    // ids name the id. Missing ids are not logged (logging is off).
    const auto log = GameLogLines();
    ASSERT_EQ(log.size(), 4u);
    for (const auto& line : log)
    {
        EXPECT_EQ(line.level, game::kGameLogError);
        EXPECT_TRUE(Contains(line.text, game::MainTextTable::kFirstFile)) << line.text;
    }
    EXPECT_TRUE(Contains(log[0].text, "row 5")) << log[0].text;
    EXPECT_TRUE(Contains(log[1].text, "row 6") && Contains(log[1].text, "x6")) << log[1].text;
    EXPECT_TRUE(Contains(log[2].text, "text id 1 ")) << log[2].text;
    EXPECT_TRUE(Contains(log[3].text, "text id 7 ")) << log[3].text;

    table->Clear();
    EXPECT_EQ(table->get_Table().TryGetRow(1), nullptr);
    EXPECT_EQ(S(game::MainTextTable::GetText(1, 0)), "");
}

TEST(TextTable, AFirstFileThatCannotBeOpenedSkipsTheSecond)
{
    gametest::MasterDataFolder folder;
    folder.Write(game::MainTextTable::kSecondFile, "8,Second\n");
    game::MainTextTable* table = game::MainTextTable::get_Instance();
    table->Clear();
    EXPECT_FALSE(table->Load());
    EXPECT_EQ(table->get_Table().get_Rows().size(), 0u);
    const auto log = GameLogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(Contains(log[0].text, game::MainTextTable::kFirstFile));

    // Only the second missing: the first file's rows stay, the load fails.
    folder.Write(game::MainTextTable::kFirstFile, "1,Play\n");
    ASSERT_TRUE(DeleteFileOrDirectoryRecursive((folder.Path() + "/" + game::MainTextTable::kSecondFile + ".txt").c_str()));
    EXPECT_FALSE(table->Load());
    EXPECT_EQ(S(game::MainTextTable::GetText(1, 0)), "Play");
    table->Clear();
}

TEST(TextTable, MissingIdsAreLoggedOnlyWhenAsked)
{
    game::TextTable logged("Logged", true);
    game::TableReader reader;
    const std::string bytes = "10,ten\n";
    ASSERT_TRUE(reader.OpenBytes(bytes.data(), bytes.size()));
    ASSERT_TRUE(logged.ReadRows(reader));
    EXPECT_FALSE(reader.IsOpen());
    gametest::ClearGameLog();

    EXPECT_EQ(S(logged.GetText(10, 0)), "ten");
    EXPECT_EQ(S(logged.GetText(11, 2)), "");
    auto log = GameLogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(Contains(log[0].text, "Logged (1 rows)") && Contains(log[0].text, "11") && Contains(log[0].text, "slot 2"))
        << log[0].text;

    gametest::ClearGameLog();
    logged.set_LogMissing(false);
    EXPECT_EQ(S(logged.GetText(11, 0)), "");
    EXPECT_EQ(S(game::FallbackTextTable::Get(11)), "");
    EXPECT_TRUE(GameLogLines().empty());
}

TEST(TextTable, AuxTableAndTheMultiTextLookup)
{
    gametest::MasterDataFolder folder;
    folder.Write(game::AuxTextTable::kFile, "5,Aux five\n");
    game::AuxTextTable* aux = game::AuxTextTable::get_Instance();
    aux->Clear();
    ASSERT_TRUE(aux->Load());
    EXPECT_EQ(S(game::AuxTextTable::GetText(5, 0)), "Aux five");
    ASSERT_NE(game::AuxTextTable::GetRow(5), nullptr);
    EXPECT_EQ(game::AuxTextTable::GetRow(5)->id, 5);
    EXPECT_EQ(game::AuxTextTable::GetRow(6), nullptr);
    EXPECT_TRUE(GameLogLines().empty());
    aux->Clear();

    EXPECT_EQ(game::MultiTextTable::GetRow(404), nullptr);
    const auto log = GameLogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(Contains(log[0].text, "MultiTextTable") && Contains(log[0].text, "404")) << log[0].text;
}
