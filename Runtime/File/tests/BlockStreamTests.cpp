#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/File/BlockStreamReader.h"
#include "Runtime/File/BlockStreamWriter.h"
#include "Runtime/File/CacheWriterBase.h"
#include "Runtime/File/FileCacherRead.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/MemoryCacherReadBlocks.h"
#include "Runtime/File/ResourceImage.h"
#include "Runtime/File/tests/FileTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
constexpr uint64_t kBlock = 16;
const char* const kCorrupted = "The file '%s' is corrupted! Remove it and launch brume again!\n[Position out of bounds!]";

// Byte i of the test data is i * 3 + 1 (mod 256), so every position reads apart.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 3 + 1);
    return bytes;
}

// Counts the whole-block copies a reader asks for.
class CountingCache : public CacheReaderBase
{
public:
    explicit CountingCache(CacheReaderBase& inner) : m_Inner(inner) {}
    bool ReadDirect(void* destination, uint64_t position, uint64_t size) override
    {
        ++directReads;
        directBytes += size;
        return m_Inner.ReadDirect(destination, position, size);
    }
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override { m_Inner.AcquireBlock(block, start, end); }
    void ReleaseBlock(size_t block) override { m_Inner.ReleaseBlock(block); }
    uint64_t GetBlockSize() const override { return m_Inner.GetBlockSize(); }
    core::string GetSourceName() const override { return m_Inner.GetSourceName(); }
    uint64_t GetLength() const override { return m_Inner.GetLength(); }

    int directReads = 0;
    uint64_t directBytes = 0;

private:
    CacheReaderBase& m_Inner;
};

// The same reads through memory blocks and through a file.
class BlockStreamTest : public FileSystemTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Data = Pattern(100);
        for (size_t i = 0; i < m_Data.size(); i += kBlock)
            m_Blocks.push_back(&m_Data[i]);
        if (GetParam())
        {
            m_Path = Scratch("data");
            ASSERT_TRUE(WriteBytesToFile(m_Data.data(), m_Data.size(), m_Path.c_str()));
            m_Cache = std::make_unique<FileCacherRead>(kMemFile, m_Path.c_str(), kBlock, true);
        }
        else
            m_Cache = std::make_unique<MemoryCacherReadBlocks>(m_Blocks.data(), m_Data.size(), kBlock);
    }
    void TearDown() override
    {
        m_Cache.reset();
        FileSystemTest::TearDown();
    }

    std::vector<uint8_t> m_Data;
    std::vector<uint8_t*> m_Blocks;
    std::string m_Path;
    std::unique_ptr<CacheReaderBase> m_Cache;
};

TEST_P(BlockStreamTest, ValueAcrossABlockBoundary)
{
    BlockStreamReader reader;
    reader.InitRead(*m_Cache, 0, m_Data.size());
    reader.SetPosition(kBlock - 1); // the value's first byte ends block 0
    uint32_t value = 0;
    reader.ReadValue(value);
    uint32_t expected;
    memcpy(&expected, &m_Data[kBlock - 1], 4);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(reader.EndRead(), kBlock + 3);
    EXPECT_FALSE(reader.HasFailed());
}

TEST_P(BlockStreamTest, LongReadCopiesWholeBlocksDirectly)
{
    CountingCache counting(*m_Cache);
    BlockStreamReader reader;
    reader.InitRead(counting, 0, m_Data.size());
    reader.SetPosition(4);
    // 3.5 blocks from inside block 0: its rest, two whole blocks, a tail
    std::vector<uint8_t> out(56);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(memcmp(out.data(), &m_Data[4], out.size()), 0);
    EXPECT_EQ(counting.directReads, 1);
    EXPECT_EQ(counting.directBytes, 2 * kBlock);
    EXPECT_EQ(reader.EndRead(), 60u);
}

