#include "Runtime/Logging/LogSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Logging/AssertionFailure.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadLocalValue.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
constexpr int32_t kDefaultPolicy[kLogTypeCount] = {1, 1, 1, 0, 1, 1};

int32_t g_Policy[kLogTypeCount] = {1, 1, 1, 0, 1, 1};
int32_t g_PolicyOverride[kLogTypeCount] = {-1, -1, -1, -1, -1, -1};
LogPrintHook g_PrintHook = nullptr;
ScriptStackTraceCallback g_ScriptStackTraceCallback = nullptr;
FILE* g_ConsoleStream = nullptr;
bool g_AssertionsThrow = false;

// No component of the engine adds a sink, so a handful of slots is plenty.
constexpr int kMaxSinks = 8;
LogSink g_Sinks[kMaxSinks] = {};
int g_SinkCount = 0;

const char* const kLogTypeNames[kLogTypeCount] = {"Error", "Assert", "Warning", "Log", "Exception", "Debug"};

// A log raised inside a log callback is still printed; one two levels deep is
// dropped. Created on first use so that static initialisers may log.
// Never destroyed: logging stays safe while other statics are torn down.
ThreadLocalValue<intptr_t>& NestingDepth()
{
    alignas(ThreadLocalValue<intptr_t>) static unsigned char storage[sizeof(ThreadLocalValue<intptr_t>)];
    static ThreadLocalValue<intptr_t>* depth = new (storage) ThreadLocalValue<intptr_t>();
    return *depth;
}

void RecreateNestingDepth(void*)
{
    NestingDepth().Recreate();
}

RuntimeInitCallbacks::StaticRegistration g_NestingDepthRegistration(RecreateNestingDepth, nullptr, -1000000);

LogType ConsoleLevelFromMode(uint32_t mode)
{
    if (mode & 0x404)
        return LogType::Log;
    if (mode & 0x280)
        return LogType::Warning;
    if (mode & 0x200002)
        return LogType::Assert;
    return LogType::Error;
}

void ConsoleVPrint(LogType level, const char* format, va_list arguments)
{
    if (g_PrintHook != nullptr)
    {
        // The hook consumes its own copy: the arguments are read again below.
        va_list hookArguments;
        va_copy(hookArguments, arguments);
        const bool alsoPrint = g_PrintHook(level, format, hookArguments);
        va_end(hookArguments);
        if (!alsoPrint)
            return;
    }
    if (g_ConsoleStream == nullptr)
        g_ConsoleStream = stdout;
    vfprintf(g_ConsoleStream, format, arguments);
    fflush(g_ConsoleStream);
}

