#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Counts the writer's publish-and-wake calls.
class CountingStream : public ThreadedStreamBuffer
{
public:
    CountingStream(ThreadedStreamBufferMode mode, uint32_t size) : ThreadedStreamBuffer(mode, size, kMemGfxThread)
    {
        CreateSemaphores();
    }
    void SignalReader() override
    {
        ++signals;
        ThreadedStreamBuffer::SignalReader();
    }
    int signals = 0;
};

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 131 + (i >> 12));
    return bytes;
}

TEST(GfxCommandStream, ItemThatDoesNotFitBeforeTheEndWrapsToTheStartOnBothSides)
{
    CountingStream ring(ThreadedStreamBufferMode::Threaded, 128);
    GfxCommandWriter writer(&ring);
    GfxCommandReader reader(&ring);
    uint32_t items[3][12];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 12; ++j)
            items[i][j] = uint32_t(i * 100 + j);

    writer.WriteRecord(items[0], sizeof(items[0]));
    writer.WriteRecord(items[1], sizeof(items[1]));
    writer.Publish();
    uint32_t read[12];
    reader.ReadRecord(read, sizeof(read));
    reader.ReadRecord(read, sizeof(read));
    EXPECT_EQ(0, std::memcmp(read, items[1], sizeof(read)));
    reader.Publish();

    // 96 + 48 bytes pass the end of 128: the third item goes to offset 0,
    // and the reader, asking for the same size there, finds it there.
    writer.WriteRecord(items[2], sizeof(items[2]));
    writer.Publish();
    const void* place = ring.AcquireRead(sizeof(items[2]), 4);
    EXPECT_EQ(ring.GetReadBuffer(), place);
    EXPECT_EQ(0, std::memcmp(place, items[2], sizeof(items[2])));
}

TEST(GfxCommandStream, BlocksUpToHalfTheRingGoInlineLargerOnesInChunks)
{
    struct Case
    {
        uint32_t size;
        int signals; // publishes of the writer
    };
    // Inline: publish before and after the copy. Streamed: one per chunk of
    // 4096 bytes (1024 full ones and a last one of a byte) and the end.
    const Case cases[] = {{4u << 20, 2}, {(4u << 20) + 1, 1025}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        CountingStream ring(ThreadedStreamBufferMode::Threaded, 8u << 20);
        GfxCommandWriter writer(&ring);
        GfxCommandReader reader(&ring);
        const std::vector<uint8_t> data = Pattern(c.size);
        writer.WriteValue<uint32_t>(0xABCD);
        writer.WriteDataBlock(data.data(), data.size());
        writer.WriteValue<uint32_t>(0xDCBA);
        writer.Publish();
        EXPECT_EQ(c.signals, ring.signals - 1);

        EXPECT_EQ(0xABCDu, reader.ReadValue<uint32_t>());
        const void* block = reader.ReadDataBlock(data.size());
        EXPECT_EQ(0, std::memcmp(block, data.data(), data.size()));
        EXPECT_EQ(0xDCBAu, reader.ReadValue<uint32_t>());
    }
}

TEST(GfxCommandStream, BlockLargerThanTheRingPassesWhileTheReaderDrains)
{
    CountingStream ring(ThreadedStreamBufferMode::Threaded, 64 * 1024);
    const std::vector<uint8_t> data = Pattern(200 * 1024 + 3);
    std::vector<uint8_t> received;
    std::thread consumer([&] {
        GfxCommandReader reader(&ring);
        const uint64_t size = reader.ReadAlignedValue();
        const uint8_t* block = static_cast<const uint8_t*>(reader.ReadDataBlock(size));
        received.assign(block, block + size);
        EXPECT_EQ(7u, reader.ReadValue<uint32_t>());
        reader.Publish();
    });
    GfxCommandWriter writer(&ring);
    writer.WriteAlignedValue(data.size());
    writer.WriteDataBlock(data.data(), data.size());
    writer.WriteValue<uint32_t>(7);
    writer.Publish();
    consumer.join();
    EXPECT_EQ(data, received);
}

TEST(GfxCommandStream, StringsCarryTheirTerminatorAndKeepTheStreamInStep)
{
    ThreadedStreamBuffer growable(ThreadedStreamBufferMode::Growable, 0, kMemGfxThread);
    GfxCommandWriter writer(&growable);
    writer.WriteString("");
    writer.WriteString("abcd");
    writer.WriteAlignedValue(0x1122334455667788ull);
    // length word 4 + 4 reserved; 4 + 8 reserved; 8-aligned value at 24.
    EXPECT_EQ(32u, growable.GetCurrentSize());

    ThreadedStreamBuffer view(growable.GetReadBuffer(), growable.GetCurrentSize());
    GfxCommandReader reader(&view);
    EXPECT_STREQ("", reader.ReadString());
    EXPECT_STREQ("abcd", reader.ReadString());
    EXPECT_EQ(0x1122334455667788ull, reader.ReadAlignedValue());
}

TEST(GfxCommandStream, RecordingPastItsLimitFailsWithAMessageInsteadOfWrapping)
{
    LogCapture log;
    ThreadedStreamBuffer growable(ThreadedStreamBufferMode::Growable, 0, kMemGfxThread);
    GfxCommandWriter writer(&growable);
    writer.SetGrowableLimit(64 * 1024);
    const std::vector<uint8_t> data = Pattern(40 * 1024);
    writer.WriteDataBlock(data.data(), data.size());
    EXPECT_FALSE(writer.HasFailed());
    writer.WriteDataBlock(data.data(), data.size());
    EXPECT_TRUE(writer.HasFailed());
    // Later writes are thrown away; the stream does not grow.
    const uint32_t size = growable.GetCurrentSize();
    writer.WriteCommand(kGfxCmd_Clear);
    writer.WriteRecord(data.data(), 64);
    EXPECT_EQ(size, growable.GetCurrentSize());
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Out of memory"));
}
} // namespace