// Reads past the range fail once, logged, and yield zeros from then on.
TEST_P(BlockStreamTest, OutOfRangeReadsYieldZeros)
{
    LogCapture log;
    BlockStreamReader reader;
    reader.InitRead(*m_Cache, 0, 40); // the file is longer than the range
    reader.SetPosition(36);
    uint64_t value = 1;
    reader.ReadValue(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.HasFailed());
    uint32_t later = 1;
    reader.SetPosition(0);
    reader.ReadValue(later);
    EXPECT_EQ(later, 0u);
    ASSERT_EQ(log.Count(), 1u);
    std::string expected = kCorrupted;
    expected.replace(expected.find("%s"), 2, m_Cache->GetSourceName().c_str());
    EXPECT_EQ(log.Records()[0].message, expected);
}

// A failed reader started on another range stays failed: its reads yield
// zeros instead of bytes through a cursor left outside the new block.
TEST_P(BlockStreamTest, FailedReaderStartedAgainReadsZeros)
{
    LogCapture log;
    BlockStreamReader reader;
    reader.InitRead(*m_Cache, 0, 8);
    reader.SetPosition(20);
    ASSERT_TRUE(reader.HasFailed());
    reader.InitRead(*m_Cache, 2 * kBlock + 3, 20);
    uint32_t value = 1;
    reader.ReadValue(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.HasFailed());
}

// Every acquired block ends at the range end, not only the first one.
TEST_P(BlockStreamTest, LaterBlocksAreClampedToTheRangeEnd)
{
    LogCapture log;
    BlockStreamReader reader;
    reader.InitRead(*m_Cache, 0, 40); // block 2 holds [32, 48); the range stops at 40
    reader.SetPosition(36);
    uint32_t inside = 0;
    reader.ReadValue(inside);
    uint32_t expected;
    memcpy(&expected, &m_Data[36], 4);
    EXPECT_EQ(inside, expected);
    uint32_t outside = 1;
    reader.ReadValue(outside); // bytes [40, 44) lie outside the range
    EXPECT_EQ(outside, 0u);
    EXPECT_TRUE(reader.HasFailed());
}

TEST_P(BlockStreamTest, WrappingRangesAndSkipsFail)
{
    LogCapture log;
    static const struct
    {
        const char* name;
        uint64_t start;
        uint64_t size;
        uint64_t skip;
    } kCases[] = {
        {"range end wraps", UINT64_MAX - 2, 10, 0},
        {"skip wraps", 0, 100, UINT64_MAX},
        {"skip past the range", 0, 50, 60},
        {"range past the source", 90, 20, 15},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        BlockStreamReader reader;
        reader.InitRead(*m_Cache, c.start, c.size);
        reader.Skip(c.skip);
        uint8_t byte = 1;
        reader.Read(&byte, 1);
        EXPECT_EQ(byte, 0);
        EXPECT_TRUE(reader.HasFailed());
        reader.EndRead();
    }
}

INSTANTIATE_TEST_SUITE_P(Caches, BlockStreamTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "File" : "Memory"; });

using FileCacherReadTest = FileSystemTest;

// Blocks past the end of the file, or whose read fails because the file
// shrank, come back empty instead of holding a previous block's bytes.
TEST_F(FileCacherReadTest, MissingBlocksAreEmptyNotStale)
{
    std::string path = Scratch("shrinks");
    std::vector<uint8_t> data = Pattern(64);
    ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), path.c_str()));
    FileCacherRead cache(kMemFile, path.c_str(), kBlock, false);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    cache.AcquireBlock(1, &start, &end);
    ASSERT_EQ(end - start, int64_t(kBlock));
    cache.ReleaseBlock(1);

    cache.AcquireBlock(4, &start, &end); // at the end of the file
    EXPECT_EQ(start, end);
    cache.ReleaseBlock(4);

    ASSERT_EQ(truncate(path.c_str(), 20), 0);
    cache.AcquireBlock(3, &start, &end);
    EXPECT_EQ(start, end);
    cache.ReleaseBlock(3);
    std::vector<uint8_t> out(16);
    EXPECT_FALSE(cache.ReadDirect(out.data(), 32, 16));

    LogCapture log;
    BlockStreamReader reader;
    reader.InitRead(cache, 0, 64);
    reader.SetPosition(50);
    uint32_t value = 1;
    reader.ReadValue(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.HasFailed());
}

