// The bundle update against a real loopback HTTPS server: the list download
// with its failures, sorting into the download sets, the flow's start rules
// and the download steps' bookkeeping.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/tests/AssetBundleFixtures.h"
#include "Modules/BrumeWebRequest/Public/BrumeWebRequest.h"
#include "Modules/BrumeWebRequest/Public/WebRequestBindings.h"
#include "Modules/BrumeWebRequest/tests/TestHttpServer.h"
#include "Modules/BrumeWebRequestAssetBundle/Public/DownloadHandlerAssetBundle.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BackgroundWorker.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "game/core/base/AppEnvironment.h"
#include "game/core/base/BundleCache.h"
#include "game/core/base/BundleDownloadSets.h"
#include "game/core/base/BundleDownloader.h"
#include "game/core/base/BundleList.h"
#include "game/core/base/DownloadConfig.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/ResourceCache.h"
#include "platform/foundation/NSURLConnection.h"
#include "scripting-api/Core/Caching.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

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
    // Frames until `done` holds (at most 30 s: the suite runs loaded, under the sanitizers).
    template <class Done>
    static bool RunUntil(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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

    // What the server answers, by path; anything else goes to bundleServer.
    std::function<void(const TestHttpRequest&, TestHttpConnection&)> bundleServer;
    int infoStatus = 200;
    std::string infoBody = kServerInfo;
    int listStatus = 200;
    std::string listBody;
    TestHttpServer server{[this](const TestHttpRequest& request, TestHttpConnection& connection) {
                              if (request.target == "/ios/server_info.json")
                                  connection.Respond(infoStatus, infoBody);
                              else if (request.target == "/ios/bundle_list.json")
                                  connection.Respond(listStatus, listBody);
                              else if (bundleServer)
                                  bundleServer(request, connection);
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
    // A second check while the first is still in its list download is
    // refused: one request per list.
    Cache()->StartUpdate(1, [&] { ++completions; }, 0);
    ASSERT_TRUE(RunUntil([&] { return completions > 0; }));
    EXPECT_EQ(1, completions);
    EXPECT_EQ(0u, Errors());
    EXPECT_EQ(1u, RequestsFor("/ios/server_info.json"));
    EXPECT_EQ(1u, RequestsFor("/ios/bundle_list.json"));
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

namespace
{
std::string Text(const dynamic_array<uint8_t>& data)
{
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// Real bundles on the server, the engine caches in a scratch folder.
class CategoryDownloadTest : public BundleDownloadTest
{
protected:
    void SetUp() override
    {
        BundleDownloadTest::SetUp();
        InstallAssetBundleInterface();
        char pattern[] = "/tmp/game-bundle-download-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
        CachingManager::SetCachingRootOverride(scratch.c_str());
        GetCachingManager().ResetCaching();
        for (int i = 0; i < 4; ++i)
        {
            const std::string name = "pack" + std::to_string(i);
            BundleBuilder builder(name.c_str());
            builder.Asset(2, ("asset" + std::to_string(i)).c_str());
            builder.Entry(("assets/" + name + ".prefab").c_str(), 2, {FileRef{0, 2}});
            bundles["/b/" + name] = Text(builder.Build());
        }
        const std::string base = "https://127.0.0.1:" + std::to_string(server.Port());
        listBody = R"({"name":"list","bundles":[)";
        for (int i = 0; i < 4; ++i)
            listBody += R"({"url":")" + base + "/b/pack" + std::to_string(i) + R"(","name":"pack)" + std::to_string(i) +
                        R"(","size":1000,"hash":"000000000000000000000000000000a)" + std::to_string(i) +
                        R"(","category":1},)";
        listBody += R"({"url":")" + base + R"(/b/broken","name":"broken","size":500,"hash":"000000000000000000000000000000b0","category":1},)";
        listBody += R"({"url":")" + base + R"(/b/later","name":"later","size":24,"hash":"000000000000000000000000000000c0","category":2}]})";
    }
    void TearDown() override
    {
        for (::Cache* cache : GetCachingManager().GetCaches())
            cache->WaitForIndex();
        CachingManager::SetCachingRootOverride(nullptr);
        ASSERT_EQ(system(("rm -rf '" + scratch + "'").c_str()), 0);
        BundleDownloadTest::TearDown();
    }
    void Serve(const TestHttpRequest& request, TestHttpConnection& connection)
    {
        auto found = bundles.find(request.target);
        if (found == bundles.end())
        {
            connection.Respond(request.target == "/b/broken" ? 500 : 404, "");
            return;
        }
        const int now = ++inFlight;
        for (int seen = maxInFlight.load(); now > seen && !maxInFlight.compare_exchange_weak(seen, now);)
        {
        }
        // Long enough for the queue to fill up.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        --inFlight;
        connection.Respond(200, found->second);
    }
    // The engine cache's folder of the entry's version.
    static std::string VersionFolder(game::BundleInfo* entry)
    {
        const BrumeEngine::Hash128 hash = entry->GetHash();
        ::Hash128 native;
        std::memcpy(&native, &hash, sizeof native);
        const core::string relative = GetVersionFolderName(ScriptingStringToCore(entry->url.Get()).c_str(), "", native);
        return std::string(GetCachingManager().GetWritingCache()->GetCachePath(relative.c_str(), false).c_str());
    }
    // An entry whose cached version is a copy of `source`'s.
    sys::Ref<game::BundleInfo> CachedCopyOf(const char* source, const char* name)
    {
        sys::Ref<game::BundleInfo> entry = sys::New<game::BundleInfo>();
        entry->url = sys::String::NewUTF8(("https://127.0.0.1:" + std::to_string(server.Port()) + "/b/" + name).c_str());
        entry->name = sys::String::NewUTF8(name);
        entry->hash = sys::String::NewUTF8("000000000000000000000000000000d0");
        entry->category = 1;
        const std::string from = VersionFolder(Cache()->get_BundleList()->FindByName(source));
        const std::string to = VersionFolder(entry.Get());
        EXPECT_EQ(0, system(("mkdir -p '" + to + "' && cp -r '" + from + "/.' '" + to + "/'").c_str()));
        return entry;
    }
    bool Check()
    {
        int done = 0;
        Cache()->StartUpdate(1, [&] { ++done; }, 0);
        return RunUntil([&] { return done > 0; });
    }

    std::string scratch;
    std::map<std::string, std::string> bundles;
    std::atomic<int> inFlight{0};
    std::atomic<int> maxInFlight{0};
};
} // namespace

TEST_F(CategoryDownloadTest, ACategoryDownloadsThreeAtATimeThenLoadsWithoutRequests)
{
    bundleServer = [this](const TestHttpRequest& request, TestHttpConnection& connection) { Serve(request, connection); };
    ASSERT_TRUE(Check());
    ASSERT_EQ(5u, BundleDownloadSets::GetPending(1)->size());

    std::vector<std::pair<int64_t, int64_t>> progress;
    Cache()->set_BytesCallback([&](int64_t received, int64_t total) { progress.emplace_back(received, total); });
    BundleDownloader* downloader = Cache()->get_Downloader();
    int confirmations = 0;
    auto begin = downloader->get_Flow().onDownloadBegin;
    downloader->get_Flow().onDownloadBegin = [&](std::function<void()> proceed) {
        ++confirmations;
        begin(proceed);
    };
    int done = 0;
    Cache()->StartUpdate(3, [&] { ++done; }, 1);
    ASSERT_TRUE(RunUntil([&] { return done > 0; }));
    EXPECT_EQ(1, done);
    EXPECT_LE(maxInFlight.load(), 3);
    EXPECT_EQ(1, confirmations);
    // The announcement covers categories 1 and 2; the 500 is dropped.
    EXPECT_EQ(4524, downloader->get_Flow().get_DownloadStep().get_TotalBytes());
    EXPECT_EQ(4, downloader->downloadedCount);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Cache()->HasBundle(("pack" + std::to_string(i)).c_str())) << i;
    EXPECT_FALSE(Cache()->HasBundle("broken"));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(4524, progress.back().second);
    int64_t bundleBytes = 0;
    for (const auto& [path, bytes] : bundles)
        bundleBytes += int64_t(bytes.size());
    EXPECT_EQ(bundleBytes, progress.back().first);
    // Tag 1 keeps the busy flag: the next download asks no confirmation.
    EXPECT_TRUE(Cache()->IsDownloading());
    done = 0;
    Cache()->StartUpdate(3, [&] { ++done; }, 2);
    ASSERT_TRUE(RunUntil([&] { return done > 0; }));
    EXPECT_EQ(1, confirmations);
    EXPECT_FALSE(Cache()->HasBundle("later"));
    EXPECT_FALSE(Cache()->IsDownloading());

    // A check now finds the four versions cached; loading them asks the
    // server nothing (all are held already) and still completes, twice.
    ASSERT_TRUE(Check());
    EXPECT_EQ(4u, BundleDownloadSets::GetCached().size());
    // A cached version sits only in the cached list: category 1 keeps the
    // one that failed.
    ASSERT_EQ(1u, BundleDownloadSets::GetPending(1)->size());
    EXPECT_EQ("broken", scriptapitests::Text((*BundleDownloadSets::GetPending(1))[0]->name.Get()));
    const size_t requests = server.RequestCount();
    for (int run = 0; run < 2; ++run)
    {
        int loaded = 0;
        std::vector<float> fractions;
        Cache()->set_ProgressCallback([&](float fraction) { fractions.push_back(fraction); });
        if (run == 1)
            ASSERT_TRUE(Check()); // the load state is left through a check
        Cache()->StartUpdate(4, [&] { ++loaded; }, 0);
        ASSERT_TRUE(RunUntil([&] { return loaded > 0; })) << run;
        ASSERT_FALSE(fractions.empty());
        EXPECT_EQ(0.0f, fractions.front());
    }
    EXPECT_EQ(requests + 2, server.RequestCount()); // the second check's two lists only
}

