#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "Runtime/File/Archive/ArchiveStorageWriter.h"
#include "Runtime/File/Archive/tests/ArchiveTestUtilities.h"
#include "Runtime/File/FileFaultInjection.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/CRC32.h"

using namespace archivetest;

namespace
{
class ArchiveWriterTest : public FileSystemTest
{
protected:
    ArchiveReadResult ParseFile(const std::string& path, ArchiveLayout& layout)
    {
        m_File = ReadFile(path);
        ArchiveMemoryInput input(m_File.data(), m_File.size());
        return ReadArchiveLayout(input, 0, kMemTest, layout);
    }
    Bytes m_File;
};

TEST_F(ArchiveWriterTest, TableAtEndLayout)
{
    const std::string path = Scratch("end.bundle");
    const Bytes data = MakeData(300000);
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Create(path.c_str(), false));
    ASSERT_TRUE(writer.BeginBlock(false, 2, 1, 131072));
    // Pieces that do not line up with the blocks.
    ASSERT_TRUE(writer.AddData(data.data(), 1000));
    ASSERT_TRUE(writer.AddData(data.data() + 1000, 200000));
    ASSERT_TRUE(writer.AddData(data.data() + 201000, 99000));
    ASSERT_TRUE(writer.AddNode("b", 0, 100000, 200000));
    ASSERT_TRUE(writer.AddNode("a", 4, 0, 100000));
    uint32_t crc = 7;
    ASSERT_TRUE(writer.Finish(&crc));
    EXPECT_EQ(crc, 0u);

    ArchiveLayout layout;
    ASSERT_EQ(ParseFile(path, layout), kArchiveReadSuccess) << layout.error;
    EXPECT_EQ(layout.header.totalSize, m_File.size());
    EXPECT_EQ(layout.header.flags, ArchiveFlag_BlockTableAtEnd | ArchiveFlag_DirectoryWithBlockTable);
    EXPECT_EQ(layout.headerLength, 50u);
    EXPECT_EQ(layout.dataStart, 50u);
    ASSERT_EQ(layout.blocks.size(), 3u);
    EXPECT_EQ(layout.blocks[0].uncompressedSize, 131072u);
    EXPECT_EQ(layout.blocks[1].uncompressedSize, 131072u);
    EXPECT_EQ(layout.blocks[2].uncompressedSize, 37856u);
    // header, blocks, then the table
    EXPECT_EQ(layout.compressedEnds[3] + 50 + layout.header.compressedBlockTableSize, m_File.size());
    ASSERT_EQ(layout.nodes.size(), 2u);
    EXPECT_STREQ(layout.nodes[0].path.c_str(), "b"); // in the order added
    EXPECT_EQ(writer.GetDataOffset(), 50u + layout.header.compressedBlockTableSize);
    EXPECT_EQ(0, memcmp(m_File.data(), "BrumeFS\0\0\0\0\x06" "5.x.x\0" "2018.2.14v1\0", 30));
}

TEST_F(ArchiveWriterTest, TableAfterHeaderKeepsCrcAndRemovesTemporary)
{
    const std::string path = Scratch("after.bundle");
    const Bytes data = MakeNoise(70000);
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Create(path.c_str(), true));
    EXPECT_EQ(access((path + ".tmp").c_str(), F_OK), 0);
    ASSERT_TRUE(writer.BeginBlock(false, 2, 1, 65536));
    ASSERT_TRUE(writer.AddData(data.data(), data.size()));
    ASSERT_TRUE(writer.AddNode("n", 0, 0, data.size()));
    uint32_t crc = 0;
    ASSERT_TRUE(writer.Finish(&crc));
    EXPECT_EQ(crc, ComputeCRC32(data.data(), data.size()));
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);

    ArchiveLayout layout;
    ASSERT_EQ(ParseFile(path, layout), kArchiveReadSuccess) << layout.error;
    EXPECT_EQ(layout.header.totalSize, m_File.size());
    EXPECT_EQ(layout.dataStart, 50u + layout.header.compressedBlockTableSize);
    // Noise does not shrink: stored with codec bits 0 and equal sizes.
    ASSERT_EQ(layout.blocks.size(), 2u);
    for (const ArchiveBlock& block : layout.blocks)
    {
        EXPECT_EQ(block.flags, 0u);
        EXPECT_EQ(block.compressedSize, block.uncompressedSize);
    }
    EXPECT_EQ(0, memcmp(m_File.data() + layout.dataStart, data.data(), data.size()));
}