TEST_F(FileCacherReadTest, SequentialAndRandomReadsWithAndWithoutPrefetch)
{
    std::string path = Scratch("blocks");
    std::vector<uint8_t> data = Pattern(1000);
    ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), path.c_str()));
    for (bool prefetch : {false, true})
    {
        SCOPED_TRACE(prefetch);
        FileCacherRead cache(kMemFile, path.c_str(), 64, prefetch);
        BlockStreamReader reader;
        reader.InitRead(cache, 0, data.size());
        std::vector<uint8_t> out(data.size());
        for (size_t i = 0; i < data.size(); i += 10)
            reader.Read(&out[i], std::min<size_t>(10, data.size() - i));
        EXPECT_EQ(out, data);
        for (uint64_t position : {999u, 0u, 500u, 63u, 64u})
        {
            reader.SetPosition(position);
            uint8_t byte = 0;
            reader.Read(&byte, 1);
            EXPECT_EQ(byte, data[position]) << position;
        }
        EXPECT_FALSE(reader.HasFailed());
    }
}

// Blocks of memory that grow as the writer asks for them.
class GrowingBlocks : public CacheWriterBase
{
public:
    bool FinishWriting(uint64_t totalSize) override
    {
        finished = totalSize;
        return true;
    }
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override
    {
        while (blocks.size() <= block)
            blocks.push_back(std::make_unique<uint8_t[]>(kBlock));
        acquired = int64_t(block);
        *start = blocks[block].get();
        *end = *start + kBlock;
    }
    void ReleaseBlock(size_t) override { acquired = -1; }
    uint64_t GetBlockSize() const override { return kBlock; }
    core::string GetSourceName() const override { return core::string("MemoryStream"); }

    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    int64_t acquired = -1;
    uint64_t finished = 0;
};

TEST(BlockStreamWriter, WritesAcrossBlocksAndReadsBack)
{
    GrowingBlocks cache;
    BlockStreamWriter writer;
    writer.InitWrite(cache);
    std::vector<uint8_t> data = Pattern(16);
    writer.Write(data.data(), 16); // ends exactly at the block end
    EXPECT_EQ(cache.acquired, 1);
    writer.Write(data.data(), 1);
    writer.Align(); // three zeros
    EXPECT_EQ(writer.GetPosition(), 20u);
    writer.Align(); // already aligned
    EXPECT_EQ(writer.GetPosition(), 20u);
    std::vector<uint8_t> big = Pattern(50);
    writer.Write(big.data(), big.size());
    ASSERT_TRUE(writer.EndWrite());
    EXPECT_EQ(cache.finished, 70u);

    std::vector<uint8_t*> blocks;
    for (auto& block : cache.blocks)
        blocks.push_back(block.get());
    MemoryCacherReadBlocks view(blocks.data(), cache.finished, kBlock);
    BlockStreamReader reader;
    reader.InitRead(view, 0, cache.finished);
    std::vector<uint8_t> head(17);
    reader.Read(head.data(), head.size());
    EXPECT_EQ(memcmp(head.data(), data.data(), 16), 0);
    EXPECT_EQ(head[16], data[0]);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), 20u);
    std::vector<uint8_t> tail(50);
    reader.Read(tail.data(), tail.size());
    EXPECT_EQ(tail, big);
    EXPECT_EQ(reader.EndRead(), 70u);
}

TEST_F(FileCacherReadTest, ResourceImageReadsTheWholeFile)
{
    std::string path = Scratch("image");
    std::vector<uint8_t> data = Pattern(5000);
    ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), path.c_str()));
    LogCapture log;
    ResourceImage image(path.c_str());
    ASSERT_EQ(image.GetSize(), data.size());
    EXPECT_EQ(memcmp(image.GetData(), data.data(), data.size()), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetData()) % 16, 0u);
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace
