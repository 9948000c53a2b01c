#pragma once

// The one entry point every subsystem reports through, and the small macros
// built on it. Messages are formatted on the stack: logging never allocates
// unless a script stack-trace callback is installed.

#include <cstdint>

enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
    Debug = 5,
};
constexpr int kLogTypeCount = 6;

// Mode bits of a LogEntry; a caller may combine several.
namespace LogMode
{
constexpr uint32_t kError = 0x1;
constexpr uint32_t kAssert = 0x2;
constexpr uint32_t kLog = 0x4;
constexpr uint32_t kWarning = 0x200;
constexpr uint32_t kException = 0x20000;
constexpr uint32_t kNoStackTrace = 0x40000;
constexpr uint32_t kStackTraceSupplied = 0x400000;
} // namespace LogMode

struct LogEntry
{
    const char* message = "";            // never null
    const char* strippedStackTrace = ""; // filled by LogSubmitEntry
    const char* stackTrace = "";         // filled by LogSubmitEntry
    int32_t errorNum = 0;
    const char* file = "";
    int32_t line = -1;
    uint32_t mode = 0;
    int32_t instanceID = 0;
    int32_t reservedInt = 0;
    int64_t identifier = 0;
    bool forwardToCallbacks = true;
};

// Decides the type and stack trace, calls the log-message callbacks and
// prints. The entry and its strings are not kept after the call.
void LogSubmitEntry(const LogEntry& entry);
// Formats and prints an entry whose stack traces are final.
void LogFormatAndPrint(const LogEntry& entry);

LogType LogTypeFromMode(uint32_t mode);

// printf-style console output at the Debug level.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats the message and submits it with an empty file name and the given
// line, as every reporting site does.
void LogFormatted(uint32_t mode, int32_t instanceID, int32_t line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Report an unexpected condition and go on.
#define LOG_ERROR(...) ::LogFormatted(::LogMode::kError, 0, __LINE__, __VA_ARGS__)
#define LOG_WARNING(...) ::LogFormatted(::LogMode::kWarning, 0, __LINE__, __VA_ARGS__)
#define LOG_INFO(...) ::LogFormatted(::LogMode::kLog, 0, __LINE__, __VA_ARGS__)
// The same about one engine object, named by its instance identifier.
#define LOG_ERROR_OBJ(instanceID, ...) ::LogFormatted(::LogMode::kError, (instanceID), __LINE__, __VA_ARGS__)
#define LOG_WARNING_OBJ(instanceID, ...) ::LogFormatted(::LogMode::kWarning, (instanceID), __LINE__, __VA_ARGS__)
// Any mode word.
#define LOG_WITH_MODE(mode, instanceID, ...) ::LogFormatted((mode), (instanceID), __LINE__, __VA_ARGS__)

// Checks that log an error when the condition holds, then return or go on.
#define LOG_ERROR_IF(condition, ...)                                                                                   \
    do                                                                                                                 \
    {                                                                                                                  \
        if (condition)                                                                                                 \
            LOG_ERROR(__VA_ARGS__);                                                                                    \
    } while (0)
#define LOG_ERROR_AND_RETURN_IF(condition, returnValue, ...)                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        if (condition)                                                                                                 \
        {                                                                                                              \
            LOG_ERROR(__VA_ARGS__);                                                                                    \
            return returnValue;                                                                                        \
        }                                                                                                              \
    } while (0)

// Assertions are for broken contracts (programmer errors), not for bad input.
// A failure is logged as an assertion; in the test mode it also throws
// AssertionFailure (Runtime/Logging/AssertionFailure.h).
void AssertionFailed(const char* expression, int32_t line);
void AssertionFailedMsg(const char* expression, int32_t line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void SetAssertionsThrow(bool enabled);
bool GetAssertionsThrow();

#define BRUME_ASSERT(condition)                                                                                        \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
            ::AssertionFailed(#condition, __LINE__);                                                                \
    } while (0)
#define BRUME_ASSERT_MSG(condition, ...)                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
            ::AssertionFailedMsg(#condition, __LINE__, __VA_ARGS__);                                                      \
    } while (0)
#ifdef NDEBUG
#define BRUME_DEBUG_ASSERT(condition) ((void)0)
#else
#define BRUME_DEBUG_ASSERT(condition) BRUME_ASSERT(condition)
#endif
