#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <poll.h>
#include <thread>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/tests/AssetBundleFixtures.h"
#include "Modules/BrumeWebRequest/Public/BrumeWebRequest.h"
#include "Modules/BrumeWebRequest/tests/TestHttpServer.h"
#include "Modules/BrumeWebRequestAssetBundle/Public/DownloadHandlerAssetBundle.h"
#include "Runtime/Jobs/BackgroundWorker.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"

namespace
{
using Clock = std::chrono::steady_clock;

std::string Bytes(const dynamic_array<uint8_t>& data)
{
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

class DownloadHandlerAssetBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallAssetBundleInterface();
        GetBrumeWebRequestManager().Initialize();
        char pattern[] = "/tmp/brume-bundle-download-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Scratch = pattern;
        CachingManager::SetCachingRootOverride(m_Scratch.c_str());
        GetCachingManager().ResetCaching();

        BundleBuilder builder("hero", "CAB-download");
        builder.Asset(2, "prefab").Asset(3, "texture");
        builder.Entry("assets/hero.prefab", 2, {FileRef{0, 2}});
        builder.Entry("assets/hero.png", 3, {FileRef{0, 3}});
        m_Serialized = builder.SerializedFile();
        BundleBuilder again("hero", "CAB-download");
        again.Asset(2, "prefab").Asset(3, "texture");
        again.Entry("assets/hero.prefab", 2, {FileRef{0, 2}});
        again.Entry("assets/hero.png", 3, {FileRef{0, 3}});
        m_Bundle = Bytes(again.Build());
        m_Server = std::make_unique<TestHttpServer>([this](const TestHttpRequest& request, TestHttpConnection& connection) {
            if (request.target == "/bundles/hero.pack")
                connection.Respond(200, m_Bundle);
            else if (request.target == "/bundles/empty.pack")
                connection.Respond(200, "");
            else if (request.target == "/bundles/stall.pack")
            {
                connection.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_Bundle.size()) +
                                 "\r\nConnection: close\r\n\r\n" + m_Bundle.substr(0, 100));
                pollfd entry{connection.Socket(), POLLIN, 0};
                poll(&entry, 1, 5000);
            }
            else
                connection.Respond(404, "");
        });
    }

    void TearDown() override
    {
        m_Server.reset();
        for (Cache* cache : GetCachingManager().GetCaches())
            cache->WaitForIndex();
        CachingManager::SetCachingRootOverride(nullptr);
        ASSERT_EQ(system(("rm -rf '" + m_Scratch + "'").c_str()), 0);
        RemoveAssetBundleInterface();
    }

    static bool PumpUntil(const std::function<bool()>& condition)
    {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end)
        {
            GetBackgroundWorker()->RunMainThreadCallbacks();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // A request for a bundle of the server with a fresh handler; runs it to its end.
    BrumeWebRequest* Download(const char* path, DownloadHandlerAssetBundle** handler, uint32_t crc = 0,
                              bool wait = true)
    {
        *handler = DownloadHandlerAssetBundle::Create(m_Server->Url(path).c_str(), "", m_Hash, crc);
        BrumeWebRequest* request = BrumeWebRequest::Create();
        request->SetUrl(m_Server->Url(path).c_str());
        request->SetDownloadHandler(*handler);
        request->Begin();
        if (wait)
        {
            EXPECT_TRUE(PumpUntil([&] { return request->IsDone() && request->GetRefCount() == 1; }));
        }
        return request;
    }

    std::string VersionFolder(const char* path)
    {
        Cache* cache = GetCachingManager().GetWritingCache();
        return cache->GetCachePath(GetVersionFolderName(m_Server->Url(path).c_str(), "", m_Hash).c_str(), false).c_str();
    }

    std::string m_Scratch;
    std::string m_Bundle;
    dynamic_array<uint8_t> m_Serialized;
    Hash128 m_Hash = [] {
        Hash128 hash;
        hash.u32[0] = 7;
        return hash;
    }();
    std::unique_ptr<TestHttpServer> m_Server;
};

