#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/MemoryFile.h"
#include "Runtime/File/MemoryFileData.h"
#include "Runtime/File/RingBufferMemoryFileData.h"

namespace
{
MultiBlocksMemoryFileData* NewBlocks(uint64_t blockSize = 8192)
{
    return BRUME_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, blockSize);
}

TEST(MemoryFile, ModeDecidesWhatIsAllowed)
{
    static const struct
    {
        FileMode mode;
        bool canRead;
        bool canWrite;
    } kCases[] = {
        {FileMode::Read, true, false},
        {FileMode::Write, false, true},
        {FileMode::ReadWrite, true, true},
        {FileMode::Append, false, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(int(c.mode));
        MultiBlocksMemoryFileData* data = NewBlocks();
        data->WriteData(0, 4, "abcd");
        MemoryFile file(kMemFile, data, c.mode);
        data->Release();
        char buffer[4];
        uint64_t count = 0;
        EXPECT_EQ(file.ReadAt(0, 4, buffer, &count), c.canRead);
        EXPECT_EQ(file.WriteAt(0, 1, "z", &count), c.canWrite);
    }
}

TEST(MemoryFile, ReadsAndSeeksAroundTheEnd)
{
    MemoryFile file(kMemFile, nullptr, FileMode::ReadWrite);
    uint64_t count = 0;
    ASSERT_TRUE(file.Write(10, "0123456789", &count));
    char buffer[4];
    // at the end: success with nothing; one past it: failure
    EXPECT_TRUE(file.ReadAt(10, 4, buffer, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(file.ReadAt(11, 4, buffer, &count));

    static const struct
    {
        int64_t offset;
        SeekOrigin origin;
        bool ok;
        uint64_t position;
    } kSeeks[] = {
        {0, SeekOrigin::End, true, 10},
        {1, SeekOrigin::End, true, 9}, // End counts back from the size
        {10, SeekOrigin::Begin, true, 10},
        {11, SeekOrigin::Begin, false, 10},
        {-1, SeekOrigin::Begin, false, 10},
        {-3, SeekOrigin::Current, true, 7},
        {-8, SeekOrigin::Current, false, 7},
        {11, SeekOrigin::End, false, 7},
    };
    for (const auto& s : kSeeks)
    {
        SCOPED_TRACE(s.offset);
        EXPECT_EQ(file.Seek(s.offset, s.origin), s.ok);
        EXPECT_EQ(file.Position(), s.position);
    }
}

TEST(MemoryFileData, MultiBlocksReadZerosWhereNothingWasWritten)
{
    MultiBlocksMemoryFileData* data = NewBlocks();
    data->WriteData(20000, 3, "xyz");
    EXPECT_EQ(data->DataSize(), 20003u);
    std::vector<char> bytes(20003, 1);
    EXPECT_EQ(data->ReadData(0, bytes.size(), bytes.data()), 20003u);
    for (size_t i = 0; i < 20000; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(memcmp(&bytes[20000], "xyz", 3), 0);

    // Cut bytes stay gone when the size grows again.
    data->SetDataSize(20001);
    data->SetDataSize(20003);
    EXPECT_EQ(data->ReadData(20000, 3, bytes.data()), 3u);
    EXPECT_EQ(memcmp(bytes.data(), "x\0\0", 3), 0);

    // A clone is independent.
    MemoryFileData* clone = data->Clone();
    clone->WriteData(20000, 1, "Q");
    data->ReadData(20000, 1, bytes.data());
    EXPECT_EQ(bytes[0], 'x');
    // Locking hands out contiguous bytes across blocks.
    void* locked = nullptr;
    ASSERT_TRUE(clone->LockData(&locked));
    EXPECT_EQ(static_cast<char*>(locked)[20000], 'Q');
    clone->UnlockData(locked);
    clone->Release();
    data->Release();
}

TEST(MemoryFileData, CallersBufferIsNeverOutgrown)
{
    char buffer[100] = {};
    SingleBlockMemoryFileData* data = BRUME_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, buffer, sizeof(buffer), false);
    char thirty[30];
    memset(thirty, 'w', sizeof(thirty));
    EXPECT_EQ(data->WriteData(80, 30, thirty), 20u);
    EXPECT_EQ(buffer[99], 'w');
    EXPECT_EQ(data->WriteData(100, 1, "x"), 0u);
    // Overflowing ranges are refused, not wrapped.
    EXPECT_EQ(data->WriteData(UINT64_MAX, 2, "xy"), 0u);
    data->Release();

    // An owned store grows; bytes skipped by a write read as zeros.
    SingleBlockMemoryFileData* owned = BRUME_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, 4, false);
    EXPECT_EQ(owned->WriteData(6, 2, "hi"), 2u);
    char out[8];
    EXPECT_EQ(owned->ReadData(0, 8, out), 8u);
    EXPECT_EQ(memcmp(out, "\0\0\0\0\0\0hi", 8), 0);
    owned->Release();
}

TEST(MemoryFileData, EntryOverCallersBufferReadsThroughAccessor)
{
    char text[] = "payload";
    FileEntry entry = CreateMemoryFileEntry(kMemFile, FileMode::Read, text, 7, false);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, FileMode::Read));
    EXPECT_EQ(accessor.Size(), 7u);
    char out[8] = {};
    uint64_t count = 0;
    ASSERT_TRUE(accessor.Read(7, out, &count));
    EXPECT_STREQ(out, "payload");
    EXPECT_TRUE(accessor.Close()); // frees the adapter and the memory file
}