void ConsolePrint(LogType level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ConsolePrint(LogType level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ConsoleVPrint(level, format, arguments);
    va_end(arguments);
}

void SendToSinks(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SendToSinks(LogType type, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    for (int i = 0; i < g_SinkCount; ++i)
    {
        // Each sink reads the arguments from the start.
        va_list sinkArguments;
        va_copy(sinkArguments, arguments);
        g_Sinks[i](type, format, sinkArguments);
        va_end(sinkArguments);
    }
    va_end(arguments);
}

// Message plus "\n" and the stack trace; on the stack unless very long. The
// heap fallback uses the system allocator so the log never depends on the
// engine's memory manager.
class FullText
{
public:
    FullText(const char* message, const char* stackTrace)
    {
        if (stackTrace == nullptr)
        {
            m_Text = message;
            return;
        }
        const size_t messageLength = strlen(message);
        const size_t traceLength = strlen(stackTrace);
        const size_t total = messageLength + 1 + traceLength + 1;
        char* buffer = total <= sizeof(m_Buffer) ? m_Buffer : m_Heap = static_cast<char*>(malloc(total));
        if (buffer == nullptr)
        {
            m_Text = message;
            return;
        }
        memcpy(buffer, message, messageLength);
        buffer[messageLength] = '\n';
        memcpy(buffer + messageLength + 1, stackTrace, traceLength + 1);
        m_Text = buffer;
    }
    ~FullText() { free(m_Heap); }
    FullText(const FullText&) = delete;
    FullText& operator=(const FullText&) = delete;

    const char* Get() const { return m_Text; }

private:
    const char* m_Text = "";
    char* m_Heap = nullptr;
    char m_Buffer[4096];
};
} // namespace

LogType LogTypeFromMode(uint32_t mode)
{
    if (mode & 0x20000)
        return LogType::Exception;
    if (mode & 0x2951)
        return LogType::Error;
    if (mode & 0x200002)
        return LogType::Assert;
    if (mode & 0x1280)
        return LogType::Warning;
    return LogType::Log;
}

const char* LogTypeName(LogType type)
{
    const int index = int(type);
    return index >= 0 && index < kLogTypeCount ? kLogTypeNames[index] : "";
}

void LogSubmitEntry(const LogEntry& entry)
{
    if (entry.mode & LogMode::kStackTraceSupplied)
    {
        LogFormatAndPrint(entry);
        return;
    }

    LogEntry copy = entry;
    core::string stackTrace;
    core::string strippedStackTrace;
    core::string file;
    const LogType type = LogTypeFromMode(entry.mode);
    if ((entry.mode & LogMode::kNoStackTrace) == 0)
    {
        switch (g_Policy[int(type)])
        {
            case int32_t(StackTraceLogType::Full):
                // A fixed text: referred to, never copied to the heap.
                stackTrace.assign_external("Stacktrace is not supported on this platform.");
                strippedStackTrace = stackTrace;
                break;
            case int32_t(StackTraceLogType::ScriptOnly):
                if (g_ScriptStackTraceCallback != nullptr)
                {
                    file = entry.file != nullptr ? entry.file : "";
                    const core::string message(entry.message);
                    g_ScriptStackTraceCallback(message, strippedStackTrace, stackTrace, entry.errorNum, file, &copy.line,
                                               entry.mode, entry.instanceID);
                    copy.file = file.c_str();
                }
                break;
            default:
                break;
        }
    }
    copy.strippedStackTrace = strippedStackTrace.c_str();
    copy.stackTrace = stackTrace.c_str();
    LogFormatAndPrint(copy);
}

void LogFormatAndPrint(const LogEntry& entry)
{
    const LogType type = LogTypeFromMode(entry.mode);

    ThreadLocalValue<intptr_t>& depth = NestingDepth();
    const intptr_t currentDepth = depth.Get();
    if (currentDepth > 1)
        return;
    // Restored however the call ends: a callback or hook that throws (an
    // assertion in test mode) must not leave this thread's logs dropped.
    struct DepthScope
    {
        ThreadLocalValue<intptr_t>& depth;
        intptr_t previous;
        ~DepthScope() { depth.Set(previous); }
    } scope{depth, currentDepth};
    depth.Set(currentDepth + 1);

    if (entry.forwardToCallbacks)
        GetGlobalCallbacks().logMessage.Invoke(entry, type, Thread::IsMainThread());

    if (g_SinkCount > 0)
    {
        if (entry.errorNum != 0)
            SendToSinks(type, "%s (Error: %d)\n\n", entry.message, entry.errorNum);
        else if (type == LogType::Assert && entry.strippedStackTrace != nullptr)
            SendToSinks(LogType::Assert, "Assertion failed: %s\n\n\n%s", entry.message, entry.strippedStackTrace);
        else if (type == LogType::Assert)
            SendToSinks(LogType::Assert, "Assertion failed: %s\n\n", entry.message);
        else
            SendToSinks(type, "%s\n\n", entry.message);
    }

    const LogType level = ConsoleLevelFromMode(entry.mode);
    const int32_t policy = g_Policy[int(type)];
    if (policy != int32_t(StackTraceLogType::None) || (entry.mode & 0x300) != 0)
    {
        FullText fullText(entry.message, entry.stackTrace);
        const bool separated = entry.stackTrace != nullptr || strchr(fullText.Get(), '\n') != nullptr;
        char errorPart[32] = "";
        if (entry.errorNum != 0)
            snprintf(errorPart, sizeof(errorPart), "Error: %i ", entry.errorNum);
        ConsolePrint(level, "%s %s(%sFilename: %s Line: %i)%s", fullText.Get(), separated ? "\n" : "", errorPart,
                     entry.file != nullptr ? entry.file : "", entry.line, separated ? "\n\n" : "\n");
    }
    else
    {
        ConsolePrint(level, "%s\n", entry.message);
    }
}

void ConsolePrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ConsoleVPrint(LogType::Debug, format, arguments);
    va_end(arguments);
}

