#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <cstring>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/Hash128.h"
#include "game/core/base/BundleCache.h"
#include "game/core/base/BundleList.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Matrix4x4.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

TEST(BundleCacheTest, FormatSizeSteps)
{
    struct Case
    {
        uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 B"},
        {1000, "1000 B"},
        {1001, "0.98 KB"},
        {1024000, "1000.00 KB"},
        {1024001, "0.98 MB"},
        {uint64_t(5) << 30, "5.00 GB"},
        // Past gigabytes the plain count stays.
        {uint64_t(2000) << 30, "2147483648000 B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(game::BundleCache::FormatSize(c.bytes).c_str()), c.text) << c.bytes;
}

TEST(BundleCacheTest, TotalSizeWidensAndIgnoresNegativeSizes)
{
    scriptapitests::StartScriptingApi();
    sys::Ref<game::BundleInfo> a = sys::New<game::BundleInfo>(), b = sys::New<game::BundleInfo>(),
                               c = sys::New<game::BundleInfo>();
    a->number1 = INT32_MAX;
    b->number1 = INT32_MAX;
    c->number1 = -500;
    game::BundleInfo* entries[] = {a.Get(), nullptr, b.Get(), c.Get()};
    EXPECT_EQ(game::BundleCache::TotalSize(entries, 4), int64_t(INT32_MAX) * 2);
    EXPECT_EQ(game::BundleCache::TotalSize(nullptr, 3), 0);
}

TEST(BundleCacheTest, ClearKeepsWhatTheCacheDidNotStore)
{
    char pattern[] = "/tmp/bundle_cache_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    auto write = [](const std::string& path) { ASSERT_TRUE(WriteBytesToFile("x", 1, path.c_str())); };
    const std::string version = root + "/ui/00112233445566778899aabbccddeeff";
    ASSERT_TRUE(CreateDirectoryRecursive(version.c_str()));
    write(version + "/__info");
    write(version + "/ui");
    write(root + "/__info");
    write(root + "/game.db");
    write(root + "/errorlog.txt");
    // A folder of the game's own that merely looks like a bundle folder.
    ASSERT_TRUE(CreateDirectoryRecursive((root + "/saves/notahash").c_str()));
    write(root + "/saves/notahash/slot");

    game::BundleCache::ClearIn(root.c_str());
    EXPECT_FALSE(IsDirectoryCreated((root + "/ui").c_str()));
    EXPECT_FALSE(IsFileCreated((root + "/__info").c_str()));
    EXPECT_TRUE(IsFileCreated((root + "/game.db").c_str()));
    EXPECT_TRUE(IsFileCreated((root + "/errorlog.txt").c_str()));
    EXPECT_TRUE(IsFileCreated((root + "/saves/notahash/slot").c_str()));
    DeleteFileOrDirectoryRecursive(root.c_str());
}

TEST(BundleCacheTest, ClearIfCachedLooksTheVersionUpTheCacheWay)
{
    scriptapitests::StartScriptingApi();
    const std::string root = game::BundleCache::GetPersistentPath().c_str();
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(CreateDirectoryRecursive(root.c_str()));
    sys::Ref<game::BundleInfo> entry = sys::New<game::BundleInfo>();
    entry->url = sys::String::NewUTF8("https://cdn.test/b/ui");
    entry->name = sys::String::NewUTF8("ui");
    entry->hash = sys::String::NewUTF8("00112233445566778899aabbccddeeff");
    const BrumeEngine::Hash128 hash = entry->GetHash();
    ::Hash128 native;
    std::memcpy(&native, &hash, sizeof native);
    const std::string version = root + "/" + GetVersionFolderName("https://cdn.test/b/ui", "ui", native).c_str();
    ASSERT_TRUE(CreateDirectoryRecursive(version.c_str()));
    ASSERT_TRUE(WriteBytesToFile("x", 1, (version + "/__info").c_str()));
    ASSERT_TRUE(WriteBytesToFile("x", 1, (root + "/keep.db").c_str()));

    // A name that would leave the cache folder is never looked up.
    sys::Ref<game::BundleInfo> outside = sys::New<game::BundleInfo>();
    outside->url = entry->url;
    outside->name = sys::String::NewUTF8("../ui");
    outside->hash = entry->hash;
    game::BundleCache::ClearIfCached(outside.Get());
    game::BundleCache::ClearIfCached(nullptr);
    EXPECT_TRUE(IsDirectoryCreated(version.c_str()));

    game::BundleCache::ClearIfCached(entry.Get());
    EXPECT_FALSE(IsDirectoryCreated(version.c_str()));
    EXPECT_TRUE(IsFileCreated((root + "/keep.db").c_str()));
    DeleteFileOrDirectory((root + "/keep.db").c_str(), false);
}
