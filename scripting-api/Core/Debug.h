#pragma once
// Script logging: Debug writes through the default logger (ScriptLogger),
// which filters by kind and hands what passes to its log handler;
// DebugLogHandler formats the text and submits it to the engine log. The
// logger and handler are abstract classes: a replacement receives exactly
// these calls.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Object.h"

namespace BrumeEngine
{
// A lower value is more severe; 4 is the exception kind.
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

class LogHandler : public sys::Object
{
    BRUME_SCRIPT_CLASS(LogHandler, sys::Object)
public:
    virtual void LogFormat(LogType logType, BrumeEngine::Object* context, sys::String* format, sys::Array* args) = 0;
    virtual void LogException(sys::Exception* exception, BrumeEngine::Object* context) = 0;
};

class ScriptLoggerBase : public LogHandler
{
    BRUME_SCRIPT_CLASS(ScriptLoggerBase, LogHandler)
public:
    using LogHandler::LogFormat;
    virtual void Log(LogType logType, sys::Object* message) = 0;
    virtual void Log(LogType logType, sys::Object* message, BrumeEngine::Object* context) = 0;
    virtual void LogFormat(LogType logType, sys::String* format, sys::Array* args) = 0;
};

class ScriptLogger : public ScriptLoggerBase
{
    BRUME_SCRIPT_CLASS(ScriptLogger, ScriptLoggerBase)
public:
    ScriptLogger() = default;
    // Enabled, filter 3: messages, warnings and errors pass.
    explicit ScriptLogger(LogHandler* handler) : m_LogHandler(handler) {}

    LogHandler* get_logHandler() const { return m_LogHandler.Get(); }
    void set_logHandler(LogHandler* value) { m_LogHandler = value; }
    bool get_logEnabled() const { return m_LogEnabled; }
    void set_logEnabled(bool value) { m_LogEnabled = value; }
    LogType get_filterLogType() const { return m_FilterLogType; }
    void set_filterLogType(LogType value) { m_FilterLogType = value; }

    bool AcceptsLogType(LogType logType) const;
    // "Null" for null, else the object's text.
    static sys::String* GetString(sys::Object* message);

    void Log(LogType logType, sys::Object* message) override;
    void Log(LogType logType, sys::Object* message, BrumeEngine::Object* context) override;
    void LogFormat(LogType logType, sys::String* format, sys::Array* args) override;
    void LogFormat(LogType logType, BrumeEngine::Object* context, sys::String* format, sys::Array* args) override;
    // Whatever the filter, while enabled.
    void LogException(sys::Exception* exception, BrumeEngine::Object* context) override;

    sys::Ref<LogHandler> m_LogHandler;
    bool m_LogEnabled = true;
    LogType m_FilterLogType = LogType::Log;
};

class DebugLogHandler : public LogHandler
{
    BRUME_SCRIPT_CLASS(DebugLogHandler, LogHandler)
public:
    static void Internal_Log(LogType level, sys::String* msg, BrumeEngine::Object* obj);
    static void Internal_LogException(sys::Exception* exception, BrumeEngine::Object* obj);
    // A format the formatter refuses raises FormatException; nothing is logged.
    void LogFormat(LogType logType, BrumeEngine::Object* context, sys::String* format, sys::Array* args) override;
    void LogException(sys::Exception* exception, BrumeEngine::Object* context) override;
};

class Debug : public sys::Object
{
    BRUME_SCRIPT_CLASS(Debug, sys::Object)
public:
    // The default logger: a DebugLogHandler in a ScriptLogger, made on first
    // use and kept for the life of the process.
    static ScriptLoggerBase* get_logger();

    static void Write(sys::Object* message);
    static void Write(sys::Object* message, BrumeEngine::Object* context);
    static void WriteFormat(sys::String* format, sys::Array* args);
    static void WriteError(sys::Object* message);
    static void WriteError(sys::Object* message, BrumeEngine::Object* context);
    static void WriteErrorFormat(sys::String* format, sys::Array* args);
    static void WriteErrorFormat(BrumeEngine::Object* context, sys::String* format, sys::Array* args);
    static void WriteWarning(sys::Object* message);
    static void WriteWarning(sys::Object* message, BrumeEngine::Object* context);
    static void WriteWarningFormat(sys::String* format, sys::Array* args);
    static void WriteWarningFormat(BrumeEngine::Object* context, sys::String* format, sys::Array* args);
    static void WriteException(sys::Exception* exception);
    static void WriteException(sys::Exception* exception, BrumeEngine::Object* context);
    static bool get_isDebugBuild();

    // Convenience for C++ scripts: a UTF-8 text.
    static void Write(const char* message) { Write(sys::String::NewUTF8(message)); }
    static void WriteWarning(const char* message) { WriteWarning(sys::String::NewUTF8(message)); }
    static void WriteError(const char* message) { WriteError(sys::String::NewUTF8(message)); }
};
} // namespace BrumeEngine
