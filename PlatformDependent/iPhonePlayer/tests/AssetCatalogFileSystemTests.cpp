#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystemHandler.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/tests/TemporaryFolder.h"

namespace
{
const std::string kLevel = "level one, a hundred bytes long: " + std::string(67, '.');

class AssetCatalogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Bundle = new TemporaryFolder();
        s_Bundle->Write("Assets/data/level1", kLevel);
        s_Bundle->Write("Assets/t", "asset t");
        s_Bundle->Write("Assets/empty", "");
        s_Bundle->Write("secret", "outside the catalogue");
        setenv(NSBundle::kBundlePathVariable, s_Bundle->Path().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete s_Bundle;
        s_Bundle = nullptr;
    }

    void SetUp() override
    {
        // The main bundle is read once per process: nothing may have asked before.
        ASSERT_EQ(NSBundle::MainBundle().BundlePath(), s_Bundle->Path());
        VirtualFileSystem::Create();
        ASSERT_TRUE(GetVirtualFileSystem()->Mount(&m_Handler));
    }
    void TearDown() override
    {
        GetVirtualFileSystem()->Unmount(&m_Handler);
        VirtualFileSystem::Destroy();
    }

    static std::string ReadWhole(const char* path)
    {
        FileAccessor file;
        if (!file.Open(path, FileMode::Read))
            return "(not opened)";
        std::string text(size_t(file.Size()), '\0');
        uint64_t got = 0;
        if (!file.Read(text.size(), text.data(), &got) || got != text.size())
            return "(short read)";
        return text;
    }

    static TemporaryFolder* s_Bundle;
    AssetCatalogFileSystemHandler m_Handler{"res:"};
};

TemporaryFolder* AssetCatalogTest::s_Bundle = nullptr;

TEST_F(AssetCatalogTest, ResFilesReadThroughTheChain)
{
    // The chain gives "res:" paths to the catalogue and every other path to the disk.
    EXPECT_EQ(FileEntry("res:data/level1").owner, &m_Handler);
    EXPECT_NE(FileEntry(s_Bundle->Join("secret").c_str()).owner, &m_Handler);

    for (const char* path : {"res:data/level1", "res:/data/level1", "res:///data/level1"})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReadWhole(path), kLevel);
        FileEntry entry(path);
        EXPECT_TRUE(entry.Exists());
        EXPECT_EQ(entry.Size(), kLevel.size());
    }
    EXPECT_EQ(ReadWhole("res:empty"), "");
    EXPECT_EQ(ReadWhole(s_Bundle->Join("secret").c_str()), "outside the catalogue");
}