TEST_F(CategoryDownloadTest, ADamagedCachedBundleGoesBackToItsDownloadList)
{
    bundleServer = [this](const TestHttpRequest& request, TestHttpConnection& connection) { Serve(request, connection); };
    ASSERT_TRUE(Check());
    int done = 0;
    Cache()->StartUpdate(3, [&] { ++done; }, 1);
    ASSERT_TRUE(RunUntil([&] { return done > 0; }));

    // "ghost": a cached version whose data is garbage, as a cut download
    // leaves it.
    sys::Ref<game::BundleInfo> ghost = CachedCopyOf("pack0", "ghost");
    const std::string target = VersionFolder(ghost.Get());
    ASSERT_EQ(0, system(("for f in '" + target + "'/*; do [ \"$(basename \"$f\")\" = __info ] || printf garbage > \"$f\"; done")
                            .c_str()));
    ASSERT_TRUE(BrumeEngine::Caching::IsVersionCached(ghost->url.Get(), ghost->GetHash()));

    BundleDownloadSets::ClearAll();
    BundleDownloadSets::Add(ghost.Get());
    ASSERT_EQ(1u, BundleDownloadSets::GetCached().size());
    game::GameLogBuffer::get_Instance()->Clear();
    int loaded = 0;
    Cache()->StartUpdate(4, [&] { ++loaded; }, 0);
    ASSERT_TRUE(RunUntil([&] { return loaded > 0; }));
    EXPECT_FALSE(Cache()->HasBundle("ghost"));
    // The engine dropped the damaged version: the entry is to be downloaded
    // again with its category, and the load still completed.
    EXPECT_FALSE(BrumeEngine::Caching::IsVersionCached(ghost->url.Get(), ghost->GetHash()));
    ASSERT_EQ(1u, BundleDownloadSets::GetPending(1)->size());
    EXPECT_EQ(ghost.Get(), (*BundleDownloadSets::GetPending(1))[0].Get());
}

