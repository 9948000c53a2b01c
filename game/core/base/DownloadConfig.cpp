#include "game/core/base/DownloadConfig.h"

#include <string>

#include "Runtime/Scripting/Scripting.h"
#include "game/core/base/AppEnvironment.h"
#include "game/core/generic/JsonFile.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/Resources.h"
#include "scripting-api/Core/TextAsset.h"

namespace game
{
// The file's form, read by the JSON reader.
class DownloadConfigFile : public sys::Object
{
    BRUME_SCRIPT_CLASS(DownloadConfigFile, sys::Object)
public:
    sys::Ref<sys::String> baseUrl;
    sys::Ref<sys::String> secondAddress;
    int32_t mode = 0;
    bool verbose = false;
    bool showDetails = false;
};

namespace
{
DownloadConfig g_Config;
bool g_Loaded = false;

const char kDocuments[] = "/Documents";
const char kLibrary[] = "/Library";

std::string ExceptionText(const sys::ScriptException& raised)
{
    auto* exception = static_cast<sys::Exception*>(raised.Get());
    std::string text = raised.Get()->GetClass()->name;
    const core::string message = ScriptingStringToCore(exception->m_Message.Get());
    if (!message.empty())
        text += std::string(": ") + message.c_str();
    return text;
}

DownloadConfig Load()
{
    try
    {
        auto* asset = BrumeEngine::Resources::Load<BrumeEngine::TextAsset>(sys::String::NewUTF8(DownloadConfig::kPath));
        if (asset == nullptr)
            sys::RaiseNew("System", "NullReferenceException", "no such text asset");
        const core::string text = ScriptingStringToCore(asset->get_text());
        return DownloadConfig::Parse(text.c_str());
    }
    catch (const sys::ScriptException& raised)
    {
        const std::string message =
            std::string("The download configuration ") + DownloadConfig::kPath + " could not be read: " + ExceptionText(raised);
        sys::RaiseNew("System", "InvalidOperationException", message.c_str());
    }
}
} // namespace

DownloadConfig& DownloadConfig::Get()
{
    if (!g_Loaded) [[unlikely]]
    {
        g_Config = Load();
        g_Loaded = true;
    }
    return g_Config;
}

void DownloadConfig::Use(const DownloadConfig& config)
{
    g_Config = config;
    g_Loaded = true;
}

DownloadConfig DownloadConfig::Parse(const char* json)
{
    sys::Ref<DownloadConfigFile> file = JsonFile::FromJson<DownloadConfigFile>(json);
    DownloadConfig config;
    config.baseUrl = ScriptingStringToCore(file->baseUrl.Get());
    config.secondAddress = ScriptingStringToCore(file->secondAddress.Get());
    config.mode = file->mode;
    config.verbose = file->verbose;
    config.showDetails = file->showDetails;
    return config;
}

core::string DownloadConfig::DataPath()
{
    core::string path = ScriptingStringToCore(BrumeEngine::Application::get_persistentDataPath());
    const size_t at = path.find(kDocuments);
    if (at != core::string::npos)
        path.replace(at, sizeof(kDocuments) - 1, kLibrary, sizeof(kLibrary) - 1);
    return path;
}

void DownloadConfig::ApplyServerDefaults()
{
    AppEnvironment::SetRunMode(2);
    AppEnvironment::SetDataPath(DataPath().c_str());
    AppEnvironment::SetFlagC(false);
    AppEnvironment::SetInningCount(12);
    if (Get().mode != kModeBundles)
        AppEnvironment::LoadServerConfig();
}
} // namespace game

BRUME_SCRIPT_CLASS_IMPL(game::DownloadConfigFile, "Game.dll", "", [](sys::ClassBuilder<game::DownloadConfigFile>& c) {
    c.Flags(sys::kClassSerializable)
        .Field("baseUrl", &game::DownloadConfigFile::baseUrl)
        .Field("secondAddress", &game::DownloadConfigFile::secondAddress)
        .Field("mode", &game::DownloadConfigFile::mode)
        .Field("verbose", &game::DownloadConfigFile::verbose)
        .Field("showDetails", &game::DownloadConfigFile::showDetails);
})
