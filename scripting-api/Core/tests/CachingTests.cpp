// The asset-bundle cache API: adding cache folders (streaming assets are
// read-only and need not exist, a folder goes in once, backslashes only
// for the comparison), the writing cache, version lookups and handles.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/Caching.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
sys::String* S(const std::string& text)
{
    return sys::String::NewUTF8(text.c_str());
}

class CachingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        char pattern[] = "/tmp/caching-api-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        CachingManager::SetCachingRootOverride((folder + "/root").c_str());
        GetCachingManager().ResetCaching();
    }
    void TearDown() override
    {
        GetCachingManager().ReleaseAllCaches();
        CachingManager::SetCachingRootOverride(nullptr);
        GetCachingManager().ResetCaching();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(0, system(command.c_str()));
        sys::RuntimeCollectPending();
    }
    static ::Cache* Native(BE::Cache cache) { return GetCachingManager().FindCacheByHandle(cache.m_Handle); }

    std::string folder;
};

TEST_F(CachingTest, AddCacheUnderStreamingAssetsTwiceAndWithBackslashes)
{
    const std::string streaming = Text(BE::Application::get_streamingAssetsPath());
    const std::string bundles = streaming + "/Bundles"; // never made
    BE::Cache first = BE::Caching::AddCache(S(bundles));
    ASSERT_TRUE(first.get_valid());
    EXPECT_TRUE(Native(first)->m_ReadOnly);
    const Raised again = RaisedBy([&] { BE::Caching::AddCache(S(bundles)); });
    EXPECT_EQ("InvalidOperationException", again.className);
    EXPECT_NE(std::string::npos, again.message.find(bundles));

    // Backslashes count as slashes for the streaming-assets test only.
    std::string backslashed = streaming + "/Other";
    for (char& c : backslashed)
        if (c == '/')
            c = '\\';
    BE::Cache second = BE::Caching::AddCache(S(backslashed));
    ASSERT_TRUE(second.get_valid());
    EXPECT_TRUE(Native(second)->m_ReadOnly);
    EXPECT_EQ(streaming + "/Other", std::string(Native(second)->m_Path.c_str()));

    // A read-only cache never takes new downloads.
    EXPECT_EQ("InvalidOperationException", RaisedBy([&] { BE::Caching::set_currentCacheForWriting(first); }).className);
    EXPECT_EQ("InvalidOperationException",
              RaisedBy([&] { BE::Caching::set_currentCacheForWriting(BE::Cache{-5}); }).className);
}

TEST_F(CachingTest, OtherFoldersMustExistAndCanTakeDownloads)
{
    const std::string missing = folder + "/missing";
    const Raised absent = RaisedBy([&] { BE::Caching::AddCache(S(missing)); });
    EXPECT_EQ("ArgumentException", absent.className);
    EXPECT_NE(std::string::npos, absent.message.find(missing));
    EXPECT_EQ("ArgumentNullException", RaisedBy([&] { BE::Caching::AddCache(S("")); }).className);
    EXPECT_EQ("ArgumentNullException", RaisedBy([&] { BE::Caching::AddCache(nullptr); }).className);

    const std::string writable = folder + "/downloads";
    ASSERT_EQ(0, mkdir(writable.c_str(), 0755));
    BE::Cache cache = BE::Caching::AddCache(S(writable));
    ASSERT_TRUE(cache.get_valid());
    EXPECT_FALSE(Native(cache)->m_ReadOnly);
    BE::Caching::set_currentCacheForWriting(cache);
    EXPECT_EQ(Native(cache), GetCachingManager().GetWritingCache());
    EXPECT_EQ(cache.m_Handle, BE::Caching::GetCacheByPath(S(writable)).m_Handle);
    EXPECT_EQ(-1, BE::Caching::GetCacheByPath(S(missing)).m_Handle);
    EXPECT_EQ("ArgumentException", RaisedBy([&] { BE::Caching::GetCacheByPath(S("")); }).className);
}

TEST_F(CachingTest, VersionLookupsNeedAUrlAndHandlesCompareByValue)
{
    BE::Hash128 hash;
    hash.u64_0 = 1;
    EXPECT_EQ("ArgumentException", RaisedBy([&] { BE::Caching::IsVersionCached(S(""), hash); }).className);
    EXPECT_EQ("ArgumentException", RaisedBy([&] { BE::Caching::MarkAsUsed(nullptr, hash); }).className);
    EXPECT_FALSE(BE::Caching::IsVersionCached(S("https://example.invalid/bundles/team.bundle"), hash));
    EXPECT_FALSE(BE::Caching::MarkAsUsed(S("https://example.invalid/bundles/team.bundle"), hash));

    const BE::Cache cache{7};
    EXPECT_TRUE(cache.Equals(sys::Box(BE::Cache{7})));
    EXPECT_FALSE(cache.Equals(sys::Box(BE::Cache{8})));
    EXPECT_FALSE(cache.Equals(sys::Box(int32_t(7))));
    EXPECT_FALSE(cache.Equals(nullptr));
    EXPECT_FALSE(BE::Cache{-1}.get_valid());
    const BE::CachedAssetBundle bundle(S("team"), hash);
    EXPECT_EQ("team", Text(bundle.get_name()));
    EXPECT_EQ(hash, bundle.get_hash());
}
} // namespace