TEST_F(AssetCatalogTest, OnlyNamesInsideTheCatalogueOpen)
{
    static const struct
    {
        const char* path;
        bool opens;
    } kCases[] = {
        {"res:t", true},
        {"res:missing", false},
        {"res:data", false}, // a folder of the catalogue
        {"res:", false},
        // a path that only shares part of the prefix reaches no asset ("rest" is not "t")
        {"rest", false},
        {"re", false},
        // names that would leave the catalogue
        {"res:../secret", false},
        {"res:data/../../secret", false},
        {"res:data/../t", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        FileEntry entry;
        entry.SetPath(c.path);
        // Asked directly, as a chain member is asked for any path.
        EXPECT_EQ(m_Handler.Open(entry, FileMode::Read, 0), c.opens);
        EXPECT_EQ(m_Handler.Exists(entry), c.opens);
        if (c.opens)
        {
            EXPECT_TRUE(m_Handler.Close(entry));
        }
        else
        {
            EXPECT_EQ(m_Handler.Size(entry), 0u);
        }
    }
}

TEST_F(AssetCatalogTest, ReadsStopAtTheEnd)
{
    FileEntry entry("res:data/level1");
    for (const FileMode mode : {FileMode::Write, FileMode::ReadWrite, FileMode::Append})
        EXPECT_FALSE(m_Handler.Open(entry, mode, 0));
    ASSERT_TRUE(m_Handler.Open(entry, FileMode::Read, 0));
    char buffer[128];
    ASSERT_LE(kLevel.size(), sizeof(buffer));

    struct Case
    {
        const char* name;
        uint64_t offset;
        uint64_t size;
        uint64_t expectedCount;
        uint64_t expectedPosition;
    };
    static const Case kCases[] = {
        {"inside", 2, 5, 5, 7},
        {"across the end", 100 - 10, 100, 10, 100},
        {"at the end", 100, 8, 0, 100},
        {"past the end", 150, 8, 0, 150},
        // offset + size wraps around: still nothing to read
        {"wrapping size", 10, UINT64_MAX - 5, 90, 100},
        {"wrapping offset", UINT64_MAX - 5, 100, 0, UINT64_MAX - 5},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The buffer holds the whole asset, so no read may overrun it.
        uint64_t got = 12345;
        EXPECT_TRUE(m_Handler.ReadAt(entry, c.offset, c.size, buffer, &got));
        EXPECT_EQ(got, c.expectedCount);
        EXPECT_EQ(uint64_t(m_Handler.Position(entry)), c.expectedPosition);
    }

    // Sequential reads continue from the position.
    ASSERT_TRUE(m_Handler.Seek(entry, 0, SeekOrigin::Begin));
    uint64_t got = 0;
    ASSERT_TRUE(m_Handler.Read(entry, 5, buffer, &got));
    ASSERT_TRUE(m_Handler.Read(entry, 5, buffer + 5, &got));
    EXPECT_EQ(std::string(buffer, 10), kLevel.substr(0, 10));
    EXPECT_TRUE(m_Handler.Close(entry));
    EXPECT_FALSE(m_Handler.Close(entry));
    EXPECT_FALSE(m_Handler.Read(entry, 5, buffer, &got));
}

TEST_F(AssetCatalogTest, Seek)
{
    FileEntry entry("res:data/level1");
    ASSERT_TRUE(m_Handler.Open(entry, FileMode::Read, 0));
    struct Case
    {
        int64_t offset;
        SeekOrigin origin;
        bool ok;
        int64_t position;
    };
    static const Case kCases[] = {
        {0, SeekOrigin::End, true, 100},
        {101, SeekOrigin::Begin, false, 100}, // past the end: kept
        {10, SeekOrigin::End, true, 90},
        {-20, SeekOrigin::Current, true, 70},
        {40, SeekOrigin::Current, false, 70},
        {-80, SeekOrigin::Current, false, 70}, // before the start
        {-1, SeekOrigin::End, false, 70},
        {101, SeekOrigin::End, false, 70},
        {50, SeekOrigin(7), true, 0}, // unknown origin rewinds
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(m_Handler.Seek(entry, c.offset, c.origin), c.ok);
        EXPECT_EQ(m_Handler.Position(entry), c.position);
    }
    m_Handler.Close(entry);
    EXPECT_FALSE(m_Handler.Seek(entry, 0, SeekOrigin::Begin));
}

TEST_F(AssetCatalogTest, EverythingElseIsRefused)
{
    FileEntry entry("res:t");
    EXPECT_FALSE(m_Handler.WriteAt(entry, 0, 1, "x", nullptr));
    EXPECT_FALSE(m_Handler.CreateDirectory(entry));
    EXPECT_FALSE(m_Handler.Delete(entry, true));
    EXPECT_FALSE(m_Handler.IsDirectory(entry));
    EXPECT_EQ(entry.lastError, FileError::None);
    FileEntry target("res:copy");
    EXPECT_FALSE(m_Handler.Copy(entry, target));
    EXPECT_EQ(entry.lastError, FileError::NotSupported);
    EXPECT_STREQ(m_Handler.ToAbsolutePath("a").c_str(), "res:/a");
    EXPECT_TRUE(m_Handler.IsAbsolutePath("res:a"));
    EXPECT_FALSE(m_Handler.IsAbsolutePath("/res:a"));
}
} // namespace
