#include "game/core/base/GameLog.h"

#include "game/core/base/ExpireTimer.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Debug.h"
#include "scripting-api/Core/StringFormatter.h"

namespace game
{
namespace
{
core::string Utf8(const sys::String* text)
{
    const std::string converted = BrumeEngine::ToUTF8(text);
    return core::string(converted.c_str(), converted.size());
}

core::string Formatted(const char* format, GameLog::Args args)
{
    const std::string text =
        BrumeEngine::StringFormatter::FormatUTF8(format, args.begin(), static_cast<int32_t>(args.size()));
    return core::string(text.c_str(), text.size());
}
} // namespace

void GameLogBuffer::Add(const char* text, int32_t level)
{
    if (m_Records->Count() > m_Capacity)
        m_Records->RemoveAt(0);
    m_Records->Add(GLog{GameClockNow(), level, core::string(text != nullptr ? text : "")});
}

void GameLogBuffer::AddException(sys::Object* exception)
{
    Add(ExceptionText(exception).c_str(), kGameLogException);
}

core::string ExceptionText(sys::Object* exception)
{
    if (exception == nullptr)
        return core::string();
    const sys::ScriptClass* klass = exception->GetClass();
    core::string text;
    if (klass->nameSpace != nullptr && klass->nameSpace[0] != '\0')
    {
        text += klass->nameSpace;
        text += ".";
    }
    text += klass->name;
    if (exception->IsInstanceOf(sys::Exception::StaticClass()))
    {
        const sys::Exception* raised = static_cast<const sys::Exception*>(exception);
        if (raised->get_Message() != nullptr)
        {
            text += ": ";
            text += Utf8(raised->get_Message());
        }
        if (raised->get_StackTrace() != nullptr && raised->get_StackTrace()->Length() > 0)
        {
            text += "\n";
            text += Utf8(raised->get_StackTrace());
        }
    }
    return text;
}

void GameLog::InfoFormat(const char* format, Args args)
{
    GameLogBuffer::get_Instance()->AddInfo(Formatted(format, args).c_str());
}

void GameLog::WarningFormat(const char* format, Args args)
{
    GameLogBuffer::get_Instance()->AddWarning(Formatted(format, args).c_str());
}

void GameLog::ErrorFormat(const char* format, Args args)
{
    GameLogBuffer::get_Instance()->AddError(Formatted(format, args).c_str());
}

bool GameLog::IsDebugBuild()
{
    return BrumeEngine::Debug::get_isDebugBuild();
}
} // namespace game
