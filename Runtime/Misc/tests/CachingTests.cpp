#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/Sha1.h"

namespace
{
constexpr int64_t kDay = 24 * 60 * 60;

class CachingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirtualFileSystem::Create();
        char pattern[] = "/tmp/brume-caching-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Scratch = pattern;
        CachingManager::SetCachingRootOverride((m_Scratch + "/root").c_str());
    }
    void TearDown() override
    {
        CachingManager::SetCachingRootOverride(nullptr);
        ASSERT_EQ(system(("rm -rf '" + m_Scratch + "'").c_str()), 0);
        VirtualFileSystem::Destroy();
    }
    std::string Path(const std::string& name) const { return m_Scratch + "/" + name; }

    static void WriteText(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(CreateDirectoryRecursive(DeleteLast(path).c_str()));
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadText(const std::string& path)
    {
        core::string text;
        return ReadAllBytes(path.c_str(), text) ? std::string(text.c_str(), text.size()) : std::string("<missing>");
    }
    static std::string DeleteLast(const std::string& path) { return path.substr(0, path.rfind('/')); }

    // A version folder with a data file of `bytes` and, unless time is
    // INT64_MIN, an info file naming it.
    static void MakeVersion(const std::string& folder, uint64_t bytes, int64_t time)
    {
        ASSERT_TRUE(CreateDirectoryRecursive(folder.c_str()));
        if (bytes != 0)
        {
            const int fd = open((folder + "/__data").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(ftruncate(fd, off_t(bytes)), 0); // sparse: no disk space taken
            close(fd);
        }
        if (time != INT64_MIN)
        {
            dynamic_array<core::string> files;
            files.emplace_back("__data");
            ASSERT_NE(Cache::WriteVersionInfo(folder.c_str(), files, time), 0u);
        }
    }

    static Cache* MakeCache(const std::string& path, bool readOnly = false)
    {
        Cache* cache = BRUME_NEW(Cache, kMemCachingManager)(kMemCachingManager);
        cache->m_Path = path.c_str();
        cache->m_ReadOnly = readOnly;
        return cache;
    }

    std::string m_Scratch;
};

Hash128 MakeHash(uint32_t seed)
{
    Hash128 hash;
    hash.u32[0] = seed;
    hash.u32[3] = 0xabcdef01u;
    return hash;
}

TEST(Sha1, DigestsAsLowerCaseHex)
{
    EXPECT_STREQ(Sha1ToHexString("", 0).c_str(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_STREQ(Sha1ToHexString("abc", 3).c_str(), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(CachingNames, VersionFolderFromNameOrUrl)
{
    const Hash128 hash = MakeHash(1);
    const std::string hex = Hash128ToString(hash).c_str();
    EXPECT_EQ(std::string(GetVersionFolderName("http://host/dir/bundle.pack?v=2/x.y", "", hash).c_str()), "bundle/" + hex);
    EXPECT_EQ(std::string(GetVersionFolderName("http://host/a\\b\\c.unity3d", nullptr, hash).c_str()), "c/" + hex);
    EXPECT_EQ(std::string(GetVersionFolderName("http://host/x.pack", "Bundle.Android.bytes", hash).c_str()),
              "Bundle.Android/" + hex);
    EXPECT_EQ(std::string(GetLegacyVersionFolderName("http://host/dir/x.pack?q", Hash128()).c_str()),
              std::string(Sha1ToHexString("x.pack", 6).c_str()));
}

TEST(CacheInfo, ParsesSixtyFourBitNumbersAndRefusesBadCounts)
{
    char pattern[] = "/tmp/brume-cacheinfo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    VirtualFileSystem::Create();
    const std::string folder = pattern;
    struct Case
    {
        const char* text;
        bool valid;
        int64_t time;
        size_t files;
    } cases[] = {
        {"-1\n4102444800\n1\n__data\n", true, 4102444800ll, 1}, // a time past 2038
        {"  -1\n\n+7\n2\na\nb\n", true, 7, 2},                  // blanks, empty lines and signs
        {"0\n7\n1\n__data\n", false, 0, 0},                     // first line not negative
        {"-1\n7\n-1\n__data\n", false, 7, 0},                   // negative count
        {"-1\n7\n3\na\nb\n", false, 7, 0},                      // fewer names than counted
        {"-1\n7\n0\n", false, 7, 0},                            // zero names need one more line
        {"-1\n7\n99999999999\na\n", false, 7, 0},               // a count no file holds
    };
    for (const Case& c : cases)
    {
        std::ofstream(folder + "/__info", std::ios::binary) << c.text;
        int64_t time = 0;
        dynamic_array<core::string> files;
        EXPECT_EQ(Cache::ReadVersionInfo(folder.c_str(), &time, &files), c.valid) << c.text;
        EXPECT_EQ(time, c.time) << c.text;
        if (c.valid)
        {
            EXPECT_EQ(files.size(), c.files) << c.text;
        }
    }
    VirtualFileSystem::Destroy();
    ASSERT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
}

TEST_F(CachingTest, IndexExpiresOldVersionsAndOrdersByLastUse)
{
    const std::string root = Path("cache");
    const int64_t now = CacheTimeNow();
    MakeVersion(root + "/old/11", 10, now - 151 * kDay);
    MakeVersion(root + "/kept/22", 20, now - 149 * kDay);
    MakeVersion(root + "/noinfo/33", 30, INT64_MIN);
    MakeVersion(root + "/huge/44", 3ull << 30, now); // sparse 3 GiB
    WriteText(root + "/__info", "1234\n0\n5\n");
    WriteText(root + "/stray.txt", "files at the top are not versions");

    Cache* cache = MakeCache(root);
    ASSERT_TRUE(cache->ReadCacheIndex(true));
    cache->WaitForIndex();
    EXPECT_TRUE(cache->IsIndexDone());

    EXPECT_FALSE(IsDirectoryCreated((root + "/old/11").c_str()));
    EXPECT_TRUE(IsDirectoryCreated((root + "/kept/22").c_str()));
    const dynamic_array<Cache::Version> versions = cache->GetVersions();
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_STREQ(versions[0].path.c_str(), (root + "/noinfo/33").c_str());
    EXPECT_EQ(versions[0].time, 0);
    EXPECT_STREQ(versions[1].path.c_str(), (root + "/kept/22").c_str());
    EXPECT_STREQ(versions[2].path.c_str(), (root + "/huge/44").c_str());
    const int64_t infoBytes = int64_t(GetFileLength((root + "/kept/22/__info").c_str()));
    EXPECT_EQ(cache->GetSpaceUsed(), int64_t(30 + 20 + (3ll << 30)) + 2 * infoBytes);
    // The index file's expiry came from its first line; its last line is the
    // oldest use, 0 for the version without info.
    EXPECT_EQ(cache->m_IndexExpiry, 1234u);
    EXPECT_EQ(ReadText(root + "/__info"), "1234\n1\n0\n");
    cache->Release();
}

TEST_F(CachingTest, EvictionSkipsVersionsInUseAndLocked)
{
    const std::string root = Path("cache");
    const int64_t now = CacheTimeNow();
    MakeVersion(root + "/a/1", 100, INT64_MIN);  // time 0: first candidate, in use
    MakeVersion(root + "/b/2", 100, now - 3 * kDay); // locked
    MakeVersion(root + "/c/3", 100, now - 2 * kDay);
    MakeVersion(root + "/d/4", 100, now - 1 * kDay);
    Cache* cache = MakeCache(root);
    cache->ReadCacheIndex(true);
    cache->WaitForIndex();
    const int64_t used = cache->GetSpaceUsed();
    cache->m_SpaceLimit = used; // nothing left
    EXPECT_EQ(cache->GetAvailableSpace(), 0u);
    cache->m_SpaceLimit = used - 1; // a limit below the used space
    EXPECT_EQ(cache->GetAvailableSpace(), 0u);

    cache->MarkInUse((root + "/a/1").c_str());
    const int fd = open((root + "/b/2/__data").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);

    EXPECT_TRUE(cache->FreeSpaceFor(50));
    EXPECT_TRUE(IsDirectoryCreated((root + "/a/1").c_str()));
    EXPECT_TRUE(IsDirectoryCreated((root + "/b/2").c_str()));
    EXPECT_FALSE(IsDirectoryCreated((root + "/c/3").c_str()));
    EXPECT_TRUE(IsDirectoryCreated((root + "/d/4").c_str()));
    // More than the rest can give: d goes, the protected two stay, false.
    EXPECT_FALSE(cache->FreeSpaceFor(1000));
    EXPECT_FALSE(IsDirectoryCreated((root + "/d/4").c_str()));
    EXPECT_EQ(cache->GetVersions().size(), 2u);
    close(fd);
    EXPECT_TRUE(cache->UnmarkInUse((root + "/a/1").c_str()));
    EXPECT_FALSE(cache->UnmarkInUse((root + "/a/1").c_str()));
    cache->Release();
}

TEST_F(CachingTest, ReadOnlyCacheWritesNothing)
{
    const std::string root = Path("ro");
    MakeVersion(root + "/a/1", 10, CacheTimeNow());
    Cache* cache = MakeCache(root, true);
    cache->ReadCacheIndex(true);
    cache->WaitForIndex();
    cache->WriteCacheIndex(true);
    EXPECT_FALSE(IsFileCreated((root + "/__info").c_str()));
    EXPECT_EQ(cache->GetVersions().size(), 1u);
    cache->Release();
}

TEST_F(CachingTest, LegacyFolderMovesIntoTheNewLayout)
{
    const Hash128 hash = MakeHash(7);
    const char* url = "http://host/files/level.pack?token=1";
    CachingManager manager;
    const core::string shared = manager.GetCachingRoot("Shared", true);
    const std::string legacy = std::string(shared.c_str()) + "/" + GetLegacyVersionFolderName(url, hash).c_str();
    MakeVersion(legacy, 64, CacheTimeNow() - kDay);
    manager.ResetCaching();
    manager.GetDefaultCache()->WaitForIndex();

    EXPECT_TRUE(manager.IsVersionCached(url, "", hash));
    EXPECT_FALSE(IsDirectoryCreated(legacy.c_str()));
    const std::string moved = std::string(shared.c_str()) + "/level/" + Hash128ToString(hash).c_str();
    EXPECT_TRUE(IsFileCreated((moved + "/__data").c_str()));
    Cache* cache = nullptr;
    core::string folder;
    dynamic_array<core::string> files;
    ASSERT_TRUE(manager.LocateVersion(url, "", hash, &cache, folder, files));
    EXPECT_EQ(cache, manager.GetWritingCache());
    EXPECT_STREQ(folder.c_str(), moved.c_str());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_STREQ(files[0].c_str(), "__data");
    // MarkAsUsed renews the last-use time.
    EXPECT_TRUE(manager.MarkAsUsed(url, "", hash));
    int64_t time = 0;
    ASSERT_TRUE(Cache::ReadVersionInfo(moved.c_str(), &time, nullptr));
    EXPECT_GE(time, CacheTimeNow() - 5);
}

TEST_F(CachingTest, HostileNamesNeverLeaveTheCache)
{
    CachingManager manager;
    manager.ResetCaching();
    const core::string shared = manager.GetCachingRoot("Shared", true);
    const Hash128 hash = MakeHash(3);
    // A version-like folder beside the cache that a ".." name would reach.
    const std::string canary = std::string(manager.GetCachingRoot("", false).c_str()) + "/victim/" + Hash128ToString(hash).c_str();
    MakeVersion(canary, 8, CacheTimeNow());
    const struct
    {
        const char* url;
        const char* name;
    } cases[] = {
        {"", "../victim"}, {"", "..\\victim"}, {"", "a/../../victim"}, {"", ".."}, {"", "."},
        {"", "x/./y"},     {"http://h/...", ""}, {"http://h/..", ""},    {"http://h/a/", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(GetVersionFolderName(c.url, c.name, hash).c_str(), "") << c.url << c.name;
        EXPECT_FALSE(manager.IsVersionCached(c.url, c.name, hash)) << c.url << c.name;
        EXPECT_FALSE(manager.MarkAsUsed(c.url, c.name, hash)) << c.url << c.name;
    }
    EXPECT_TRUE(IsFileCreated((canary + "/__data").c_str()));
    EXPECT_EQ(ReadText(canary + "/__info").substr(0, 3), "-1\n");
}

TEST_F(CachingTest, StagingAreaKeepsOnlyLiveWriters)
{
    CachingManager manager;
    manager.ResetCaching();
    const core::string stale = manager.CreateStagingFolder();
    const core::string live = manager.CreateStagingFolder();
    ASSERT_FALSE(stale.empty());
    ASSERT_TRUE(IsDirectoryCreated(live.c_str()));
    WriteText(std::string(stale.c_str()) + "/__lock", "");
    WriteText(std::string(live.c_str()) + "/__lock", "");
    const int fd = open((std::string(live.c_str()) + "/__lock").c_str(), O_RDWR);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    manager.ResetCaching();
    EXPECT_FALSE(IsDirectoryCreated(stale.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(live.c_str()));
    close(fd);
}

TEST_F(CachingTest, CachesByHandleAndPath)
{
    CachingManager manager;
    manager.ResetCaching();
    const std::string extra = Path("Extra/Cache");
    const int32_t writable = manager.AddCache(extra.c_str(), false);
    const int32_t readOnly = manager.AddCache(Path("ro").c_str(), true);
    EXPECT_NE(writable, readOnly);
    std::string shouted = extra;
    for (char& c : shouted)
        c = c == '/' ? '\\' : char(toupper(c));
    ASSERT_NE(manager.FindCacheByPath(shouted.c_str()), nullptr);
    EXPECT_EQ(manager.FindCacheByPath(shouted.c_str())->m_Handle, writable);
    EXPECT_STREQ(manager.FindCacheByPath(shouted.c_str())->m_Name.c_str(), "Cache");

    Cache* before = manager.GetWritingCache();
    EXPECT_STREQ(manager.SetWritingCache(readOnly).c_str(), ("The input cache '" + Path("ro") + "' is readonly.").c_str());
    EXPECT_STREQ(manager.SetWritingCache(-5).c_str(), "The input cache is invalid.");
    EXPECT_EQ(manager.GetWritingCache(), before);
    EXPECT_STREQ(manager.SetWritingCache(writable).c_str(), "");
    EXPECT_EQ(manager.GetWritingCache()->m_Handle, writable);
    for (Cache* cache : manager.GetCaches())
        cache->WaitForIndex();
}
} // namespace
