// The bundle update against a real loopback HTTPS server: the list download
// with its failures, sorting into the download sets, the flow's start rules
// and the download steps' bookkeeping.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Modules/BrumeWebRequest/Public/BrumeWebRequest.h"
#include "Modules/BrumeWebRequest/Public/WebRequestBindings.h"
#include "Modules/BrumeWebRequest/tests/TestHttpServer.h"
#include "Modules/BrumeWebRequestAssetBundle/Public/DownloadHandlerAssetBundle.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BackgroundWorker.h"
#include "game/core/base/AppEnvironment.h"
#include "game/core/base/BundleCache.h"
#include "game/core/base/BundleDownloadSets.h"
#include "game/core/base/BundleDownloader.h"
#include "game/core/base/BundleList.h"
#include "game/core/base/DownloadConfig.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/ResourceCache.h"
#include "platform/foundation/NSURLConnection.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
using game::BundleDownloadSets;
using game::BundleDownloader;
using game::ResourceCache;

const char kServerInfo[] = R"({"server":"main","servers":[{"name":"main","host":"127.0.0.1","port":"7000"}]})";

std::string BundleListJson(const std::string& base)
{
    return R"({"name":"list","bundles":[)"
           R"({"url":")" + base + R"(/b/ui","name":"ui","size":100,"hash":"00112233445566778899aabbccddeeff","category":1},)"
           R"({"url":")" + base + R"(/b/field","name":"field","size":2000,"hash":"00112233445566778899aabbccddee01","category":2},)"
           R"({"url":")" + base + R"(/b/voice","name":"voice","size":-5,"hash":"00112233445566778899aabbccddee02","category":3},)"
           R"({"url":")" + base + R"(/b/odd","name":"odd","size":7,"hash":"00112233445566778899aabbccddee03","category":0}]})";
}

class BundleDownloadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        GetBrumeWebRequestManager().Initialize();
        RegisterWebRequestBindings();
        RegisterWebRequestAssetBundleBindings();
        NSURLConnectionAddTrustedCertificates(TestTlsIdentity::Get().CaPem().c_str());
        game::GameLogBuffer::get_Instance()->Clear();
        BundleDownloadSets::ClearAll();
        game::DownloadConfig config;
        config.mode = game::DownloadConfig::kModeBundles;
        config.baseUrl = ("https://127.0.0.1:" + std::to_string(server.Port()) + "/").c_str();
        game::DownloadConfig::Use(config);
        Cache()->set_BundleList(nullptr);
    }
    void TearDown() override
    {
        NSURLConnectionClearTrustedCertificates();
        BundleDownloadSets::ClearAll();
        game::DownloadConfig::Use(game::DownloadConfig());
    }
    static ResourceCache* Cache() { return ResourceCache::get_Instance(); }
    // Frames until `done` holds (at most 10 s).
    template <class Done>
    static bool RunUntil(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end)
        {
            GetBackgroundWorker()->RunMainThreadCallbacks();
            GetTimeManager().Update();
            GetDelayedCallManager().Update(DelayedCallManager::kRunDynamicFrameRate);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static size_t Errors()
    {
        size_t count = 0;
        auto* records = game::GameLogBuffer::get_Instance()->get_Records();
        for (int32_t i = 0; i < records->Count(); ++i)
            count += (*records)[i].level == game::kGameLogError;
        return count;
    }
    size_t RequestsFor(const std::string& path)
    {
        size_t count = 0;
        for (const TestHttpRequest& request : server.Requests())
            count += request.target == path;
        return count;
    }

    // What the server answers, by path.
    int infoStatus = 200;
    std::string infoBody = kServerInfo;
    int listStatus = 200;
    std::string listBody;
    TestHttpServer server{[this](const TestHttpRequest& request, TestHttpConnection& connection) {
                              if (request.target == "/ios/server_info.json")
                                  connection.Respond(infoStatus, infoBody);
                              else if (request.target == "/ios/bundle_list.json")
                                  connection.Respond(listStatus, listBody);
                              else
                                  connection.Respond(404, "");
                          },
                          true};
};
} // namespace

