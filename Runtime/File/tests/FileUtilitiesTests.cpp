#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include <chrono>

#include "Runtime/File/File.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileFaultInjection.h"
#include "Runtime/File/FileList.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/tests/FileTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class FileUtilitiesTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        GetVirtualFileSystem()->AcquireMemoryFileSystem();
    }
    void TearDown() override
    {
        GetVirtualFileSystem()->ReleaseMemoryFileSystem();
        FileSystemTest::TearDown();
    }

    static void Write(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path.c_str())) << path;
    }
    static std::string Read(const std::string& path)
    {
        core::string bytes;
        if (!ReadAllBytes(path.c_str(), bytes))
            return "<missing>";
        return std::string(bytes.c_str(), bytes.size());
    }
    // A small tree: a/one, a/sub/two, a/sub/three.
    static void MakeTree(const std::string& root)
    {
        ASSERT_TRUE(CreateDirectoryRecursive((root + "/sub").c_str()));
        Write(root + "/one", "1");
        Write(root + "/sub/two", "22");
        Write(root + "/sub/three", "333");
    }
    static void ExpectTree(const std::string& root)
    {
        SCOPED_TRACE(root);
        EXPECT_EQ(Read(root + "/one"), "1");
        EXPECT_EQ(Read(root + "/sub/two"), "22");
        EXPECT_EQ(Read(root + "/sub/three"), "333");
    }
};

TEST_F(FileUtilitiesTest, DirectoriesAndWholeFiles)
{
    EXPECT_TRUE(CreateDirectoryRecursive(Scratch("a/b/c").c_str()));
    EXPECT_TRUE(IsDirectoryCreated(Scratch("a/b").c_str()));
    EXPECT_TRUE(CreateDirectory(Scratch("a").c_str())); // exists as a folder
    Write(Scratch("file"), "");
    EXPECT_FALSE(CreateDirectory(Scratch("file").c_str())); // exists as a file
    EXPECT_TRUE(IsFileCreated(Scratch("file").c_str()));
    EXPECT_FALSE(IsFileOrDirectoryCreated(""));

    core::string bytes("stale");
    EXPECT_TRUE(ReadAllBytes(Scratch("file").c_str(), bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadAllBytes(Scratch("missing").c_str(), bytes));

    EXPECT_TRUE(CreateTemporaryCacheDirectory(Scratch("tmp-").c_str(), 0).empty());
    core::string made = CreateTemporaryCacheDirectory(Scratch("tmp-").c_str(), 3);
    EXPECT_EQ(made.size(), Scratch("tmp-").size() + 32);
    EXPECT_TRUE(IsDirectoryCreated(made.c_str()));
}

TEST_F(FileUtilitiesTest, CopyFolderReplacingTarget)
{
    MakeTree(Scratch("a"));
    ASSERT_TRUE(CreateDirectory(Scratch("b").c_str()));
    Write(Scratch("b/old"), "gone");
    FileEntry source(Scratch("a").c_str());
    FileEntry target(Scratch("b").c_str());
    ASSERT_TRUE(CopyFileOrDirectory(source, target, FileCopyOptions::kReplaceTarget));
    ExpectTree(Scratch("b"));
    EXPECT_FALSE(IsFileCreated(Scratch("b/old").c_str()));

    // Across handlers the bytes are streamed.
    FileEntry memory("mem:/tree");
    ASSERT_TRUE(CopyFileOrDirectory(source, memory, 0));
    ExpectTree("mem:/tree");
}

TEST_F(FileUtilitiesTest, MoveRenamesOnOneDiskAndCopiesAcrossHandlers)
{
    Write(Scratch("f"), "data");
    FileEntry source(Scratch("f").c_str());
    FileEntry renamed(Scratch("g").c_str());
    ASSERT_TRUE(MoveFileOrDirectory(source, renamed, 0));
    EXPECT_EQ(Read(Scratch("g")), "data");
    EXPECT_FALSE(source.Exists());

    MakeTree("mem:/tree");
    FileEntry memoryTree("mem:/tree");
    FileEntry diskTree(Scratch("tree").c_str());
    ASSERT_TRUE(MoveFileOrDirectory(memoryTree, diskTree, 0));
    ExpectTree(Scratch("tree"));
    EXPECT_FALSE(memoryTree.Exists());
    EXPECT_FALSE(FileEntry("mem:/tree.tmp").Exists());
}

TEST_F(FileUtilitiesTest, BackupIsKeptUntilTheCopyHasSucceeded)
{
    // Success: the old target goes, and with it the backup.
    Write("mem:/new", "new");
    Write(Scratch("target"), "old");
    FileEntry source("mem:/new");
    FileEntry target(Scratch("target").c_str());
    ASSERT_TRUE(MoveFileOrDirectory(source, target, FileCopyOptions::kBackupTarget));
    EXPECT_EQ(Read(Scratch("target")), "new");
    EXPECT_FALSE(IsFileOrDirectoryCreated(Scratch("target.bak").c_str()));

    // The copy fails half-way: the backup comes back as the target.
    std::string big(300000, 'b'); // several copy buffers
    Write("mem:/big", big);
    FileEntry bigSource("mem:/big");
    FailNthFileOperation(FileOperation::Write, 3);
    EXPECT_FALSE(MoveFileOrDirectory(bigSource, target, FileCopyOptions::kBackupTarget));
    EXPECT_EQ(Read(Scratch("target")), "new");
    EXPECT_EQ(Read("mem:/big"), big);
    EXPECT_FALSE(IsFileOrDirectoryCreated(Scratch("target.bak").c_str()));
}

// The source folder loses part of its files before the delete fails: the
// rollback must bring the files back with their contents.
TEST_F(FileUtilitiesTest, FailedFolderDeleteRestoresContents)
{
    // Delete calls count the folder first, then each child as it goes.
    for (uint32_t failingDelete : {2u, 3u, 4u})
    {
        SCOPED_TRACE(failingDelete);
        MakeTree(Scratch("src"));
        FileEntry source(Scratch("src").c_str());
        FileEntry target("mem:/dst");
        FailNthFileOperation(FileOperation::Delete, failingDelete);
        LogCapture log;
        EXPECT_FALSE(MoveFileOrDirectory(source, target, 0));
        ResetFileFaults();
        ExpectTree(Scratch("src"));
        EXPECT_FALSE(target.Exists());
        EXPECT_EQ(log.Count(), 0u);
        DeleteFileOrDirectoryRecursive(Scratch("src").c_str());
        DeleteFileOrDirectoryRecursive(Scratch("src.tmp").c_str());
    }
}

// Fault sweep: whichever write fails, the move either succeeds or leaves the
// source whole and no partial target; never a crash or a leak.
TEST_F(FileUtilitiesTest, MoveSurvivesAFailureAtEveryWrite)
{
    for (uint32_t n = 1; n <= 6; ++n)
    {
        SCOPED_TRACE(n);
        MakeTree(Scratch("src"));
        FileEntry source(Scratch("src").c_str());
        FileEntry target("mem:/dst");
        FailNthFileOperation(FileOperation::Write, n);
        bool moved = MoveFileOrDirectory(source, target, 0);
        ResetFileFaults();
        if (moved)
        {
            ExpectTree("mem:/dst");
            EXPECT_FALSE(source.Exists());
        }
        else
        {
            ExpectTree(Scratch("src"));
            EXPECT_FALSE(target.Exists());
        }
        DeleteFileOrDirectoryRecursive(Scratch("src").c_str());
        DeleteFileOrDirectoryRecursive("mem:/dst");
    }
}
} // namespace

