#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/Archive/ArchiveFileSystem.h"
#include "Runtime/File/Archive/ArchiveReadFile.h"
#include "Runtime/File/Archive/ArchiveStorageReader.h"
#include "Runtime/File/Archive/ArchiveStorageWriter.h"
#include "Runtime/File/Archive/tests/ArchiveTestUtilities.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileList.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogCapture.h"

using namespace archivetest;

namespace
{
class ArchiveFileSystemTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_FileSystem = new ArchiveFileSystem(kMemFile, "archive:/");
        ASSERT_TRUE(GetVirtualFileSystem()->Mount(m_FileSystem));
    }
    void TearDown() override
    {
        GetVirtualFileSystem()->Unmount(m_FileSystem);
        delete m_FileSystem;
        FileSystemTest::TearDown();
    }

    // Each archive in a folder of its own: a mounted archive's folder is
    // claimed by the handler, so a sibling could not be opened from disk.
    std::string Put(const std::string& name, const Bytes& bytes)
    {
        const std::string folder = Scratch(name + ".d");
        EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string path = folder + "/" + name;
        WriteFile(path, bytes);
        return path;
    }

    // The node's whole contents through an accessor, read in pieces.
    static Bytes ReadNode(const std::string& path, size_t piece = 1 << 20)
    {
        FileAccessor file;
        Bytes out;
        if (!file.Open(path.c_str(), FileMode::Read))
            return {0xEE};
        Bytes chunk(piece);
        uint64_t got = 0;
        while (file.Read(piece, chunk.data(), &got) && got > 0)
            out.insert(out.end(), chunk.begin(), chunk.begin() + got);
        file.Close();
        return out;
    }

    static ArchiveStorageReader* OpenReader(const std::string& path)
    {
        ArchiveStorageReader* reader = BRUME_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        if (reader->ReadHeader(FileEntry(path.c_str())) != kArchiveReadSuccess)
        {
            reader->Release();
            return nullptr;
        }
        return reader;
    }

    ArchiveFileSystem* m_FileSystem = nullptr;
};

// Written with LZ4 blocks, a raw (incompressible) block and a short last block.
TEST_F(ArchiveFileSystemTest, WrittenArchiveMountsAndReadsBackByteIdentical)
{
    const Bytes text = MakeData(300000, 3);
    const Bytes noise = MakeNoise(131072, 4);
    const std::string path = Put("bundle.brume3d", {});
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Create(path.c_str(), false));
    ASSERT_TRUE(writer.BeginBlock(false, 2, 1, 131072));
    ASSERT_TRUE(writer.AddData(text.data(), text.size()));
    ASSERT_TRUE(writer.AddData(noise.data(), noise.size()));
    ASSERT_TRUE(writer.AddNode("CAB-text", 4, 0, text.size()));
    ASSERT_TRUE(writer.AddNode("media/noise.resource", 0, text.size(), noise.size()));
    ASSERT_TRUE(writer.AddNode("media", NodeFlag_Directory, text.size() + noise.size(), 0));
    uint32_t crc = 1;
    ASSERT_TRUE(writer.Finish(&crc));
    EXPECT_EQ(crc, 0u);
    // 431072 bytes cut at 131072; the last block is pure noise, stored raw.
    const dynamic_array<ArchiveBlock>& blocks = writer.GetBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].GetCompression(), 2u);
    EXPECT_LT(blocks[0].compressedSize, blocks[0].uncompressedSize);
    EXPECT_EQ(blocks[3].uncompressedSize, 37856u);
    EXPECT_EQ(blocks[3].GetCompression(), 0u);
    EXPECT_EQ(blocks[3].compressedSize, blocks[3].uncompressedSize);

    ASSERT_TRUE(m_FileSystem->MountArchive(path.c_str(), "m/"));
    EXPECT_TRUE(ReadNode("archive:/m/CAB-text", 4096) == text);
    EXPECT_TRUE(ReadNode("archive:/m/media/noise.resource") == noise);
    EXPECT_TRUE(FileEntry("archive:/m/media").IsDirectory());
    EXPECT_FALSE(FileEntry("archive:/m/CAB-text").IsDirectory());
    EXPECT_EQ(FileEntry("archive:/m/CAB-text").Size(), text.size());
    EXPECT_FALSE(FileEntry("archive:/m/missing").Exists());
    // Paths under the archive's own folder resolve too.
    EXPECT_TRUE(FileEntry((Scratch("bundle.brume3d.d/m/CAB-text")).c_str()).Exists());

    // Mounting the same path again fails and leaves the first mount as it was.
    LogCapture log;
    EXPECT_FALSE(m_FileSystem->MountArchive(path.c_str(), "other/"));
    EXPECT_TRUE(FileEntry("archive:/m/CAB-text").Exists());
    EXPECT_FALSE(FileEntry("archive:/other/CAB-text").Exists());
}

TEST_F(ArchiveFileSystemTest, LzmaBlocksAndLegacyStreamsReadBack)
{
    const Bytes data = MakeData(200000, 5);
    // LZMA blocks encoded with the SDK, table compressed with LZ4 at the end.
    Options options;
    options.tableAtEnd = true;
    options.tableCodec = 2;
    const std::string lzma = Put("lzma.bundle", BuildArchive(MakeBlocks(data, 65536, 1), {{"all", 0, data.size(), 4}}, options));
    // A streamed LZMA block (the whole data as one stream with end mark).
    Block streamed{LzmaEncode(data.data(), data.size(), true), uint32_t(data.size()), BlockFlag_Streamed | 1};
    const std::string stream = Put("stream.bundle", BuildArchive({streamed}, {{"all", 0, data.size(), 4}}));
    // The older stream kind, encoded with liblzma's "alone" encoder.
    const Bytes legacy = BuildLegacyStream({{"CAB-a", data}, {"b.resource", MakeData(5000, 6)}});
    const Bytes alone = LzmaAloneEncode(legacy.data(), legacy.size());
    const std::string web = Put("web.bundle", BuildLegacyArchive("BrumeWeb", 3, alone, uint32_t(legacy.size())));
    const std::string raw = Put("raw.bundle", BuildLegacyArchive("BrumeRaw", 4, legacy, uint32_t(legacy.size())));

    ASSERT_TRUE(m_FileSystem->MountArchive(lzma.c_str(), "lzma/"));
    EXPECT_TRUE(ReadNode("archive:/lzma/all", 10000) == data);
    ASSERT_TRUE(m_FileSystem->MountArchive(stream.c_str(), "stream/"));
    EXPECT_TRUE(ReadNode("archive:/stream/all", 7000) == data);
    ASSERT_TRUE(m_FileSystem->MountArchive(raw.c_str(), "raw/"));
    EXPECT_TRUE(ReadNode("archive:/raw/CAB-a", 3000) == data);

    // The web stream's directory shows once its first bytes are read.
    ArchiveStorageReader* reader = OpenReader(web);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->IsDirectoryComplete());
    EXPECT_TRUE(reader->HasStreamedCompressedBlocks());
    Bytes all(legacy.size());
    uint64_t got = 0;
    ASSERT_TRUE(reader->Read(0, 20, all.data(), &got));
    ASSERT_TRUE(reader->Read(20, all.size() - 20, all.data() + 20, &got));
    EXPECT_TRUE(all == legacy);
    ASSERT_TRUE(reader->IsDirectoryComplete());
    ASSERT_EQ(reader->GetNodes().size(), 2u);
    EXPECT_STREQ(reader->GetNodes()[1].path.c_str(), "b.resource");
    EXPECT_EQ(reader->GetNodes()[0].flags, 4u);
    reader->ReleaseFile();
    reader->Release();
}

class ReaderTest : public ArchiveFileSystemTest
{
protected:
    void SetUp() override
    {
        ArchiveFileSystemTest::SetUp();
        data = MakeData(400000, 9);
        std::vector<Block> blocks = MakeBlocks(data, 100000, 2);
        m_Path = Put("r.bundle", BuildArchive(blocks, {{"n", 0, data.size(), 0}, {"tail", 399990, 10, 0}}));
        reader = OpenReader(m_Path);
        ASSERT_NE(reader, nullptr);
    }
    void TearDown() override
    {
        reader->ReleaseFile();
        reader->Release();
        ArchiveFileSystemTest::TearDown();
    }
    Bytes ReadRange(uint64_t offset, uint64_t size)
    {
        Bytes out(size);
        uint64_t got = 0;
        if (!reader->Read(offset, size, out.data(), &got))
            return {0xEE};
        out.resize(got);
        return out;
    }
    Bytes Expected(uint64_t offset, uint64_t size) { return Bytes(data.begin() + offset, data.begin() + offset + size); }

    Bytes data;
    std::string m_Path;
    ArchiveStorageReader* reader = nullptr;
};

TEST_F(ReaderTest, RangesAcrossBlocksAndTheEnd)
{
    struct Case
    {
        const char* name;
        uint64_t offset, size, delivered;
    };
    static const Case kCases[] = {
        {"straddles blocks 0 and 1", 99995, 10, 10},
        {"whole block", 100000, 100000, 100000},
        {"whole blocks and parts", 50000, 300000, 300000},
        {"past the end is cut", 399000, 5000, 1000},
        {"last byte", 399999, 1, 1},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ReadRange(c.offset, c.size) == Expected(c.offset, c.delivered));
    }
    uint8_t byte;
    uint64_t got = 7;
    EXPECT_FALSE(reader->Read(400000, 1, &byte, &got));
    EXPECT_EQ(got, 0u);
}

TEST_F(ReaderTest, SharedSlotsAndConcurrentReaders)
{
    // Parts of one block share a decoded slot; the idle slot is reused for
    // the next block.
    EXPECT_TRUE(ReadRange(10, 100) == Expected(10, 100));
    EXPECT_TRUE(ReadRange(5000, 100) == Expected(5000, 100));
    EXPECT_EQ(reader->GetCacheSlotCount(), 1u);
    EXPECT_TRUE(ReadRange(150000, 100) == Expected(150000, 100));
    EXPECT_EQ(reader->GetCacheSlotCount(), 1u);

    // Four threads reading small random ranges all see the right bytes.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&, t] {
            uint32_t state = 77 + t;
            Bytes out(4096);
            for (int i = 0; i < 300; ++i)
            {
                state = state * 1664525u + 1013904223u;
                const uint64_t offset = state % (data.size() - out.size());
                uint64_t got = 0;
                if (!reader->Read(offset, out.size(), out.data(), &got) || got != out.size() ||
                    memcmp(out.data(), data.data() + offset, out.size()) != 0)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(reader->GetCacheSlotCount(), 4u);
}

// The open archive's file is mapped; cut short underneath, the blocks it no
// longer holds fail to read (touching their pages would kill the process)
// while the rest still reads.
TEST_F(ReaderTest, FileCutShortWhileOpen)
{
    EXPECT_TRUE(ReadRange(0, 10) == Expected(0, 10));
    // Blocks 0 and 1 stay whole, block 2 is cut in the middle, block 3 gone.
    const ArchiveLayout& layout = reader->GetLayout();
    const off_t cut = off_t(layout.dataStart + layout.compressedEnds[2] + 10);
    ASSERT_LT(uint64_t(cut), ReadFile(m_Path).size());
    ASSERT_EQ(truncate(m_Path.c_str(), cut), 0);
    EXPECT_TRUE(ReadRange(100010, 50) == Expected(100010, 50));
    // A short file read ends the read with what was delivered: nothing.
    EXPECT_TRUE(ReadRange(350000, 4096).empty());
    EXPECT_TRUE(ReadRange(200000, 100000).empty());
    EXPECT_TRUE(ReadRange(150000, 100000) == Expected(150000, 50000));
}

TEST_F(ArchiveFileSystemTest, StreamedBlockReadBackwardsRestarts)
{
    const Bytes data = MakeData(300000, 11);
    Block streamed{LzmaEncode(data.data(), data.size(), true), uint32_t(data.size()), BlockFlag_Streamed | 1};
    const std::string path = Put("s.bundle", BuildArchive({streamed}, {{"n", 0, data.size(), 0}}));
    ArchiveStorageReader* reader = OpenReader(path);
    ASSERT_NE(reader, nullptr);
    // Forward, far forward, then back to the start and into the middle.
    const uint64_t offsets[] = {1000, 70000, 250000, 5, 131000};
    for (uint64_t offset : offsets)
    {
        SCOPED_TRACE(offset);
        Bytes out(3000);
        uint64_t got = 0;
        ASSERT_TRUE(reader->Read(offset, out.size(), out.data(), &got));
        EXPECT_EQ(got, out.size());
        EXPECT_EQ(0, memcmp(out.data(), data.data() + offset, out.size()));
    }
    reader->ReleaseFile();
    reader->Release();
}

TEST_F(ArchiveFileSystemTest, ReadFileWindowAndSeek)
{
    const Bytes data = MakeData(1000);
    const std::string path = Put("w.bundle", BuildArchive(MakeBlocks(data, 300, 2), {{"n", 100, 500, 0}}));
    ASSERT_TRUE(m_FileSystem->MountArchive(path.c_str()));
    FileAccessor file;
    ASSERT_TRUE(file.Open("archive:/n", FileMode::Read));
    uint8_t buffer[600];
    uint64_t got = 9;
    EXPECT_FALSE(file.ReadAt(501, 10, buffer, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(file.ReadAt(500, 10, buffer, &got));
    EXPECT_EQ(got, 0u);
    ASSERT_TRUE(file.ReadAt(490, 600, buffer, &got));
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(0, memcmp(buffer, data.data() + 590, 10));
    EXPECT_EQ(file.Position(), 500);

    struct Case
    {
        int64_t offset;
        SeekOrigin origin;
        bool ok;
        int64_t position; // after the seek
    };
    static const Case kCases[] = {
        {10, SeekOrigin::Begin, true, 10},
        {5, SeekOrigin::Current, true, 15},
        {-15, SeekOrigin::Current, true, 0},
        {-1, SeekOrigin::Current, false, 0},
        // the end itself is refused, the last byte is not
        {0, SeekOrigin::End, false, 0},
        {1, SeekOrigin::End, true, 499},
        {500, SeekOrigin::Begin, false, 499},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.ok);
        EXPECT_EQ(file.Position(), c.position);
    }
    ASSERT_TRUE(file.Read(10, buffer, &got));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(buffer[0], data[599]);
    uint64_t written = 5;
    EXPECT_FALSE(file.Write(1, buffer, &written));
    EXPECT_FALSE(FileAccessor().Open("archive:/n", FileMode::Write));
    file.Close();
}

TEST_F(ArchiveFileSystemTest, ReadersMountedTogetherAndRemoved)
{
    const Bytes data = MakeData(100);
    ArchiveStorageReader* first = OpenReader(Put("1.bundle", BuildArchive(MakeBlocks(data, 100, 0), {{"k", 0, 100, 0}, {"only1", 0, 1, 0}})));
    ArchiveStorageReader* second = OpenReader(Put("2.bundle", BuildArchive(MakeBlocks(data, 100, 0), {{"k", 0, 50, 0}})));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(m_FileSystem->HasReaders());
    m_FileSystem->AddReader(first);
    m_FileSystem->AddReader(second);
    EXPECT_EQ(FileEntry("archive:/k").Size(), 50u); // the later mount wins
    // Unmounting the first takes its keys away, even the one the second now owns.
    m_FileSystem->RemoveReader(first);
    EXPECT_FALSE(FileEntry("archive:/k").Exists());
    EXPECT_FALSE(FileEntry("archive:/only1").Exists());
    EXPECT_TRUE(m_FileSystem->HasReaders());
    m_FileSystem->RemoveReader(second);
    EXPECT_FALSE(m_FileSystem->HasReaders());
    for (ArchiveStorageReader* reader : {first, second})
    {
        reader->ReleaseFile();
        reader->Release();
    }
}

TEST_F(ArchiveFileSystemTest, StorageLocationOnlyForStoredBlocks)
{
    const Bytes data = MakeData(5000);
    std::vector<Block> blocks = MakeBlocks(data, 2000, 0);
    std::vector<Block> packed = MakeBlocks(data, 5000, 2);
    blocks.insert(blocks.end(), packed.begin(), packed.end());
    const std::string path = Put("loc.bundle", BuildArchive(blocks, {{"raw", 1500, 3000, 0}, {"lz4", 5000, 5000, 0}}));
    ASSERT_TRUE(m_FileSystem->MountArchive(path.c_str()));
    core::string file;
    uint64_t offset = 0, size = 0;
    FileEntry raw("archive:/raw");
    ASSERT_TRUE(raw.GetStorageLocation(file, &offset, &size));
    EXPECT_STREQ(file.c_str(), path.c_str());
    EXPECT_EQ(size, 3000u);
    const Bytes bytes = ReadFile(path);
    ASSERT_LE(offset + size, bytes.size());
    EXPECT_EQ(0, memcmp(bytes.data() + offset, data.data() + 1500, 3000));
    FileEntry lz4("archive:/lz4");
    EXPECT_FALSE(lz4.GetStorageLocation(file, &offset, &size));
}

TEST_F(ArchiveFileSystemTest, Enumerate)
{
    const Bytes data = MakeData(10);
    const std::string path = Put("e.bundle", BuildArchive(MakeBlocks(data, 10, 0),
                                                          {{"a", 0, 0, NodeFlag_Directory},
                                                           {"a/x.tmp", 0, 1, 0},
                                                           {"a/.hidden", 1, 1, 0},
                                                           {"a/sub", 2, 0, NodeFlag_Directory},
                                                           {"a/sub/deep", 2, 1, 0},
                                                           {"ab", 3, 1, 0},
                                                           {"b", 4, 1, 0}}));
    ASSERT_TRUE(m_FileSystem->MountArchive(path.c_str()));
    auto list = [&](const char* folder, bool recursive, uint32_t filter) {
        FileList out;
        FileEntry entry(folder);
        if (!m_FileSystem->Enumerate(entry, out, recursive, nullptr, filter))
            return std::string("<failed>");
        std::string joined;
        for (size_t i = 0; i < out.size(); ++i)
            joined += std::string(out[i].path) + (out[i].isDirectory ? "/;" : ";");
        return joined;
    };
    const std::string folder = Scratch("e.bundle.d/");
    struct Case
    {
        std::string folder;
        bool recursive;
        uint32_t filter;
        std::string expected;
    };
    const Case kCases[] = {
        {"a", false, 0, "a/.hidden;a/sub/;a/x.tmp;"},
        {"a/", true, 0, "a/.hidden;a/sub/;a/sub/deep;a/x.tmp;"},
        // "ab" sorts among the keys under "a" but is not in it
        {"", false, 0, "a/;ab;b;"},
        // 8: no files, 16: no folders, 32: no hidden names, 64: no .tmp files
        {"a", false, 8, "a/sub/;"},
        {"a", true, 16, "a/.hidden;a/sub/deep;a/x.tmp;"},
        {"a", false, 32 | 64, "a/sub/;"},
        // the folder must itself be a node
        {"a/nothing", false, 0, "<failed>"},
        // a path absolute for the handler lists paths in the archive's folder
        {"archive:/a/sub", false, 0, folder + "a/sub/deep;"},
        {folder + "a/sub", false, 0, folder + "a/sub/deep;"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(list(c.folder.c_str(), c.recursive, c.filter), c.expected);
    }
}

// Listing resolves the folder against every mounted reader's folder, so it
// must not walk the reader list while another thread mounts or unmounts.
TEST_F(ArchiveFileSystemTest, EnumerateWhileReadersComeAndGo)
{
    std::vector<ArchiveStorageReader*> readers;
    for (int i = 0; i < 64; ++i)
    {
        ArchiveStorageReader* reader = BRUME_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        reader->SetArchiveFolder(core::string(("/elsewhere/" + std::to_string(i)).c_str()));
        readers.push_back(reader);
    }
    for (int round = 0; round < 200; ++round)
    {
        ArchiveFileSystem fileSystem(kMemFile, "archive:/");
        std::atomic<bool> done{false};
        std::thread lister([&] {
            FileEntry folder("somewhere/else");
            while (!done.load())
            {
                FileList out;
                EXPECT_FALSE(fileSystem.Enumerate(folder, out, false, nullptr, 0));
            }
        });
        for (ArchiveStorageReader* reader : readers)
            fileSystem.AddReader(reader);
        for (auto it = readers.rbegin(); it != readers.rend(); ++it)
            fileSystem.RemoveReader(*it);
        done = true;
        lister.join();
    }
    for (ArchiveStorageReader* reader : readers)
        reader->Release();
}

TEST_F(ArchiveFileSystemTest, BadArchivesAreNotMounted)
{
    LogCapture log;
    EXPECT_FALSE(m_FileSystem->MountArchive(Scratch("missing.bundle").c_str()));
    EXPECT_EQ(log.Count("Unable to open archive file: " + Scratch("missing.bundle")), 1u);
    const std::string junk = Put("junk.bundle", Bytes{'J', 'u', 'n', 'k', 0, 1, 2, 3});
    EXPECT_FALSE(m_FileSystem->MountArchive(junk.c_str()));
    EXPECT_EQ(log.Count("Unable to read header from archive file: " + junk), 1u);
    // A short file is a failed read: no message.
    Bytes cut = BuildArchive(MakeBlocks(MakeData(100), 100, 0), {{"k", 0, 100, 0}});
    cut.resize(40);
    const size_t before = log.Count();
    EXPECT_FALSE(m_FileSystem->MountArchive(Put("cut.bundle", cut).c_str()));
    EXPECT_EQ(log.Count(), before);
    EXPECT_FALSE(m_FileSystem->HasReaders());
}

// An archive cut short after it was mounted: its nodes promise more bytes than
// reads deliver. Copying one out fails instead of asking for the rest forever.
TEST_F(ArchiveFileSystemTest, CopyOfANodeCutShortFails)
{
    const Bytes data = MakeData(3000);
    const std::string path = Put("short.bundle", BuildArchive(MakeBlocks(data, 1000, 0), {{"whole", 0, 3000, 0}}));
    ASSERT_TRUE(m_FileSystem->MountArchive(path.c_str()));
    ASSERT_EQ(truncate(path.c_str(), off_t(ReadFile(path).size() - 1500)), 0);
    FileEntry source("archive:/whole");
    FileEntry target(Scratch("copied").c_str());
    EXPECT_FALSE(CopyFileOrDirectory(source, target, 0));
}
} // namespace

// The player data archive sits in the data folder; once installed it is asked
// before the local disk for every path no mounted handler claims.
TEST_F(FileSystemTest, PlayerDataArchiveIsAskedBeforeTheDisk)
{
    const std::string data = Scratch("Data");
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    // No archive file: nothing changes.
    EXPECT_FALSE(vfs->InstallPlayerDataArchive(data.c_str(), (data + "/data.brume3d").c_str()));
    EXPECT_EQ(vfs->FindHandler("anything"), static_cast<FileSystemHandler*>(vfs->GetLocalFileSystem()));

    const Bytes packed = MakeData(5000, 7);
    const std::string archivePath = data + "/data.brume3d";
    WriteFile(archivePath, BuildArchive(MakeBlocks(packed, 4096, 2), {{"level0", 0, packed.size(), 0}}));
    WriteFile(data + "/level0", Bytes{'d', 'i', 's', 'k'});
    WriteFile(data + "/boot.config", Bytes{'x'});
    ASSERT_TRUE(vfs->InstallPlayerDataArchive(data.c_str(), archivePath.c_str()));

    auto readAll = [](const std::string& path) {
        FileAccessor file;
        Bytes out(8192);
        uint64_t got = 0;
        if (!file.Open(path.c_str(), FileMode::Read) || !file.Read(out.size(), out.data(), &got))
            return Bytes{0xEE};
        out.resize(got);
        return out;
    };
    EXPECT_TRUE(readAll(data + "/level0") == packed);
    EXPECT_TRUE(readAll(data + "/boot.config") == Bytes{'x'});

    // A second archive that cannot be read fails and keeps the first one.
    const std::string junk = data + "/junk.brume3d";
    WriteFile(junk, Bytes{'J', 'u', 'n', 'k'});
    LogCapture log;
    EXPECT_FALSE(vfs->InstallPlayerDataArchive(data.c_str(), junk.c_str()));
    EXPECT_TRUE(readAll(data + "/level0") == packed);
}
