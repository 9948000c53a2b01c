#include "game/core/base/ErrorFileLog.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/StringFormatter.h"

namespace game
{
namespace
{
core::string& Folder()
{
    static core::string folder;
    return folder;
}
} // namespace

void ErrorFileLog::SetFolder(const core::string& folder)
{
    Folder() = folder;
}

core::string ErrorFileLog::GetPath()
{
    core::string folder = Folder();
    if (folder.empty())
    {
        const std::string persistent = BrumeEngine::ToUTF8(BrumeEngine::Application::get_persistentDataPath());
        folder = core::string(persistent.c_str(), persistent.size());
    }
    if (!folder.empty() && folder[folder.size() - 1] != '/')
        folder += "/";
    folder += kFileName;
    return folder;
}

bool ErrorFileLog::Append(const char* text)
{
    try
    {
        const core::string path = GetPath();
        std::FILE* file = std::fopen(path.c_str(), "a");
        if (file == nullptr)
            return false;
        const time_t now = std::time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof(stamp), "%Y/%m/%d %H:%M:%S", &local);
        const bool written = std::fprintf(file, "%s : %s\n", stamp, text != nullptr ? text : "") > 0;
        return std::fclose(file) == 0 && written;
    }
    catch (...)
    {
        return false;
    }
}
} // namespace game
