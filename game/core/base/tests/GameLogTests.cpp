#include <gtest/gtest.h>

#include <string>

#include "game/core/base/GameLog.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
class GameLogTest : public testing::Test
{
protected:
    void SetUp() override { game::GameLogBuffer::get_Instance()->Clear(); }
    void TearDown() override { game::GameLogBuffer::get_Instance()->Clear(); }
    static game::List<game::GLog>& Records() { return *game::GameLogBuffer::get_Instance()->get_Records(); }
    static std::string Text(int32_t index) { return std::string(Records()[index].text.c_str()); }
};
} // namespace

TEST_F(GameLogTest, KeepsTheLastCapacityPlusOneRecords)
{
    for (int i = 0; i < 150; ++i)
        game::GameLog::Info(std::to_string(i).c_str());
    ASSERT_EQ(Records().Count(), 101);
    EXPECT_EQ(Text(0), "49");
    EXPECT_EQ(Text(100), "149");
    EXPECT_EQ(Records()[100].level, game::kGameLogInfo);
}

TEST_F(GameLogTest, LevelsFormatsAndExceptions)
{
    game::GameLog::Warning("w");
    game::GameLog::Error(nullptr);
    game::GameLog::ErrorFormat("{0} of {1}", {sys::Box<int32_t>(3), sys::String::NewUTF8("table")});
    sys::Exception* raised = sys::NewException("System", "FormatException", "bad digit");
    game::GameLog::Exception(raised);
    EXPECT_EQ(game::GameLog::Break(7), 7);
    game::GameLog::NoOp(1, "two", 3.0);
    ASSERT_EQ(Records().Count(), 4);
    EXPECT_EQ(Records()[0].level, game::kGameLogWarning);
    EXPECT_EQ(Text(1), "");
    EXPECT_EQ(Records()[2].level, game::kGameLogError);
    EXPECT_EQ(Text(2), "3 of table");
    EXPECT_EQ(Records()[3].level, game::kGameLogException);
    EXPECT_EQ(Text(3), "System.FormatException: bad digit");
    // A bad format reaches the caller and logs nothing.
    EXPECT_THROW(game::GameLog::InfoFormat("{1}", {sys::Box<int32_t>(1)}), sys::ScriptException);
    EXPECT_EQ(Records().Count(), 4);
}
