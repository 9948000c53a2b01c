#include "scripting-api/Core/Debug.h"

#include <atomic>

#include "Runtime/Export/DebugBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/StringFormatter.h"

namespace BrumeEngine
{
namespace DebugCalls
{
BRUME_DEBUG_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace DebugCalls
namespace DebugLogHandlerCalls
{
BRUME_DEBUG_LOG_HANDLER_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace DebugLogHandlerCalls

namespace
{
constexpr const char* kNullText = "Null";
constexpr const char* kOneArgumentFormat = "{0}";

sys::Array* OneElement(sys::Object* element)
{
    sys::Array* array = sys::Array::New(sys::Object::StaticClass(), 1);
    array->SetRef(0, element);
    return array;
}
} // namespace

// --- ScriptLogger ------------------------------------------------------------------------------

bool ScriptLogger::AcceptsLogType(LogType logType) const
{
    if (!m_LogEnabled)
        return false;
    if (logType == LogType::Exception)
        return true;
    if (m_FilterLogType == LogType::Exception)
        return false;
    return static_cast<int32_t>(logType) <= static_cast<int32_t>(m_FilterLogType);
}

sys::String* ScriptLogger::GetString(sys::Object* message)
{
    if (message == nullptr)
        return sys::String::NewUTF8(kNullText);
    return FormatValue(message, nullptr);
}

void ScriptLogger::Log(LogType logType, sys::Object* message)
{
    Log(logType, message, nullptr);
}

void ScriptLogger::Log(LogType logType, sys::Object* message, BrumeEngine::Object* context)
{
    if (!AcceptsLogType(logType))
        return;
    sys::Ref<sys::Array> args(OneElement(GetString(message)));
    m_LogHandler->LogFormat(logType, context, sys::String::NewUTF8(kOneArgumentFormat), args.Get());
}

void ScriptLogger::LogFormat(LogType logType, sys::String* format, sys::Array* args)
{
    LogFormat(logType, nullptr, format, args);
}

void ScriptLogger::LogFormat(LogType logType, BrumeEngine::Object* context, sys::String* format, sys::Array* args)
{
    if (AcceptsLogType(logType))
        m_LogHandler->LogFormat(logType, context, format, args);
}

void ScriptLogger::LogException(sys::Exception* exception, BrumeEngine::Object* context)
{
    if (m_LogEnabled)
        m_LogHandler->LogException(exception, context);
}

// --- DebugLogHandler ---------------------------------------------------------------------------

void DebugLogHandler::Internal_Log(LogType level, sys::String* msg, BrumeEngine::Object* obj)
{
    DebugLogHandlerCalls::Internal_Log(static_cast<int32_t>(level), msg, obj);
}

void DebugLogHandler::Internal_LogException(sys::Exception* exception, BrumeEngine::Object* obj)
{
    DebugLogHandlerCalls::Internal_LogException(exception, obj);
}

void DebugLogHandler::LogFormat(LogType logType, BrumeEngine::Object* context, sys::String* format, sys::Array* args)
{
    sys::Ref<sys::String> text(StringFormatter::Format(format, args));
    Internal_Log(logType, text.Get(), context);
}

void DebugLogHandler::LogException(sys::Exception* exception, BrumeEngine::Object* context)
{
    Internal_LogException(exception, context);
}

// --- Debug -------------------------------------------------------------------------------------

ScriptLoggerBase* Debug::get_logger()
{
    // Kept for the life of the process (counted once, never released).
    static ScriptLogger* const s_DefaultLogger = [] {
        sys::Ref<ScriptLogger> logger = sys::New<ScriptLogger>(sys::New<DebugLogHandler>().Get());
        logger->AddRef();
        return logger.Get();
    }();
    return s_DefaultLogger;
}

namespace
{
ScriptLoggerBase& Logger()
{
    ScriptLoggerBase* logger = Debug::get_logger();
    if (logger == nullptr)
        sys::ThrowNullReference();
    return *logger;
}

} // namespace

void Debug::Write(sys::Object* message)
{
    Logger().Log(LogType::Log, message);
}
void Debug::Write(sys::Object* message, BrumeEngine::Object* context)
{
    Logger().Log(LogType::Log, message, context);
}
void Debug::WriteFormat(sys::String* format, sys::Array* args)
{
    Logger().LogFormat(LogType::Log, format, args);
}
void Debug::WriteError(sys::Object* message)
{
    Logger().Log(LogType::Error, message);
}
void Debug::WriteError(sys::Object* message, BrumeEngine::Object* context)
{
    Logger().Log(LogType::Error, message, context);
}
void Debug::WriteErrorFormat(sys::String* format, sys::Array* args)
{
    Logger().LogFormat(LogType::Error, format, args);
}
void Debug::WriteErrorFormat(BrumeEngine::Object* context, sys::String* format, sys::Array* args)
{
    Logger().LogFormat(LogType::Error, context, format, args);
}
void Debug::WriteWarning(sys::Object* message)
{
    Logger().Log(LogType::Warning, message);
}
void Debug::WriteWarning(sys::Object* message, BrumeEngine::Object* context)
{
    Logger().Log(LogType::Warning, message, context);
}
void Debug::WriteWarningFormat(sys::String* format, sys::Array* args)
{
    Logger().LogFormat(LogType::Warning, format, args);
}
void Debug::WriteWarningFormat(BrumeEngine::Object* context, sys::String* format, sys::Array* args)
{
    Logger().LogFormat(LogType::Warning, context, format, args);
}
void Debug::WriteException(sys::Exception* exception)
{
    Logger().LogException(exception, nullptr);
}
void Debug::WriteException(sys::Exception* exception, BrumeEngine::Object* context)
{
    Logger().LogException(exception, context);
}
bool Debug::get_isDebugBuild()
{
    return DebugCalls::get_isDebugBuild();
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_CLASS_IMPL(LogHandler, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<LogHandler>&) {})
BRUME_SCRIPT_CLASS_IMPL(ScriptLoggerBase, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<ScriptLoggerBase>&) {})
BRUME_SCRIPT_CLASS_IMPL(ScriptLogger, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<ScriptLogger>& c) {
    c.Field("m_LogHandler", &ScriptLogger::m_LogHandler, sys::kFieldPrivate)
        .Field("m_LogEnabled", &ScriptLogger::m_LogEnabled, sys::kFieldPrivate);
})
BRUME_SCRIPT_CLASS_IMPL(DebugLogHandler, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<DebugLogHandler>&) {})
BRUME_SCRIPT_CLASS_IMPL(Debug, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Debug>&) {})
