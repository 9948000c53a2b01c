#pragma once

// Configuration of the log system: console hook, sinks, stack-trace policy.
// Written during start-up, settings load and shutdown only.

#include <cstdarg>
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Logging/LogAssert.h"

enum class StackTraceLogType : int32_t
{
    None = 0,
    ScriptOnly = 1,
    Full = 2,
};

// Console print hook: (level, format, arguments) -> whether the line should
// also reach standard output. Null removes it.
typedef bool (*LogPrintHook)(LogType level, const char* format, va_list arguments);
void SetLogPrintHook(LogPrintHook hook);
LogPrintHook GetLogPrintHook();

// printf-style sinks that receive the first-line text of every printed entry,
// in the order they were added.
typedef void (*LogSink)(LogType type, const char* format, va_list arguments);
void LogSystemAddSink(LogSink sink);
void LogSystemRemoveSink(LogSink sink);
// Releases the sink list (runtime shutdown).
void LogSystemCleanup();

// Prints a long text line by line; empty lines are skipped and no printed
// chunk is longer than maxLength (-1 means 1023).
void ConsolePrintLines(const char* text, int maxLength = -1);

// Stack-trace policy per log type; an override set from the command line
// wins over the other setters.
void SetStackTraceLogTypeAll(StackTraceLogType policy);
void SetStackTraceLogType(LogType type, StackTraceLogType policy);
// -1 clears the override record and leaves the policy as it is.
void OverrideStackTraceLogType(LogType type, int32_t policy);
StackTraceLogType GetStackTraceLogType(LogType type);
// Back to the start-up policy with no overrides (tests and re-initialisation).
void ResetStackTraceLogTypes();

// Produces script stack traces for entries whose policy is ScriptOnly:
// (message, stripped trace out, full trace out, errorNum, file in/out,
// line in/out, mode, instanceID). Installed by the scripting layer.
typedef void (*ScriptStackTraceCallback)(const core::string& message, core::string& strippedStackTrace,
                                         core::string& stackTrace, int32_t errorNum, core::string& file,
                                         int32_t* line, uint32_t mode, int32_t instanceID);
void SetScriptStackTraceCallback(ScriptStackTraceCallback callback);

// Submits an engine-string message with empty stack traces.
void LogString(const core::string& message, int32_t errorNum, const char* file, int32_t line, uint32_t mode,
               int32_t instanceID = 0, int32_t reservedInt = 0, int64_t identifier = 0);

// Name of a log type as the command line spells it ("Error" ... "Debug").
const char* LogTypeName(LogType type);
