// The download configuration and the server configuration read from text
// assets in the built-in resources, and the application environment they
// fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/TextAsset.h"
#include "game/core/base/AppEnvironment.h"
#include "game/core/base/DownloadConfig.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/ServerConfig.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

namespace
{
using game::AppEnvironment;
using game::DownloadConfig;
using game::ServerConfig;

const char kServers[] = R"({"server":"staging","servers":[
    {"name":"live","host":"live.example","port":"7000"},
    {"name":"staging","host":"first.example","port":"7100"},
    {"name":"staging","host":"second.example","port":"7200"},
    {"name":"broken","host":"b.example","port":"70x"},
    {"host":"nameless.example","port":"1"}]})";

class ConfigTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        if (!GameManagerTable::Has(kResourceManagerSlot))
            GameManagerTable::Set(kResourceManagerSlot, NewTestObject<ResourceManager>());
        GetResourceManager()->m_Container.clear();
        game::GameLogBuffer::get_Instance()->Clear();
        AppEnvironment::Init();
    }
    void TearDown() override
    {
        GetResourceManager()->m_Container.clear();
        for (TextAsset* asset : m_Assets)
            Object::DestroyAndFree(asset);
        DownloadConfig::Use(DownloadConfig());
    }
    TextAsset* AddText(const char* path, const char* text)
    {
        TextAsset* asset = NewTestObject<TextAsset>();
        asset->SetScriptText(core::string(text));
        // The build stores resource paths in lower case.
        std::string lower(path);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        GetResourceManager()->m_Container.push_back(
            ResourcePathEntry{core::string(lower.c_str()), PPtr<Object>(asset->GetInstanceID())});
        GetResourceManager()->SortAfterRead();
        m_Assets.push_back(asset);
        return asset;
    }
    static std::vector<std::string> Lines(int32_t level)
    {
        std::vector<std::string> lines;
        auto* records = game::GameLogBuffer::get_Instance()->get_Records();
        for (int32_t i = 0; i < records->Count(); ++i)
            if ((*records)[i].level == level)
                lines.push_back((*records)[i].text.c_str());
        return lines;
    }
    static sys::Ref<ServerConfig> Servers() { return ServerConfig::Parse(kServers); }

    std::vector<TextAsset*> m_Assets;
};
} // namespace

// Runs first in its process: the configuration has not been read yet.
TEST_F(ConfigTest, DownloadConfigIsReadOnceFromItsTextAsset)
{
    const scriptapitests::Raised missing = scriptapitests::RaisedBy([] { DownloadConfig::Get(); });
    EXPECT_EQ("InvalidOperationException", missing.className);
    EXPECT_NE(std::string::npos, missing.message.find(DownloadConfig::kPath)) << missing.message;

    TextAsset* asset = AddText(DownloadConfig::kPath, R"({"baseUrl":"https://cdn.example/game/","mode":1,"verbose":true})");
    EXPECT_EQ(1, DownloadConfig::Get().mode);
    EXPECT_TRUE(DownloadConfig::Get().verbose);
    EXPECT_FALSE(DownloadConfig::Get().showDetails);
    EXPECT_EQ("https://cdn.example/game/", std::string(DownloadConfig::Get().baseUrl.c_str()));
    // Kept: a changed asset is not read again.
    asset->SetScriptText(core::string(R"({"mode":0})"));
    EXPECT_EQ(1, DownloadConfig::Get().mode);

    EXPECT_NE("", scriptapitests::RaisedBy([] { DownloadConfig::Parse("{\"mode\":"); }).className);
}

TEST_F(ConfigTest, ServerDefaultsLoadTheBuiltInServersOnlyWithoutBundles)
{
    AddText(AppEnvironment::kServerConfigPath, kServers);
    for (int32_t mode : {DownloadConfig::kModeResources, DownloadConfig::kModeBundles})
    {
        AppEnvironment::Init();
        DownloadConfig config;
        config.mode = mode;
        DownloadConfig::Use(config);
        DownloadConfig::ApplyServerDefaults();
        EXPECT_EQ(2, AppEnvironment::get_RunMode());
        EXPECT_EQ(12, AppEnvironment::get_InningCount());
        EXPECT_EQ(DownloadConfig::DataPath(), AppEnvironment::get_DataPath());
        EXPECT_EQ(mode == DownloadConfig::kModeResources, AppEnvironment::get_ServerConfig() != nullptr) << mode;
    }
    // Each setter logged its old and new value.
    const std::vector<std::string> info = Lines(game::kGameLogInfo);
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), "[AppEnvironment] run mode: None -> Release"));
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), "[AppEnvironment] innings: 12 -> 12"));
}