TEST(RingBufferMemoryFileData, LimitedProducerWaitsForTheConsumer)
{
    RingBufferMemoryFileData* ring = BRUME_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    ring->SetUnlimited(false);
    const uint64_t block = RingBufferMemoryFileData::kBlockSize;
    std::vector<char> bytes(5 * block, 'r');
    // Four blocks at most: a non-blocking producer takes fewer bytes.
    EXPECT_EQ(ring->WriteData(0, bytes.size(), bytes.data()), 4 * block);
    EXPECT_EQ(ring->DataSize(), 4 * block);
    std::vector<char> out(block);
    EXPECT_EQ(ring->ReadData(0, block, out.data()), block);
    ring->ReleaseUpTo(block);
    EXPECT_EQ(ring->WriteData(0, 10, bytes.data()), 10u);
    // The partial block counts once the input ends.
    EXPECT_EQ(ring->DataSize(), 4 * block);
    ring->EndOfInput();
    EXPECT_EQ(ring->DataSize(), 4 * block + 10);
    EXPECT_EQ(ring->WriteData(0, 1, "x"), 0u);
    // Released bytes cannot be read again.
    EXPECT_EQ(ring->ReadData(0, 1, out.data()), 0u);
    EXPECT_EQ(ring->Clone(), nullptr);
    ring->Release();
}

TEST(RingBufferMemoryFileData, BlockingStreamCarriesBytesAcrossThreads)
{
    RingBufferMemoryFileData* ring = BRUME_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    ring->SetUnlimited(false);
    ring->SetBlocking(true);
    const size_t total = 40 * RingBufferMemoryFileData::kBlockSize + 123;
    std::thread producer([&] {
        std::vector<uint8_t> chunk(1000);
        for (size_t sent = 0; sent < total;)
        {
            size_t n = std::min(chunk.size(), total - sent);
            for (size_t i = 0; i < n; ++i)
                chunk[i] = uint8_t((sent + i) * 7);
            sent += ring->WriteData(0, n, chunk.data());
        }
        ring->EndOfInput();
    });
    std::vector<uint8_t> buffer(3000);
    size_t received = 0;
    bool ok = true;
    for (;;)
    {
        uint64_t got = ring->ReadData(received, buffer.size(), buffer.data());
        for (size_t i = 0; i < got; ++i)
            ok &= buffer[i] == uint8_t((received + i) * 7);
        received += got;
        ring->ReleaseUpTo(received);
        if (got < buffer.size())
            break;
    }
    producer.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(received, total);
    ring->Release();
}
} // namespace