void ConsolePrintLines(const char* text, int maxLength)
{
    const size_t limit = maxLength < 0 ? 1023 : size_t(maxLength);
    if (limit == 0)
        return;
    char chunk[1024];
    char* heapChunk = limit < sizeof(chunk) ? nullptr : static_cast<char*>(malloc(limit + 1));
    char* buffer = heapChunk != nullptr ? heapChunk : chunk;
    if (limit >= sizeof(chunk) && heapChunk == nullptr)
        return;

    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    while (*p != '\0')
    {
        size_t lineLength = strcspn(p, "\r\n");
        const bool cut = lineLength > limit;
        if (cut)
            lineLength = limit;
        memcpy(buffer, p, lineLength);
        buffer[lineLength] = '\0';
        ConsolePrintf("%s\n", buffer);
        p += lineLength;
        if (!cut)
            while (*p == '\r' || *p == '\n')
                ++p;
    }
    free(heapChunk);
}

void SetScriptStackTraceCallback(ScriptStackTraceCallback callback)
{
    g_ScriptStackTraceCallback = callback;
}

void LogString(const core::string& message, int32_t errorNum, const char* file, int32_t line, uint32_t mode,
               int32_t instanceID, int32_t reservedInt, int64_t identifier)
{
    LogEntry entry;
    entry.message = message.c_str();
    entry.errorNum = errorNum;
    entry.file = file;
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    entry.reservedInt = reservedInt;
    entry.identifier = identifier;
    LogSubmitEntry(entry);
}

void SetLogPrintHook(LogPrintHook hook)
{
    g_PrintHook = hook;
}

LogPrintHook GetLogPrintHook()
{
    return g_PrintHook;
}

void LogSystemAddSink(LogSink sink)
{
    if (sink != nullptr && g_SinkCount < kMaxSinks)
        g_Sinks[g_SinkCount++] = sink;
}

void LogSystemRemoveSink(LogSink sink)
{
    for (int i = 0; i < g_SinkCount; ++i)
    {
        if (g_Sinks[i] != sink)
            continue;
        for (int j = i + 1; j < g_SinkCount; ++j)
            g_Sinks[j - 1] = g_Sinks[j];
        --g_SinkCount;
        return;
    }
}

void LogSystemCleanup()
{
    g_SinkCount = 0;
}

void SetStackTraceLogTypeAll(StackTraceLogType policy)
{
    for (int i = 0; i < kLogTypeCount; ++i)
        if (g_PolicyOverride[i] == -1)
            g_Policy[i] = int32_t(policy);
}

void SetStackTraceLogType(LogType type, StackTraceLogType policy)
{
    const int index = int(type);
    if (index < 0 || index >= kLogTypeCount)
        return;
    if (g_PolicyOverride[index] == -1)
        g_Policy[index] = int32_t(policy);
}

void OverrideStackTraceLogType(LogType type, int32_t policy)
{
    const int index = int(type);
    if (index < 0 || index >= kLogTypeCount)
        return;
    g_PolicyOverride[index] = policy;
    if (policy != -1)
        g_Policy[index] = policy;
}

StackTraceLogType GetStackTraceLogType(LogType type)
{
    const int index = int(type);
    return index >= 0 && index < kLogTypeCount ? StackTraceLogType(g_Policy[index]) : StackTraceLogType::None;
}

void ResetStackTraceLogTypes()
{
    for (int i = 0; i < kLogTypeCount; ++i)
    {
        g_Policy[i] = kDefaultPolicy[i];
        g_PolicyOverride[i] = -1;
    }
}

void LogFormatted(uint32_t mode, int32_t instanceID, int32_t line, const char* format, ...)
{
    char message[10240];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);

    LogEntry entry;
    entry.message = message;
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    LogSubmitEntry(entry);
}

namespace
{
void SubmitAssertion(const char* message, int32_t line)
{
    LogEntry entry;
    entry.message = message;
    entry.line = line;
    entry.mode = LogMode::kAssert;
    LogSubmitEntry(entry);
    if (g_AssertionsThrow)
        throw AssertionFailure(message);
}
} // namespace

void AssertionFailed(const char* expression, int32_t line)
{
    SubmitAssertion(expression, line);
}

void AssertionFailedMsg(const char* expression, int32_t line, const char* format, ...)
{
    (void)expression;
    char message[10240];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    SubmitAssertion(message, line);
}

void SetAssertionsThrow(bool enabled)
{
    g_AssertionsThrow = enabled;
}

bool GetAssertionsThrow()
{
    return g_AssertionsThrow;
}
