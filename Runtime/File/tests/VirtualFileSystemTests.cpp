#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/File/HandlerChain.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/File/tests/FileTestFixture.h"

namespace
{
// Claims paths with its prefix; answers Exists for paths listed in `present`.
class PrefixHandler : public FileSystemHandler
{
public:
    PrefixHandler(const char* prefix, const char* name) : m_Prefix(prefix), m_Name(name) {}

    std::string present;

    bool Open(FileEntry& entry, FileMode, uint32_t) override
    {
        if (!Exists(entry))
            return false;
        entry.owner = this;
        entry.ioHandler = this;
        entry.handle = this;
        return true;
    }
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry& entry) override
    {
        entry.handle = nullptr;
        return true;
    }
    bool Seek(FileEntry&, int64_t, SeekOrigin) override { return false; }
    int64_t Position(FileEntry&) override { return 0; }
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry&) override { return 42; }
    bool CanHandlePath(const char* path) override { return strncmp(path, m_Prefix, strlen(m_Prefix)) == 0; }
    core::string ToAbsolutePath(const char* path) override { return core::string(path); }
    bool IsAbsolutePath(const char* path) override { return CanHandlePath(path); }
    void AttachEntry(FileEntry& entry) override
    {
        entry.owner = this;
        entry.ioHandler = this;
        ++attached;
    }
    void DetachEntry(FileEntry&) override { ++detached; }
    const char* GetName() override { return m_Name; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Enumerate(FileEntry&, FileList&, bool, uint64_t*, uint32_t) override { return false; }
    bool Exists(FileEntry& entry) override { return present.find(std::string(entry.path) + ";") != std::string::npos; }

    int attached = 0;
    int detached = 0;

private:
    const char* m_Prefix;
    const char* m_Name;
};

using VirtualFileSystemTest = FileSystemTest;

TEST_F(VirtualFileSystemTest, PathGoesToNewestMountedHandlerThatClaimsIt)
{
    VirtualFileSystem& fileSystem = *GetVirtualFileSystem();
    PrefixHandler resources("res:", "Resources");
    PrefixHandler broad("r", "Broad");
    ASSERT_TRUE(fileSystem.Mount(&broad));
    ASSERT_TRUE(fileSystem.Mount(&resources));

    static const struct
    {
        const char* path;
        const char* owner;
    } kCases[] = {
        // newest claimant wins over an older one that also claims
        {"res:icon.png", "Resources"},
        // only the older one claims
        {"readme.txt", "Broad"},
        // nobody claims: the root
        {"/tmp/x", "Local"},
        {"", "Local"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.path);
        FileEntry entry(c.path);
        ASSERT_NE(entry.owner, nullptr);
        EXPECT_STREQ(entry.owner->GetName(), c.owner);
    }

    // Unmounting the newest hands its paths back to the older claimant.
    EXPECT_TRUE(fileSystem.Unmount(&resources));
    EXPECT_STREQ(FileEntry("res:icon.png").owner->GetName(), "Broad");
    EXPECT_TRUE(fileSystem.Unmount(&broad));
}

TEST_F(VirtualFileSystemTest, MountTwiceAndUnmountUnknownFail)
{
    VirtualFileSystem& fileSystem = *GetVirtualFileSystem();
    PrefixHandler handler("x:", "X");
    EXPECT_FALSE(fileSystem.Mount(nullptr));
    EXPECT_TRUE(fileSystem.Mount(&handler));
    EXPECT_FALSE(fileSystem.Mount(&handler));
    EXPECT_TRUE(fileSystem.Unmount(&handler));
    EXPECT_FALSE(fileSystem.Unmount(&handler));
}

TEST_F(VirtualFileSystemTest, EntryAttachesAndDetachesItsOwner)
{
    PrefixHandler handler("x:", "X");
    ASSERT_TRUE(GetVirtualFileSystem()->Mount(&handler));
    {
        FileEntry a("x:/a");
        FileEntry b(a);  // copy attaches again
        FileEntry c("/elsewhere");
        c = a;           // re-assignment attaches to the new owner
        EXPECT_EQ(handler.attached, 3);
        EXPECT_EQ(c.owner, &handler);
        c = c;           // self-assignment changes nothing
        EXPECT_EQ(handler.attached, 3);
    }
    EXPECT_EQ(handler.detached, 3);
    GetVirtualFileSystem()->Unmount(&handler);
}

TEST_F(VirtualFileSystemTest, BackslashesBecomeSlashes)
{
    FileEntry entry("a\\b\\c");
    EXPECT_STREQ(entry.path, "a/b/c");
}

// A cut path could name another file: over-long paths are refused whole.
TEST_F(VirtualFileSystemTest, OverlongPathIsRefusedNotCut)
{
    std::string longest(kMaxPathLength, 'a');
    longest[0] = '/';
    FileEntry fits(longest.c_str());
    EXPECT_STREQ(fits.path, longest.c_str());
    EXPECT_NE(fits.owner, nullptr);

    std::string tooLong = longest + "b";
    FileEntry refused(tooLong.c_str());
    EXPECT_STREQ(refused.path, "");
    EXPECT_EQ(refused.owner, nullptr);
    EXPECT_EQ(refused.lastError, FileError::Unknown);
    EXPECT_FALSE(refused.Exists());
    EXPECT_FALSE(refused.CreateDirectory());

    // A file at the prefix that fits must stay untouched by a write aimed at
    // the longer path.
    FileAccessor accessor;
    EXPECT_FALSE(accessor.Open(tooLong.c_str(), FileMode::Write));

    core::string previous = GetVirtualFileSystem()->SetCurrentDirectory("/keep");
    GetVirtualFileSystem()->SetCurrentDirectory(tooLong.c_str());
    EXPECT_STREQ(GetVirtualFileSystem()->GetCurrentDirectory().c_str(), "/keep");
    GetVirtualFileSystem()->SetCurrentDirectory(previous.c_str());
}

TEST_F(VirtualFileSystemTest, ChainAsksNewestMemberFirst)
{
    PrefixHandler older("", "Older");
    PrefixHandler newer("", "Newer");
    older.present = "both;onlyOlder;";
    newer.present = "both;";
    HandlerChain chain;
    chain.Push(&older);
    chain.Push(&newer);

    FileEntry both;
    strcpy(both.path, "both");
    chain.AttachEntry(both);
    EXPECT_TRUE(chain.Exists(both));
    // The first member that opens takes the entry; later I/O bypasses the chain.
    ASSERT_TRUE(chain.Open(both, FileMode::Read, 0));
    EXPECT_EQ(both.owner, &newer);
    newer.Close(both);

    FileEntry onlyOlder;
    strcpy(onlyOlder.path, "onlyOlder");
    chain.AttachEntry(onlyOlder);
    ASSERT_TRUE(chain.Open(onlyOlder, FileMode::Read, 0));
    EXPECT_EQ(onlyOlder.owner, &older);
    older.Close(onlyOlder);

    // Nobody has it: size 0, not a folder, no time; close is harmless.
    FileEntry missing;
    strcpy(missing.path, "missing");
    chain.AttachEntry(missing);
    EXPECT_FALSE(chain.Open(missing, FileMode::Read, 0));
    EXPECT_EQ(chain.Size(missing), 0u);
    EXPECT_FALSE(chain.IsDirectory(missing));
    EXPECT_EQ(chain.GetLastModified(missing), 0u);
    EXPECT_TRUE(chain.Close(missing));
    // Routed by Exists: the member that has the file answers.
    EXPECT_EQ(chain.Size(both), 42u);
}

TEST_F(VirtualFileSystemTest, RelativePathsUseTheCurrentDirectory)
{
    VirtualFileSystem& fileSystem = *GetVirtualFileSystem();
    core::string previous = fileSystem.SetCurrentDirectory("/d/");
    EXPECT_STREQ(fileSystem.ToAbsolutePath("x").c_str(), "/d/x");
    EXPECT_STREQ(fileSystem.ToAbsolutePath("/abs").c_str(), "/abs");
    EXPECT_TRUE(fileSystem.IsAbsolutePath("/abs"));
    EXPECT_FALSE(fileSystem.IsAbsolutePath("rel"));
    fileSystem.SetCurrentDirectory(previous.c_str());
}

TEST_F(VirtualFileSystemTest, AccessorNeverOpenedClosesTrue)
{
    FileAccessor accessor;
    EXPECT_TRUE(accessor.Close());
}
} // namespace