TEST_F(DownloadHandlerAssetBundleTest, DownloadsIntoTheCacheThenLoadsFromItWithoutARequest)
{
    DownloadHandlerAssetBundle* handler = nullptr;
    BrumeWebRequest* request = Download("/bundles/hero.pack", &handler);
    EXPECT_EQ(request->GetState(), kWebRequestDone);
    EXPECT_EQ(request->GetResponseCode(), 200);
    EXPECT_EQ(handler->GetState(), kBundleHandlerReady);
    EXPECT_EQ(handler->GetDataLength(), m_Bundle.size());
    AssetBundle* bundle = handler->TakeBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(handler->TakeBundle(), bundle);
    EXPECT_EQ(handler->GetState(), kBundleHandlerTaken);
    EXPECT_TRUE(bundle->m_ArchiveInCache);
    request->Release();
    handler->Release();
    bundle->Unload(true, true);
    ASSERT_EQ(m_Server->RequestCount(), 1u);

    // Cached: done at once, nothing reaches the server.
    BrumeWebRequest* again = Download("/bundles/hero.pack", &handler);
    EXPECT_EQ(again->GetState(), kWebRequestDone);
    EXPECT_EQ(again->GetResponseCode(), 0);
    EXPECT_EQ(m_Server->RequestCount(), 1u);
    bundle = handler->TakeBundle();
    ASSERT_NE(bundle, nullptr);
    again->Release();
    handler->Release();
    bundle->Unload(true, true);
}

TEST_F(DownloadHandlerAssetBundleTest, AHandlerLetGoBeforeTakingFreesTheVersion)
{
    DownloadHandlerAssetBundle* handler = nullptr;
    BrumeWebRequest* request = Download("/bundles/hero.pack", &handler);
    ASSERT_EQ(handler->GetState(), kBundleHandlerReady);
    request->Release();
    handler->Release();
    // The load was cancelled: the version is cached and no longer in use.
    Cache* cache = GetCachingManager().GetWritingCache();
    EXPECT_FALSE(cache->UnmarkInUse(core::string(VersionFolder("/bundles/hero.pack").c_str())));
    EXPECT_TRUE(GetCachingManager().IsVersionCached(m_Server->Url("/bundles/hero.pack").c_str(), "", m_Hash));
}

TEST_F(DownloadHandlerAssetBundleTest, EmptyBodiesWrongChecksumsAndAborts)
{
    LogCapture log;
    DownloadHandlerAssetBundle* handler = nullptr;
    BrumeWebRequest* empty = Download("/bundles/empty.pack", &handler);
    EXPECT_EQ(empty->GetState(), kWebRequestNetworkError);
    EXPECT_EQ(empty->GetError(), 19);
    EXPECT_EQ(log.Count("Asset Bundle download is complete, but no data have been received"), 1u);
    EXPECT_EQ(handler->TakeBundle(), nullptr);
    empty->Release();
    handler->Release();

    const uint32_t crc = BundleBuilder::DataCrc(m_Serialized);
    BrumeWebRequest* wrong = Download("/bundles/hero.pack", &handler, crc ^ 1u);
    EXPECT_EQ(handler->GetState(), kBundleHandlerFailed);
    EXPECT_EQ(handler->TakeBundle(), nullptr);
    bool logged = false;
    for (const std::string& message : log.Messages())
        logged = logged || message.find("Error while downloading Asset Bundle: CRC Mismatch") == 0;
    EXPECT_TRUE(logged);
    wrong->Release();
    handler->Release();
    EXPECT_FALSE(GetCachingManager().IsVersionCached(m_Server->Url("/bundles/hero.pack").c_str(), "", m_Hash));

    BrumeWebRequest* stalled = Download("/bundles/stall.pack", &handler, 0, false);
    ASSERT_TRUE(PumpUntil([&] { return stalled->GetDownloadedBytes() > 0; }));
    stalled->Abort();
    ASSERT_TRUE(PumpUntil([&] { return stalled->IsDone() && stalled->GetRefCount() == 1; }));
    EXPECT_EQ(stalled->GetError(), 17);
    EXPECT_EQ(handler->GetState(), kBundleHandlerFailed);
    EXPECT_EQ(handler->TakeBundle(), nullptr);
    stalled->Release();
    handler->Release();
}
} // namespace