TEST_F(CategoryDownloadTest, ACachedBundleThatNeverLoadsIsTriedThreeTimesThenGivenUp)
{
    bundleServer = [this](const TestHttpRequest& request, TestHttpConnection& connection) { Serve(request, connection); };
    ASSERT_TRUE(Check());
    int done = 0;
    Cache()->StartUpdate(3, [&] { ++done; }, 1);
    ASSERT_TRUE(RunUntil([&] { return done > 0; }));
    ASSERT_TRUE(Cache()->HasBundle("pack0"));

    // "twin" holds pack0's files under a version of its own: the cache keeps
    // reporting it cached, and it never loads while pack0 is loaded.
    sys::Ref<game::BundleInfo> twin = CachedCopyOf("pack0", "twin");
    ASSERT_TRUE(BrumeEngine::Caching::IsVersionCached(twin->url.Get(), twin->GetHash()));
    const size_t requests = server.RequestCount();
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_TRUE(Check()); // the load state is left through a check
        ASSERT_EQ(4u, BundleDownloadSets::GetCached().size());
        BundleDownloadSets::Add(twin.Get());
        game::GameLogBuffer::get_Instance()->Clear();
        int loaded = 0;
        Cache()->StartUpdate(4, [&] { ++loaded; }, 0);
        ASSERT_TRUE(RunUntil([&] { return loaded > 0; })) << run;
        EXPECT_EQ(1, loaded);
        EXPECT_FALSE(Cache()->HasBundle("twin"));
        // The first try and two more put back: each run tries it three
        // times and writes one error line.
        EXPECT_EQ(7u, BundleDownloadSets::GetCached().size()) << run;
        EXPECT_EQ(1u, Errors()) << run;
        EXPECT_TRUE(BrumeEngine::Caching::IsVersionCached(twin->url.Get(), twin->GetHash()));
    }
    // Only the two checks' lists reached the server.
    EXPECT_EQ(requests + 4, server.RequestCount());
}
