#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Logging/AssertionFailure.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
struct PrintedLine
{
    LogType level;
    std::string text;
};

std::vector<PrintedLine> g_Printed;

bool RecordingHook(LogType level, const char* format, va_list arguments)
{
    char buffer[8192];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    g_Printed.push_back({level, buffer});
    return false;
}

// Captures console output and restores the default policy around each test.
class LogSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Printed.clear();
        ResetStackTraceLogTypes();
        SetLogPrintHook(&RecordingHook);
    }
    void TearDown() override
    {
        SetLogPrintHook(nullptr);
        ResetStackTraceLogTypes();
        LogSystemCleanup();
    }

    static void Submit(uint32_t mode, const char* message = "boom", int32_t errorNum = 0, int32_t line = 21)
    {
        LogEntry entry;
        entry.message = message;
        entry.mode = mode;
        entry.errorNum = errorNum;
        entry.line = line;
        LogSubmitEntry(entry);
    }
};

TEST_F(LogSystemTest, TypeAndConsoleLevelFollowTheModeBits)
{
    struct Case
    {
        uint32_t mode;
        LogType type;
        LogType level;
    };
    static const Case kCases[] = {
        {0x1, LogType::Error, LogType::Error},
        {0x2, LogType::Assert, LogType::Assert},
        {0x4, LogType::Log, LogType::Log},
        {0x200, LogType::Warning, LogType::Warning},
        {0x1000, LogType::Warning, LogType::Error},
        // the exception bit wins over the error bit
        {0x20001, LogType::Exception, LogType::Error},
        {0x40000, LogType::Log, LogType::Error},
        // an error for the policy and callbacks, printed at the Log level
        {0x804, LogType::Error, LogType::Log},
        {0x0, LogType::Log, LogType::Error},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        EXPECT_EQ(LogTypeFromMode(c.mode), c.type);
        g_Printed.clear();
        Submit(c.mode);
        ASSERT_EQ(g_Printed.size(), 1u);
        EXPECT_EQ(g_Printed[0].level, c.level);
    }
}