TEST_F(ConfigTest, ServerConfigLoadsAndParseFailuresKeepTheOldOne)
{
    // No asset: an error line, null, nothing kept.
    EXPECT_EQ(nullptr, AppEnvironment::LoadServerConfig());
    EXPECT_EQ(1u, Lines(game::kGameLogError).size());
    EXPECT_EQ(nullptr, AppEnvironment::get_ServerConfig());

    ServerConfig* parsed = AppEnvironment::ParseServerConfig(kServers);
    ASSERT_NE(nullptr, parsed);
    EXPECT_EQ(parsed, AppEnvironment::get_ServerConfig());
    EXPECT_NE("", scriptapitests::RaisedBy([] { AppEnvironment::ParseServerConfig("{\"server\":"); }).className);
    EXPECT_EQ(parsed, AppEnvironment::get_ServerConfig());

    AppEnvironment::SetDataPath("/var/app");
    EXPECT_EQ("/var/app/data", std::string(AppEnvironment::get_DataSubPath().c_str()));
}

TEST_F(ConfigTest, LogTextHelpersWriteOneInfoLineEach)
{
    game::GameLogBuffer::get_Instance()->Clear();
    game::LogText::Pair("server", "live");
    game::LogText::Triple("bundle", nullptr);
    const std::vector<std::string> info = Lines(game::kGameLogInfo);
    ASSERT_EQ(2u, info.size());
    EXPECT_NE(std::string::npos, info[0].find("server: live"));
    // The second form names its first text again at the end.
    EXPECT_EQ(0u, info[1].find("bundle"));
    EXPECT_EQ(info[1].size() - 7, info[1].rfind("bundle)"));
}

TEST_F(ConfigTest, ServerSelection)
{
    sys::Ref<ServerConfig> config = Servers();
    // Two entries named "staging": the first is selected, and cached.
    EXPECT_EQ("first.example", scriptapitests::Text(config->GetHost()));
    EXPECT_EQ(7100, config->GetPort());
    config->Server = sys::String::NewUTF8("live");
    EXPECT_EQ(7100, config->GetPort());
    // Entries without a name are skipped.
    EXPECT_EQ(nullptr, config->Find(nullptr));

    struct Case
    {
        const char* server;
        const char* host; // null: no selection
        int32_t port;
    };
    for (const Case& c : {Case{"live", "live.example", 7000}, Case{"nowhere", nullptr, 0}})
    {
        sys::Ref<ServerConfig> fresh = Servers();
        fresh->Server = sys::String::NewUTF8(c.server);
        EXPECT_EQ(c.host == nullptr, fresh->GetHost() == nullptr) << c.server;
        if (c.host != nullptr)
            EXPECT_EQ(c.host, scriptapitests::Text(fresh->GetHost()));
        EXPECT_EQ(c.port, fresh->GetPort());
    }
    // A port that is not a number fails to parse.
    sys::Ref<ServerConfig> broken = Servers();
    broken->Server = sys::String::NewUTF8("broken");
    EXPECT_EQ("FormatException", scriptapitests::RaisedBy([&] { broken->GetPort(); }).className);

    game::ServerEntry* live = config->Find(sys::String::NewUTF8("live"));
    ASSERT_NE(nullptr, live);
    EXPECT_TRUE(live->IsValid());
    live->Port = sys::String::NewUTF8("");
    EXPECT_FALSE(live->IsValid());
}
