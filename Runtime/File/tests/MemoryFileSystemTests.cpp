#include <gtest/gtest.h>

#include <string>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileList.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/MemoryFileSystem.h"
#include "Runtime/File/tests/FileTestFixture.h"

namespace
{
class MemoryFileSystemTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Memory = GetVirtualFileSystem()->AcquireMemoryFileSystem();
    }
    void TearDown() override
    {
        GetVirtualFileSystem()->ReleaseMemoryFileSystem();
        FileSystemTest::TearDown();
    }

    static void Write(const char* path, const std::string& text)
    {
        ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path)) << path;
    }
    static std::string Read(const char* path)
    {
        core::string bytes;
        if (!ReadAllBytes(path, bytes))
            return "<missing>";
        return std::string(bytes.c_str(), bytes.size());
    }
    static std::string List(const char* path, bool recursive = false, uint32_t filter = 0)
    {
        FileList list;
        if (!GetVirtualFileSystem()->Enumerate(path, list, recursive, filter))
            return "<failed>";
        std::string joined;
        for (size_t i = 0; i < list.size(); ++i)
            joined += std::string(list[i].path) + (list[i].isDirectory ? "/;" : ";");
        return joined;
    }

    MemoryFileSystem* m_Memory = nullptr;
};

TEST_F(MemoryFileSystemTest, AcquiredTwiceMountsOnceUntilLastRelease)
{
    EXPECT_STREQ(FileEntry("mem:/a").owner->GetName(), "Memory");
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    GetVirtualFileSystem()->ReleaseMemoryFileSystem();
    EXPECT_STREQ(FileEntry("mem:/a").owner->GetName(), "Memory");
    GetVirtualFileSystem()->ReleaseMemoryFileSystem();
    EXPECT_STREQ(FileEntry("mem:/a").owner->GetName(), "Local");
    GetVirtualFileSystem()->AcquireMemoryFileSystem(); // for TearDown
}

TEST_F(MemoryFileSystemTest, FilesStoredCopiedMovedAndListed)
{
    ASSERT_TRUE(CreateDirectory("mem:/Docs"));
    Write("mem:/Docs/Note.txt", "hello");
    EXPECT_EQ(Read("mem:/docs/note.TXT"), "hello"); // case-insensitive
    EXPECT_EQ(GetFileLength("mem:/Docs/Note.txt"), 5u);

    FileEntry note("mem:/Docs/Note.txt");
    FileEntry copy("mem:/Docs/Copy.txt");
    ASSERT_TRUE(CopyFileOrDirectory(note, copy, 0));
    FileEntry moved("mem:/Moved.txt");
    ASSERT_TRUE(MoveFileOrDirectory(copy, moved, 0));
    EXPECT_EQ(Read("mem:/Moved.txt"), "hello");
    EXPECT_FALSE(copy.Exists());

    // Listings keep the spelling a node was made with.
    EXPECT_EQ(List("mem:/"), "mem:/Docs/;mem:/Moved.txt;");
    EXPECT_EQ(List("mem:/docs"), "mem:/Docs/Note.txt;");
    EXPECT_EQ(List("mem:/", true, FileListFilter::kSkipVisibleFolders), "mem:/Docs/Note.txt;mem:/Moved.txt;");
    EXPECT_EQ(List("mem:/nothing"), "<failed>");
}

TEST_F(MemoryFileSystemTest, CopiesShareBytesUntilEitherIsWritten)
{
    Write("mem:/a", "original");
    FileEntry a("mem:/a");
    FileEntry b("mem:/b");
    ASSERT_TRUE(a.owner->Copy(a, b));
    Write("mem:/b", "changed copy");
    EXPECT_EQ(Read("mem:/a"), "original");
    // Writing the original must not reach the copy either.
    Write("mem:/a", "changed original");
    EXPECT_EQ(Read("mem:/b"), "changed copy");
}

TEST_F(MemoryFileSystemTest, WriterExcludesNewReadersAndWriters)
{
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/w", FileMode::Write));
    EXPECT_TRUE(IsFileLocked("mem:/w"));
    FileAccessor second;
    EXPECT_FALSE(second.Open("mem:/w", FileMode::Write));
    FileAccessor reader;
    EXPECT_FALSE(reader.Open("mem:/w", FileMode::Read));
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(IsFileLocked("mem:/w"));
    EXPECT_TRUE(reader.Open("mem:/w", FileMode::Read));
}

TEST_F(MemoryFileSystemTest, FoldersDeleteAndMoveWithTheirSubtree)
{
    ASSERT_TRUE(CreateDirectoryRecursive("mem:/top/mid"));
    Write("mem:/top/mid/leaf", "1");
    Write("mem:/top-sibling", "2"); // sorts between "top" and "top/"

    FileEntry top("mem:/top");
    EXPECT_FALSE(top.CreateDirectory());
    EXPECT_EQ(top.lastError, FileError::AlreadyExists);

    FileEntry renamed("mem:/Renamed");
    ASSERT_TRUE(top.owner->Move(top, renamed));
    EXPECT_EQ(Read("mem:/renamed/mid/leaf"), "1");
    EXPECT_FALSE(FileEntry("mem:/top/mid").Exists());
    EXPECT_EQ(List("mem:/", true), "mem:/Renamed/;mem:/Renamed/mid/;mem:/Renamed/mid/leaf;mem:/top-sibling;");

    EXPECT_FALSE(renamed.Delete(false));
    EXPECT_TRUE(renamed.Delete(true));
    EXPECT_EQ(List("mem:/", true), "mem:/top-sibling;");
}

TEST_F(MemoryFileSystemTest, FolderOpensAsAnEmptyFile)
{
    ASSERT_TRUE(CreateDirectory("mem:/dir"));
    FileAccessor file;
    ASSERT_TRUE(file.Open("mem:/dir", FileMode::Read));
    EXPECT_EQ(file.Size(), 0u);
    FileAccessor writer;
    EXPECT_FALSE(writer.Open("mem:/dir", FileMode::Write));
}
} // namespace
