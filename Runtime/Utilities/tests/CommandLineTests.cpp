#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetStackTraceLogTypes(); }
    void TearDown() override
    {
        InitCommandLine(0, nullptr);
        ResetStackTraceLogTypes();
    }

    void Init(std::vector<const char*> arguments)
    {
        m_Arguments = arguments;
        m_Arguments.insert(m_Arguments.begin(), "/path/to/player");
        InitCommandLine(int(m_Arguments.size()), m_Arguments.data());
    }

    static std::vector<std::string> Values(const char* name)
    {
        std::vector<std::string> result;
        for (const core::string& value : GetArgumentValues(name))
            result.push_back(value.c_str());
        return result;
    }

    std::vector<const char*> m_Arguments;
};

TEST_F(CommandLineTest, SwitchesAndFlags)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool batch;
        bool interactive;
    };
    static const Case kCases[] = {
        {{"-batchmode"}, true, false},
        {{"-BATCHMODE"}, true, false},
        {{"-batchMode"}, true, false},
        {{"batchmode"}, false, true}, // no hyphen: not a switch
        {{"--batchmode"}, false, true},
        {{"-automated"}, false, false},
        {{"-runEditorTests"}, false, false},
        {{}, false, true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        Init(c.arguments);
        EXPECT_EQ(IsBatchMode(), c.batch);
        EXPECT_EQ(IsInteractiveRun(), c.interactive);
    }
    SetBatchMode(true);
    EXPECT_TRUE(IsBatchMode());
}

TEST_F(CommandLineTest, ValuesStopAtTheNextSwitch)
{
    Init({"-logFile", "out.txt", "-values", "-5", "-", "plain", "-x", "later", "-empty", "", "after"});
    EXPECT_EQ(Values("values"), (std::vector<std::string>{"-5", "-", "plain"}));
    EXPECT_EQ(Values("VALUES"), (std::vector<std::string>{"-5", "-", "plain"}));
    EXPECT_EQ(Values("empty"), std::vector<std::string>{});
    EXPECT_EQ(Values("missing"), std::vector<std::string>{});
    EXPECT_STREQ(GetArgumentValue("logFile").c_str(), "out.txt");
    EXPECT_STREQ(GetArgumentValue("x").c_str(), "later");
    EXPECT_STREQ(GetArgumentValue("missing").c_str(), "");
    EXPECT_TRUE(HasArgument("LOGFILE"));
    EXPECT_FALSE(HasArgument("out.txt"));
}

TEST_F(CommandLineTest, StackTraceSwitches)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> arguments;
        StackTraceLogType error, warning, log;
    };
    static const Case kCases[] = {
        {"script only everywhere", {"-stackTraceLogType", "ScriptOnly"},
         StackTraceLogType::ScriptOnly, StackTraceLogType::ScriptOnly, StackTraceLogType::ScriptOnly},
        {"names compare exactly", {"-stackTraceLogType", "full"},
         StackTraceLogType::ScriptOnly, StackTraceLogType::ScriptOnly, StackTraceLogType::None},
        {"forced types keep full", {"-forceFullStacktrace", "Error", "Warning", "-batchmode", "-stackTraceLogType", "None"},
         StackTraceLogType::Full, StackTraceLogType::Full, StackTraceLogType::None},
        {"unknown type names are ignored", {"-forceFullStacktrace", "Errors", "Log"},
         StackTraceLogType::ScriptOnly, StackTraceLogType::ScriptOnly, StackTraceLogType::Full},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ResetStackTraceLogTypes();
        Init(c.arguments);
        EXPECT_EQ(GetStackTraceLogType(LogType::Error), c.error);
        EXPECT_EQ(GetStackTraceLogType(LogType::Warning), c.warning);
        EXPECT_EQ(GetStackTraceLogType(LogType::Log), c.log);
        EXPECT_EQ(IsBatchMode(), HasArgument("batchmode"));
    }
}
} // namespace