TEST_F(BundleDownloadTest, ACheckDownloadsBothListsAndSortsTheBundles)
{
    listBody = BundleListJson("https://127.0.0.1:" + std::to_string(server.Port()));
    int completions = 0;
    Cache()->StartUpdate(1, [&] { ++completions; }, 0);
    ASSERT_TRUE(RunUntil([&] { return completions > 0; }));
    EXPECT_EQ(1, completions);
    EXPECT_EQ(0u, Errors());
    ASSERT_NE(nullptr, game::AppEnvironment::get_ServerConfig());
    EXPECT_EQ(7000, game::AppEnvironment::get_ServerConfig()->GetPort());
    EXPECT_EQ(4, Cache()->get_BundleList()->Count());
    // Nothing is cached yet: each goes to its category; category 0 to none.
    EXPECT_TRUE(BundleDownloadSets::GetCached().empty());
    for (int32_t category : {1, 2, 3})
        EXPECT_EQ(1u, BundleDownloadSets::GetPending(category)->size()) << category;
    EXPECT_TRUE(Cache()->HasPendingDownloads());
    // Sizes: a negative size counts 0; a kind listed twice counts once.
    EXPECT_EQ(2100, BundleDownloadSets::SumPendingSize({1, 2, 2}));
    EXPECT_EQ(0, BundleDownloadSets::SumPendingSize({3}));
    EXPECT_EQ(0, BundleDownloadSets::CountPending({0, 4}));
    EXPECT_EQ(3, BundleDownloadSets::CountPending({1, 2, 3, 35}));
}

TEST_F(BundleDownloadTest, AFailedListEndsTheCheckWithOneErrorAndNoFurtherRequest)
{
    struct Case
    {
        int infoStatus;
        const char* infoBody;
        int listStatus;
        const char* listBody;
        size_t listRequests;
    };
    for (const Case& c : {Case{404, "", 200, "{}", 0}, Case{200, "{\"server\":", 200, "{}", 0},
                          Case{200, kServerInfo, 500, "", 1}, Case{200, kServerInfo, 200, "[broken", 1}})
    {
        infoStatus = c.infoStatus;
        infoBody = c.infoBody;
        listStatus = c.listStatus;
        listBody = c.listBody;
        game::GameLogBuffer::get_Instance()->Clear();
        const size_t before = RequestsFor("/ios/bundle_list.json");
        int completions = 0;
        Cache()->StartUpdate(1, [&] { ++completions; }, 0);
        ASSERT_TRUE(RunUntil([&] { return completions > 0; })) << c.infoStatus << " " << c.listStatus;
        EXPECT_EQ(1u, Errors()) << c.infoStatus << " " << c.listStatus;
        EXPECT_EQ(c.listRequests, RequestsFor("/ios/bundle_list.json") - before);
        EXPECT_EQ(game::BundleFlowState::Sort, Cache()->get_Downloader()->get_Flow().get_State());
    }
}

TEST_F(BundleDownloadTest, StartRules)
{
    BundleDownloader* downloader = Cache()->get_Downloader();
    int completions = 0;
    downloader->onComplete = [&] { ++completions; };
    // Type 3 with categories 1 and 2 empty completes at once, even with
    // category 3 pending.
    sys::Ref<game::BundleInfo> voice = sys::New<game::BundleInfo>();
    voice->category = 3;
    BundleDownloadSets::GetPending(3)->emplace_back(voice.Get());
    downloader->Start(3, 2);
    EXPECT_EQ(1, completions);
    EXPECT_EQ(0, downloader->tag);

    // The same non-zero tag twice while it is current starts once: with
    // nothing of category 2 pending the step ends at once, so hold the tag.
    downloader->tag = 2;
    downloader->Start(3, 2);
    EXPECT_EQ(1, completions);
    downloader->Start(3, 1);
    EXPECT_EQ(2, completions);

    // A download completes with the busy flag kept only for tag 1.
    downloader->busy = 1;
    downloader->tag = 1;
    downloader->OnFlowComplete();
    EXPECT_EQ(1, downloader->busy);
    downloader->tag = 2;
    downloader->OnFlowComplete();
    EXPECT_EQ(0, downloader->busy);

    // Mode 0: the update's callback runs at once and nothing starts.
    game::DownloadConfig::Use(game::DownloadConfig());
    int called = 0;
    Cache()->StartUpdate(1, [&] { ++called; }, 0);
    EXPECT_EQ(1, called);
}

TEST_F(BundleDownloadTest, ContentUrls)
{
    game::DownloadConfig config;
    config.baseUrl = "http://cdn.example/";
    game::DownloadConfig::Use(config);
    EXPECT_EQ("https://cdn.example/ios/list.json", std::string(BundleDownloader::BuildUrl(false, "list.json", "").c_str()));
    EXPECT_EQ("https://cdn.example/ios/ui/a.bundle", std::string(BundleDownloader::BuildUrl(true, "a.bundle", "ui").c_str()));
    EXPECT_EQ("https://shared.content/ios/a.bundle",
              std::string(BundleDownloader::BuildUrl(true, "a.bundle", BundleDownloader::kSharedMarker).c_str()));
}
