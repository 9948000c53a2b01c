#include <gtest/gtest.h>

#include <string>

#include "game/data/SoundTables.h"
#include "game/data/TableReader.h"
#include "game/data/tests/TableTestHelpers.h"

namespace
{
bool Parse(game::SoundTable& table, const std::string& text)
{
    game::TableReader reader;
    EXPECT_TRUE(reader.OpenBytes(text.data(), text.size()));
    return table.ParseRows(reader);
}

class SoundTablesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        game::GameLogBuffer::get_Instance()->Clear();
        game::SoundVolumeTable::get_Instance()->Clear();
        game::SoundTableOverride::get_Instance()->Clear();
    }
};
} // namespace

TEST_F(SoundTablesTest, KeysAreCategoryAndNumberInSixtyFourBits)
{
    game::SoundTable table("sounds", 1);
    ASSERT_TRUE(Parse(table, "1,1,1,bgm_title,80,1\n"
                             "2,1,2,se_ok,100,2\n"
                             // 300000 * 10000 + 5 wraps in 32 bits onto -129496 / -7291.
                             "3,300000,5,far,50,0\n"
                             "4,-129496,-7291,near,50,0\n"));
    const game::SoundRow* title = table.Find(1, 1);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(std::string(title->clipName.c_str()), "bgm_title");
    EXPECT_EQ(title->volumePercent, 80);
    EXPECT_TRUE(title->loop);
    EXPECT_FALSE(table.Find(1, 2)->loop); // 2 is not a loop flag
    EXPECT_EQ(std::string(table.Find(300000, 5)->clipName.c_str()), "far");
    EXPECT_EQ(std::string(table.Find(-129496, -7291)->clipName.c_str()), "near");

    // A miss logs only where misses are logged.
    EXPECT_EQ(table.Find(9, 9), nullptr);
    EXPECT_EQ(gametest::ErrorTexts().size(), 1u);
    EXPECT_EQ(game::SoundTableOverride::Find(9, 9), nullptr);
    EXPECT_EQ(gametest::ErrorTexts().size(), 1u);

    // 3/12 and 0/30012 share a key, as they always did: the load fails on the second.
    game::SoundTable clash("clash", 0);
    EXPECT_NE(gametest::Raised([&] { Parse(clash, "1,3,12,a,100,0\n2,0,30012,b,100,0\n"); }), "");
    EXPECT_EQ(clash.get_Rows().size(), 1u);
}

TEST_F(SoundTablesTest, VolumeTableKeepsTheFirstValueOfAKey)
{
    auto* volumes = game::SoundVolumeTable::get_Instance();
    game::TableReader reader;
    const std::string text = "1,70\n2,40,ignored\n1,99\n";
    ASSERT_TRUE(reader.OpenBytes(text.data(), text.size()));
    EXPECT_TRUE(volumes->ParseRows(reader));
    EXPECT_EQ(game::SoundVolumeTable::Get(1), 70);
    EXPECT_EQ(game::SoundVolumeTable::Get(2), 40);
    EXPECT_EQ(gametest::ErrorTexts().size(), 1u);
    EXPECT_EQ(game::SoundVolumeTable::Get(3), 0);
    EXPECT_EQ(gametest::ErrorTexts().size(), 2u);
}
