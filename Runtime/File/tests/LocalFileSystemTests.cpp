#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileList.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/LocalFileSystemPosix.h"
#include "Runtime/File/tests/FileTestFixture.h"

namespace
{
using LocalFileSystemTest = FileSystemTest;

void WriteText(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path.c_str())) << path;
}

std::string ReadText(const std::string& path)
{
    core::string bytes;
    if (!ReadAllBytes(path.c_str(), bytes))
        return "<missing>";
    return std::string(bytes.c_str(), bytes.size());
}

TEST(LocalFileSystemPaths, ParentAndLastComponent)
{
    LocalFileSystemPosix local;
    static const struct
    {
        const char* path;
        bool hasParent;
        const char* parent;
        const char* last;
    } kCases[] = {
        // the root has no parent
        {"/", false, "", ""},
        {"/a", true, "", "a"},
        // backslashes count as separators, trailing ones are ignored
        {"a\\b\\", true, "a", ""},
        {"a\\b", true, "a", "b"},
        {"a/b", true, "a", "b"},
        {"name", false, "", "name"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        core::string parent;
        EXPECT_EQ(local.GetParentDirectory(c.path, parent), c.hasParent);
        if (c.hasParent)
        {
            EXPECT_STREQ(parent.c_str(), c.parent);
        }
        EXPECT_STREQ(local.GetLastPathComponent(c.path), c.last);
    }
}

TEST_F(LocalFileSystemTest, ToAbsolutePathUsesHomeAndCurrentDirectory)
{
    LocalFileSystemPosix& local = static_cast<LocalFileSystemPosix&>(*GetVirtualFileSystem()->GetLocalFileSystem());
    const char* home = getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_STREQ(local.ToAbsolutePath("~").c_str(), home);
    EXPECT_STREQ(local.ToAbsolutePath("~/a").c_str(), (std::string(home) + "/a").c_str());
    core::string previous = GetVirtualFileSystem()->SetCurrentDirectory("/d/");
    EXPECT_STREQ(local.ToAbsolutePath("x").c_str(), "/d/x");
    GetVirtualFileSystem()->SetCurrentDirectory(previous.c_str());
}

// Each open mode by its meaning, against a file holding "old".
TEST_F(LocalFileSystemTest, OpenModes)
{
    static const struct
    {
        FileMode mode;
        const char* expected;
    } kCases[] = {
        {FileMode::Write, "new"},        // truncates
        {FileMode::Append, "oldnew"},    // writes at the end
        {FileMode::ReadWrite, "new"},    // keeps the file, writes from the start
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(int(c.mode));
        std::string path = Scratch("mode.txt");
        WriteText(path, "old");
        FileAccessor file;
        ASSERT_TRUE(file.Open(path.c_str(), c.mode));
        uint64_t written = 0;
        ASSERT_TRUE(file.Write(3, "new", &written));
        EXPECT_EQ(written, 3u);
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(ReadText(path), c.expected);
    }

    // ReadWrite on a missing file creates it empty.
    std::string created = Scratch("created.txt");
    FileAccessor file;
    ASSERT_TRUE(file.Open(created.c_str(), FileMode::ReadWrite));
    EXPECT_EQ(file.Size(), 0u);
}

TEST_F(LocalFileSystemTest, ReadFailures)
{
    FileAccessor missing;
    EXPECT_FALSE(missing.Open(Scratch("missing").c_str(), FileMode::Read));
    EXPECT_EQ(missing.GetEntry().lastError, FileError::NotFound);
    EXPECT_TRUE(missing.Close()); // frees the handle of the failed open

    std::string path = Scratch("two.txt");
    WriteText(path, "ab");
    FileAccessor file;
    ASSERT_TRUE(file.Open(path.c_str(), FileMode::Read));
    char buffer[8];
    uint64_t got = 0;
    ASSERT_TRUE(file.Read(8, buffer, &got));
    EXPECT_EQ(got, 2u);
    EXPECT_FALSE(file.Read(8, buffer, &got)); // end of file
    EXPECT_EQ(got, 0u);
    ASSERT_TRUE(file.ReadAt(1, 1, buffer, &got));
    EXPECT_EQ(buffer[0], 'b');
}

TEST_F(LocalFileSystemTest, CreateAndDeleteFolders)
{
    FileEntry folder(Scratch("f").c_str());
    EXPECT_TRUE(folder.CreateDirectory());
    EXPECT_FALSE(folder.CreateDirectory());
    EXPECT_EQ(folder.lastError, FileError::AlreadyExists);

    WriteText(Scratch("f/child"), "x");
    EXPECT_FALSE(folder.Delete(false));
    EXPECT_TRUE(folder.Exists());
    EXPECT_TRUE(folder.Delete(true));
    EXPECT_FALSE(folder.Exists());

    // A link to a folder goes as a link; its target stays.
    ASSERT_TRUE(CreateDirectory(Scratch("target").c_str()));
    WriteText(Scratch("target/kept"), "x");
    ASSERT_EQ(symlink(Scratch("target").c_str(), Scratch("link").c_str()), 0);
    FileEntry link(Scratch("link").c_str());
    EXPECT_TRUE(link.Delete(true));
    EXPECT_FALSE(link.Exists());
    EXPECT_EQ(ReadText(Scratch("target/kept")), "x");
}

TEST_F(LocalFileSystemTest, EnumerateFilters)
{
    for (const char* folder : {"d", "d/.git", "d/CVS", "d/x.tmp", "d/sub"})
        ASSERT_TRUE(CreateDirectory(Scratch(folder).c_str()));
    WriteText(Scratch("d/backup~"), "1");
    WriteText(Scratch("d/a.TMP"), "22");
    WriteText(Scratch("d/plain"), "333");
    WriteText(Scratch("d/.hidden"), "4444");
    WriteText(Scratch("d/sub/deep"), "55555");

    static const struct
    {
        uint32_t filter;
        const char* expected; // sorted names, ';'-terminated
    } kCases[] = {
        {0, ".git;.hidden;CVS;a.TMP;backup~;plain;sub;x.tmp;"},
        // hidden names, "cvs" in any case and backups
        {FileListFilter::kSkipIgnored, "a.TMP;plain;sub;x.tmp;"},
        // temporary files only, not folders
        {FileListFilter::kSkipTempFiles, ".git;.hidden;CVS;backup~;plain;sub;x.tmp;"},
        // hidden files and visible folders: a hidden folder stays
        {FileListFilter::kSkipHiddenFiles | FileListFilter::kSkipVisibleFolders, ".git;a.TMP;backup~;plain;"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.filter);
        std::set<core::string> names;
        GetFolderContentsAtPath(Scratch("d").c_str(), c.filter, names, FolderNaming::RelativeToBase, Scratch("d").c_str());
        std::string joined;
        for (const core::string& name : names)
            joined += std::string(name.c_str()) + ";";
        EXPECT_EQ(joined, c.expected);
    }

    // Size mode lists nothing and adds the file sizes, below folders when asked.
    FileEntry folder(Scratch("d").c_str());
    FileList list;
    uint64_t total = 0;
    ASSERT_TRUE(folder.owner->Enumerate(folder, list, false, &total, FileListFilter::kSizeOnly));
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(total, 1u + 2 + 3 + 4);
    total = 0;
    ASSERT_TRUE(folder.owner->Enumerate(folder, list, true, &total, FileListFilter::kSizeOnly));
    EXPECT_EQ(total, 1u + 2 + 3 + 4 + 5);
}

// A listing that would have to cut a child's path fails instead, so no
// caller copies or deletes a partial folder unknowingly.
TEST_F(LocalFileSystemTest, EnumerateRefusesOverlongChildPaths)
{
    std::string deep = Scratch("");
    std::string component(200, 'n');
    while (deep.size() + component.size() + 1 <= kMaxPathLength)
    {
        deep += "/" + component;
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    std::string tooLong = deep + "/" + component; // past the limit
    ASSERT_EQ(mkdir(tooLong.c_str(), 0755), 0);

    FileEntry folder(deep.c_str());
    ASSERT_NE(folder.owner, nullptr);
    FileList list;
    uint64_t total = 0;
    EXPECT_FALSE(folder.owner->Enumerate(folder, list, false, &total, 0));
    EXPECT_EQ(list.size(), 0u);
}

TEST_F(LocalFileSystemTest, ExclusiveLockIsSeenByOthers)
{
    std::string path = Scratch("lock");
    WriteText(path, "x");
    FileEntry holder(path.c_str());
    EXPECT_FALSE(IsFileLocked(path.c_str()));
    ASSERT_TRUE(holder.Lock(LockKind::Exclusive));
    EXPECT_TRUE(IsFileLocked(path.c_str()));
    // A folder is locked when a child is.
    EXPECT_TRUE(IsFileLocked(m_Scratch.c_str()));
    FileEntry other(path.c_str());
    EXPECT_FALSE(other.Lock(LockKind::Exclusive)); // never waits
    ASSERT_TRUE(holder.Lock(LockKind::Release));
    EXPECT_FALSE(IsFileLocked(path.c_str()));
}

TEST_F(LocalFileSystemTest, CopyKeepsContentsAndPermissions)
{
    std::string source = Scratch("script.sh");
    std::string bytes(200000, 'q'); // several copy buffers
    WriteText(source, bytes);
    ASSERT_EQ(chmod(source.c_str(), 0750), 0);
    FileEntry from(source.c_str());
    FileEntry to(Scratch("copy.sh").c_str());
    ASSERT_TRUE(from.owner->Copy(from, to));
    EXPECT_EQ(ReadText(Scratch("copy.sh")), bytes);
    struct stat info;
    ASSERT_EQ(stat(Scratch("copy.sh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0750u);
}

TEST_F(LocalFileSystemTest, AvailableDiskSpace)
{
    uint64_t bytes = 0;
    EXPECT_TRUE(GetVirtualFileSystem()->GetAvailableDiskSpace(m_Scratch.c_str(), &bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(GetVirtualFileSystem()->GetAvailableDiskSpace(Scratch("missing").c_str(), &bytes));
}
} // namespace

#include <sys/xattr.h>

#include "PlatformDependent/iPhonePlayer/PlatformPaths.h"

namespace
{
// The local handler the file system makes drives the backup exclusion from
// file flags 1 and 8.
TEST_F(LocalFileSystemTest, FileFlagsDriveTheBackupExclusion)
{
    std::string path = Scratch("cached");
    WriteText(path, "x");
    auto excluded = [&] { return getxattr(path.c_str(), kExcludedFromBackupAttribute, nullptr, 0) >= 0; };

    static const struct
    {
        uint32_t mask;
        uint32_t value;
        bool excludedAfter;
    } kSteps[] = {
        {10, 10, true},  // value has bit 8: set
        {1, 0, true},    // clearing bit 1 alone keeps an exclusion
        {8, 0, false},   // mask bit 8 without value: removed
        {3, 3, true},    // value bit 1: set
        {4, 0, true},    // neither bit in the mask: nothing changes
        {11, 2, false},  // mask has bit 8, value neither: removed
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.mask * 100 + step.value);
        SetFileFlags(path.c_str(), step.mask, step.value);
        EXPECT_EQ(excluded(), step.excludedAfter);
    }
}
} // namespace