TEST_F(ArchiveWriterTest, StreamedStoredBlockHoldsEverything)
{
    const std::string path = Scratch("streamed.bundle");
    const Bytes data = MakeData(100000);
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Create(path.c_str(), false));
    ASSERT_TRUE(writer.BeginBlock(true, 0, 1, 0xFFFFFFFFu));
    for (size_t at = 0; at < data.size(); at += 30000)
        ASSERT_TRUE(writer.AddData(data.data() + at, std::min<size_t>(30000, data.size() - at)));
    ASSERT_TRUE(writer.Finish(nullptr));
    ArchiveLayout layout;
    ASSERT_EQ(ParseFile(path, layout), kArchiveReadSuccess) << layout.error;
    ASSERT_EQ(layout.blocks.size(), 1u);
    EXPECT_EQ(layout.blocks[0].flags, BlockFlag_Streamed);
    EXPECT_EQ(layout.blocks[0].uncompressedSize, data.size());
    EXPECT_EQ(layout.blocks[0].compressedSize, data.size());
}

TEST_F(ArchiveWriterTest, RefusalsAreLogged)
{
    const std::string path = Scratch("refuse.bundle");
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Create(path.c_str(), false));
    LogCapture log;
    const uint8_t byte = 1;
    EXPECT_FALSE(writer.AddData(&byte, 1));
    EXPECT_FALSE(writer.BeginBlock(false, 1, 1, 65536));
    EXPECT_FALSE(writer.BeginBlock(true, 2, 1, 65536)); // LZ4 cannot stream
    EXPECT_FALSE(writer.BeginBlock(false, 0, 1, 0));
    EXPECT_FALSE(writer.BeginBlock(false, 0, 1, kArchiveMaxBlockSize + 1));
    EXPECT_TRUE(writer.AddNode("a", 0, 0, 100));
    EXPECT_FALSE(writer.AddNode("a", 0, 500, 1));
    EXPECT_FALSE(writer.AddNode("b", 0, 50, 100));
    EXPECT_TRUE(writer.AddNode("c", 0, 100, 10)); // starts where "a" ends
    // an empty range inside another still counts as overlapping
    EXPECT_FALSE(writer.AddNode("empty", 0, 50, 0));
    const std::vector<std::string> expected = {
        "BeginBlock must be called before adding any data to the archive '" + path + "'!",
        "Compressing this format (1) is not supported on this platform.",
        "Unable to use block size 0 for the archive '" + path + "'",
        "Unable to use block size " + std::to_string(kArchiveMaxBlockSize + 1) + " for the archive '" + path + "'",
        "Node 'a' already exists in the archive",
        "Node 'b' overlaps with existing node 'a' in the archive",
        "Node 'empty' overlaps with existing node 'a' in the archive",
    };
    EXPECT_EQ(log.Messages(), expected);
}

TEST_F(ArchiveWriterTest, WriteFailureIsReported)
{
    const std::string path = Scratch("full.bundle");
    const Bytes data = MakeData(1000);
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Create(path.c_str(), false));
    ASSERT_TRUE(writer.BeginBlock(false, 2, 1, 500));
    LogCapture log;
    FailNthFileOperation(FileOperation::Write, 2);
    EXPECT_FALSE(writer.AddData(data.data(), data.size()));
    EXPECT_EQ(log.Count("Failed to write compressed chunk to the archive '" + path + "'! Error: 14"), 1u);
    EXPECT_EQ(writer.GetBlocks().size(), 1u);
}
} // namespace
