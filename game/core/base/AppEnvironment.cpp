#include "game/core/base/AppEnvironment.h"

#include <string>

#include "Runtime/Scripting/Scripting.h"
#include "game/core/base/FrameStatsOverlay.h"
#include "game/core/base/GameLog.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/Resources.h"
#include "scripting-api/Core/TextAsset.h"

namespace game
{
namespace
{
struct State
{
    bool initialised = false;
    int32_t runMode = 0;
    core::string dataPath;
    core::string dataSubPath;
    bool flagA = false;
    bool flagB = false;
    bool flagC = false;
    int32_t inningCount = 12;
    sys::Ref<ServerConfig> serverConfig;
};

State& S()
{
    static State state;
    if (!state.initialised)
    {
        state.initialised = true;
        AppEnvironment::Init();
    }
    return state;
}

sys::String* Text(const char* text)
{
    return sys::String::NewUTF8(text);
}

std::string Text(sys::String* text)
{
    return ScriptingStringToCore(text).c_str();
}

sys::String* Number(int64_t value)
{
    return Text(std::to_string(value).c_str());
}

sys::String* Flag(bool value)
{
    return Text(value ? "True" : "False");
}

void LogChange(const char* setting, sys::String* before, sys::String* after)
{
    const std::string format = std::string("[AppEnvironment] ") + setting + ": {0} -> {1}";
    GameLog::InfoFormat(format.c_str(), {before, after});
}

const char* RunModeName(int32_t mode)
{
    switch (mode)
    {
    case 0: return "None";
    case 1: return "Develop";
    case 2: return "Release";
    case 3: return "Review";
    case 4: return "Local";
    }
    return nullptr;
}

sys::String* RunModeText(int32_t mode)
{
    const char* name = RunModeName(mode);
    return name != nullptr ? Text(name) : Number(mode);
}

void JoinPath(core::string& out, const core::string& folder, const char* name)
{
    out = folder;
    if (!out.empty() && out.back() != '/')
        out += '/';
    out += name;
}
} // namespace

void AppEnvironment::Init()
{
    State& state = S();
    state.runMode = 0;
    sys::String* persistent = BrumeEngine::Application::get_persistentDataPath();
    state.dataPath = ScriptingStringToCore(persistent);
    JoinPath(state.dataSubPath, state.dataPath, kDataSubFolder);
    state.flagA = false;
    state.flagB = false;
    state.flagC = false;
    state.inningCount = 12;
    state.serverConfig = nullptr;
}

void AppEnvironment::SetRunMode(int32_t mode)
{
    LogChange("run mode", RunModeText(S().runMode), RunModeText(mode));
    S().runMode = mode;
}

void AppEnvironment::SetDataPath(const char* path)
{
    State& state = S();
    LogChange("data path", Text(state.dataPath.c_str()), Text(path != nullptr ? path : ""));
    state.dataPath = path != nullptr ? path : "";
    JoinPath(state.dataSubPath, state.dataPath, kDataSubFolder);
}

void AppEnvironment::SetFlagA(bool value)
{
    LogChange("flag A", Flag(S().flagA), Flag(value));
    S().flagA = value;
}

void AppEnvironment::SetFlagC(bool value)
{
    LogChange("flag C", Flag(S().flagC), Flag(value));
    S().flagC = value;
}

void AppEnvironment::SetInningCount(int32_t count)
{
    LogChange("innings", Number(S().inningCount), Number(count));
    S().inningCount = count;
}

ServerConfig* AppEnvironment::LoadServerConfig()
{
    BrumeEngine::TextAsset* asset = BrumeEngine::Resources::Load<BrumeEngine::TextAsset>(Text(kServerConfigPath));
    if (asset == nullptr)
    {
        GameLog::Error("[AppEnvironment] The server configuration was not found.");
        return nullptr;
    }
    const core::string text = ScriptingStringToCore(asset->get_text());
    return ParseServerConfig(text.c_str());
}

ServerConfig* AppEnvironment::ParseServerConfig(const char* json)
{
    sys::Ref<ServerConfig> config = ServerConfig::Parse(json);
    S().serverConfig = config;
    // The debug overlay shows the selected server and its host.
    sys::String* host = config->GetHost();
    const std::string name = config->Server.Get() != nullptr ? Text(config->Server.Get()) : "";
    FrameStatsOverlay::SetConnectionConfig(name.c_str(), host != nullptr ? Text(host).c_str() : "");
    GameLog::InfoFormat("[AppEnvironment] flag B {0}, server {1}",
                        {Flag(S().flagB), config->Server.Get() != nullptr ? config->Server.Get() : Text("")});
    return config.Get();
}

int32_t AppEnvironment::get_RunMode()
{
    return S().runMode;
}
const core::string& AppEnvironment::get_DataPath()
{
    return S().dataPath;
}
const core::string& AppEnvironment::get_DataSubPath()
{
    return S().dataSubPath;
}
bool AppEnvironment::get_FlagA()
{
    return S().flagA;
}
bool AppEnvironment::get_FlagB()
{
    return S().flagB;
}
bool AppEnvironment::get_FlagC()
{
    return S().flagC;
}
int32_t AppEnvironment::get_InningCount()
{
    return S().inningCount;
}
ServerConfig* AppEnvironment::get_ServerConfig()
{
    return S().serverConfig.Get();
}
void LogText::Pair(const char* a, const char* b)
{
    const std::string line = std::string(a != nullptr ? a : "") + ": " + (b != nullptr ? b : "");
    GameLog::Info(line.c_str());
}

void LogText::Triple(const char* a, const char* b)
{
    const std::string first = a != nullptr ? a : "";
    const std::string line = first + ": " + (b != nullptr ? b : "") + " (" + first + ")";
    GameLog::Info(line.c_str());
}
} // namespace game