TEST_F(LogSystemTest, PrintedFormsFollowThePolicy)
{
    struct Case
    {
        const char* name;
        uint32_t mode;
        int32_t errorNum;
        StackTraceLogType errorPolicy;
        const char* expected;
    };
    static const Case kCases[] = {
        {"error, default policy", 0x1, 0, StackTraceLogType::ScriptOnly, "boom\n \n(Filename:  Line: 21)\n\n"},
        {"log, default policy", 0x4, 0, StackTraceLogType::ScriptOnly, "boom\n"},
        {"no stack trace even when full", 0x40001, 0, StackTraceLogType::Full, "boom\n \n(Filename:  Line: 21)\n\n"},
        {"full trace", 0x1, 0, StackTraceLogType::Full,
         "boom\nStacktrace is not supported on this platform. \n(Filename:  Line: 21)\n\n"},
        {"error policy none", 0x1, 0, StackTraceLogType::None, "boom\n"},
        {"bit 0x100 forces the long form", 0x101, 0, StackTraceLogType::None, "boom\n \n(Filename:  Line: 21)\n\n"},
        {"error number", 0x1, 5, StackTraceLogType::ScriptOnly, "boom\n \n(Error: 5 Filename:  Line: 21)\n\n"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SetStackTraceLogType(LogType::Error, c.errorPolicy);
        g_Printed.clear();
        Submit(c.mode, "boom", c.errorNum);
        ASSERT_EQ(g_Printed.size(), 1u);
        EXPECT_EQ(g_Printed[0].text, c.expected);
    }
}

TEST_F(LogSystemTest, SuppliedStackTraceIsPrintedAsGiven)
{
    LogEntry entry;
    entry.message = "one line";
    entry.stackTrace = nullptr;
    entry.strippedStackTrace = nullptr;
    entry.mode = 0x400001;
    entry.line = 7;
    LogSubmitEntry(entry);
    ASSERT_EQ(g_Printed.size(), 1u);
    EXPECT_EQ(g_Printed[0].text, "one line (Filename:  Line: 7)\n");
}

TEST_F(LogSystemTest, OverrideSurvivesSetAll)
{
    OverrideStackTraceLogType(LogType::Log, 2);
    SetStackTraceLogTypeAll(StackTraceLogType::None);
    for (int i = 0; i < kLogTypeCount; ++i)
    {
        SCOPED_TRACE(LogTypeName(LogType(i)));
        const LogType type = LogType(i);
        EXPECT_EQ(GetStackTraceLogType(type), type == LogType::Log ? StackTraceLogType::Full : StackTraceLogType::None);
    }
    // Clearing the record keeps the effective policy; later setters apply again.
    OverrideStackTraceLogType(LogType::Log, -1);
    EXPECT_EQ(GetStackTraceLogType(LogType::Log), StackTraceLogType::Full);
    SetStackTraceLogType(LogType::Log, StackTraceLogType::None);
    EXPECT_EQ(GetStackTraceLogType(LogType::Log), StackTraceLogType::None);
}

int g_CallbackDepth = 0;
void LogAgain(const LogEntry&, LogType, bool)
{
    ++g_CallbackDepth;
    LogFormatted(LogMode::kLog, 0, 1, "level %d", g_CallbackDepth + 1);
}

TEST_F(LogSystemTest, LogInsideCallbackIsPrintedButNotTwoLevelsDeep)
{
    g_CallbackDepth = 0;
    GetGlobalCallbacks().logMessage.Register(&LogAgain);
    LogFormatted(LogMode::kLog, 0, 1, "level 1");
    GetGlobalCallbacks().logMessage.Unregister(&LogAgain);

    // The first callback logs "level 2", which runs its callbacks; that one
    // logs "level 3", which is dropped without calling anything.
    EXPECT_EQ(g_CallbackDepth, 2);
    ASSERT_EQ(g_Printed.size(), 2u);
    EXPECT_EQ(g_Printed[0].text, "level 2\n");
    EXPECT_EQ(g_Printed[1].text, "level 1\n");
}

void ThrowOnce(const LogEntry& entry, LogType, bool)
{
    if (std::string(entry.message) == "throw")
        throw AssertionFailure("callback failed");
}

TEST_F(LogSystemTest, CallbackThatThrowsDoesNotSilenceLaterLogs)
{
    // Two entries abandoned by a throwing callback used to leave the thread's
    // nesting depth raised for good, dropping every later entry.
    GetGlobalCallbacks().logMessage.Register(&ThrowOnce);
    EXPECT_THROW(LogFormatted(LogMode::kLog, 0, 1, "throw"), AssertionFailure);
    EXPECT_THROW(LogFormatted(LogMode::kLog, 0, 1, "throw"), AssertionFailure);
    GetGlobalCallbacks().logMessage.Unregister(&ThrowOnce);

    g_Printed.clear();
    LogFormatted(LogMode::kLog, 0, 1, "after");
    ASSERT_EQ(g_Printed.size(), 1u);
    EXPECT_EQ(g_Printed[0].text, "after\n");
}

std::vector<std::string> g_SinkTexts;
void RecordingSink(LogType, const char* format, va_list arguments)
{
    char buffer[256];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    g_SinkTexts.push_back(buffer);
}

TEST_F(LogSystemTest, EverySinkReadsTheArgumentsFromTheStart)
{
    // One argument list shared by two sinks would hand the second one
    // exhausted arguments.
    g_SinkTexts.clear();
    LogSystemAddSink(&RecordingSink);
    LogSystemAddSink(&RecordingSink);
    Submit(LogMode::kError, "first", 3);
    Submit(LogMode::kAssert, "second");
    LogSystemCleanup();
    const std::vector<std::string> expected = {"first (Error: 3)\n\n", "first (Error: 3)\n\n",
                                               "Assertion failed: second\n\n\n", "Assertion failed: second\n\n\n"};
    EXPECT_EQ(g_SinkTexts, expected);
}

TEST_F(LogSystemTest, HookThatAlsoPrintsGetsItsOwnArguments)
{
    // The hook consumes the arguments before the standard-output copy is
    // written; both must see the whole text.
    static std::string hooked;
    SetLogPrintHook([](LogType, const char* format, va_list arguments) {
        char buffer[256];
        vsnprintf(buffer, sizeof(buffer), format, arguments);
        hooked = buffer;
        return true;
    });
    testing::internal::CaptureStdout();
    ConsolePrintf("%s=%d\n", "answer", 42);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(hooked, "answer=42\n");
    EXPECT_EQ(printed, "answer=42\n");
}

TEST_F(LogSystemTest, ConsolePrintLinesSkipsEmptyLinesAndCutsLongOnes)
{
    ConsolePrintLines("\r\n\nfirst\r\n\r\nsecond\n\n");
    ASSERT_EQ(g_Printed.size(), 2u);
    EXPECT_EQ(g_Printed[0].text, "first\n");
    EXPECT_EQ(g_Printed[1].text, "second\n");
    EXPECT_EQ(g_Printed[0].level, LogType::Debug);

    g_Printed.clear();
    const std::string longLine(3000, 'x');
    ConsolePrintLines(longLine.c_str());
    ASSERT_EQ(g_Printed.size(), 3u);
    EXPECT_EQ(g_Printed[0].text.size(), 1024u);
    EXPECT_EQ(g_Printed[1].text.size(), 1024u);
    EXPECT_EQ(g_Printed[2].text.size(), 955u);
}

TEST_F(LogSystemTest, CaptureSeesExactMessagesAndAssertionsThrowInTestMode)
{
    LogCapture capture;
    LOG_WARNING_OBJ(42, "value %d out of range", 7);
    SetAssertionsThrow(true);
    EXPECT_THROW(BRUME_ASSERT_MSG(1 + 1 == 3, "sum was %d", 2), AssertionFailure);
    EXPECT_THROW(BRUME_ASSERT(false), AssertionFailure);
    SetAssertionsThrow(false);
    BRUME_ASSERT(false); // logs and goes on

    ASSERT_EQ(capture.Count(), 4u);
    EXPECT_EQ(capture.Records()[0].message, "value 7 out of range");
    EXPECT_EQ(capture.Records()[0].type, LogType::Warning);
    EXPECT_EQ(capture.Records()[0].instanceID, 42);
    EXPECT_EQ(capture.Records()[1].message, "sum was 2");
    EXPECT_EQ(capture.Records()[1].type, LogType::Assert);
    EXPECT_EQ(capture.Count("false"), 2u);
    EXPECT_TRUE(g_Printed.empty()) << "the capture keeps the console quiet";
}
} // namespace

namespace
{
void FakeScriptTrace(const core::string& message, core::string& stripped, core::string& full, int32_t, core::string& file,
                     int32_t* line, uint32_t, int32_t)
{
    stripped = "at Script.Run()";
    full = "at Script.Run()\nat Script.Main()";
    file = "Script.cs";
    *line = 99;
    EXPECT_STREQ(message.c_str(), "boom");
}

TEST_F(LogSystemTest, ScriptOnlyPolicyAsksTheScriptCallback)
{
    SetScriptStackTraceCallback(&FakeScriptTrace);
    LogCapture capture(true);
    Submit(LogMode::kError);
    SetScriptStackTraceCallback(nullptr);
    ASSERT_EQ(g_Printed.size(), 1u);
    EXPECT_EQ(g_Printed[0].text, "boom\nat Script.Run()\nat Script.Main() \n(Filename: Script.cs Line: 99)\n\n");

    // Log entries have no trace by default: the callback is not asked.
    g_Printed.clear();
    SetScriptStackTraceCallback(&FakeScriptTrace);
    Submit(LogMode::kLog);
    SetScriptStackTraceCallback(nullptr);
    EXPECT_EQ(g_Printed[0].text, "boom\n");
}
} // namespace