namespace
{
using FileObjectTest = FileSystemTest;

TEST_F(FileObjectTest, TracksPositionAndRetriesBusyFiles)
{
    std::string path = Scratch("f");
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), FileMode::Write));
    EXPECT_TRUE(file.Write("abcdef", 6));
    EXPECT_EQ(file.GetPosition(), 6u);
    ASSERT_TRUE(file.Close());

    ASSERT_TRUE(file.Open(path.c_str(), FileMode::Read));
    char buffer[4] = {};
    EXPECT_EQ(file.ReadAt(2, buffer, 3), 3u);
    EXPECT_STREQ(buffer, "cde");
    EXPECT_EQ(file.GetPosition(), 5u);
    EXPECT_EQ(file.GetLength(), 6u);
    EXPECT_TRUE(file.Lock(LockKind::Exclusive));
    EXPECT_TRUE(IsFileLocked(path.c_str()));
    EXPECT_TRUE(file.Close()); // gives the lock up too
    EXPECT_FALSE(IsFileLocked(path.c_str()));

    // A missing file is tried five times (four pauses of 0.2 s).
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file.Open(Scratch("missing").c_str(), FileMode::Read, FileOpenOptions::kRetryWhenBusy));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(790));
    EXPECT_FALSE(file.IsOpen());
}

// Opening again lets go of the previous file's lock, as Close does: the lock
// holds a descriptor of its own that would otherwise stay open and locked.
TEST_F(FileObjectTest, ReopeningGivesUpThePreviousLock)
{
    std::string first = Scratch("locked");
    std::string second = Scratch("next");
    ASSERT_TRUE(WriteBytesToFile("x", 1, first.c_str()));
    ASSERT_TRUE(WriteBytesToFile("y", 1, second.c_str()));
    File file;
    ASSERT_TRUE(file.Open(first.c_str(), FileMode::Read));
    ASSERT_TRUE(file.Lock(LockKind::Exclusive));
    ASSERT_TRUE(IsFileLocked(first.c_str()));
    ASSERT_TRUE(file.Open(second.c_str(), FileMode::Read));
    EXPECT_FALSE(IsFileLocked(first.c_str()));
}
} // namespace

namespace
{
// Objects read before the file systems start (the engine-core fuzz target
// reads references into files without any) resolve paths as they are
// instead of calling through the missing file system.
TEST(FileUtilitiesWithoutFileSystem, PathsStayAsTheyAre)
{
    ASSERT_EQ(GetVirtualFileSystem(), nullptr);
    EXPECT_EQ(std::string(PathToAbsolutePath("library/default resources").c_str()),
              "library/default resources");
    EXPECT_FALSE(IsAbsoluteFilePath("level0"));
    EXPECT_TRUE(IsAbsoluteFilePath("/tmp/level0"));
}
} // namespace
