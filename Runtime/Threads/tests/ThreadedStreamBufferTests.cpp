#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <sched.h>
#include <thread>
#include <vector>

#include "Runtime/Logging/AssertionFailure.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
// One value of the stream: its size and alignment, and a seed for its bytes.
struct ValueShape
{
    uint32_t size;
    uint32_t alignment;
};

// Command codes and counts, pointers, vectors, a cache line, odd sizes.
const ValueShape kShapes[] = {{4, 4}, {8, 8}, {12, 4}, {16, 16}, {40, 8}, {64, 64}, {4, 8}, {100, 4}, {256, 32}};

void FillValue(uint8_t* bytes, uint32_t size, uint32_t seed)
{
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed * 31u + i * 7u);
}

bool CheckValue(const uint8_t* bytes, uint32_t size, uint32_t seed)
{
    for (uint32_t i = 0; i < size; ++i)
        if (bytes[i] != uint8_t(seed * 31u + i * 7u))
            return false;
    return true;
}

// The sequence both sides follow: the same seed gives the same shapes.
std::vector<ValueShape> MakeSequence(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<ValueShape> sequence(count);
    for (ValueShape& shape : sequence)
        shape = kShapes[random() % (sizeof(kShapes) / sizeof(kShapes[0]))];
    return sequence;
}

TEST(ThreadedStreamBuffer, CarriesSizedAlignedValuesAcrossThreadsThroughASmallRing)
{
    // 4 KiB: the values wrap the ring many times and both sides block.
    ThreadedStreamBuffer stream(ThreadedStreamBufferMode::Threaded, 4096, kMemThread);
    const std::vector<ValueShape> sequence = MakeSequence(60000, 7);
    std::vector<uint8_t> streamed(20000);
    for (size_t i = 0; i < streamed.size(); ++i)
        streamed[i] = uint8_t(i * 13);

    std::atomic<int> badValues{0};
    std::atomic<int> misaligned{0};
    std::vector<uint8_t> received(streamed.size());
    std::thread reader([&] {
        for (size_t i = 0; i < sequence.size(); ++i)
        {
            const uint8_t* value = static_cast<const uint8_t*>(stream.AcquireRead(sequence[i].size, sequence[i].alignment));
            if (reinterpret_cast<uintptr_t>(value) % sequence[i].alignment != 0)
                misaligned.fetch_add(1);
            if (!CheckValue(value, sequence[i].size, uint32_t(i)))
                badValues.fetch_add(1);
            if (i % 5 == 4)
            {
                stream.PublishReadPosition();
                stream.SignalWriter();
            }
            // Now and then a block streamed in chunks.
            if (i % 10000 == 9999)
                stream.ReadStreamingData(received.data(), uint32_t(received.size()), 0, 16, 1024);
        }
        stream.PublishReadPosition();
        stream.SignalWriter();
    });

    for (size_t i = 0; i < sequence.size(); ++i)
    {
        FillValue(static_cast<uint8_t*>(stream.ReserveWrite(sequence[i].size, sequence[i].alignment)), sequence[i].size,
                  uint32_t(i));
        if (i % 3 == 2)
        {
            stream.PublishWritePosition();
            stream.SignalReader();
        }
        if (i % 10000 == 9999)
            stream.WriteStreamingData(streamed.data(), uint32_t(streamed.size()), 0, 16, 1024);
    }
    stream.PublishWritePosition();
    stream.SignalReader();
    reader.join();

    EXPECT_EQ(badValues.load(), 0);
    EXPECT_EQ(misaligned.load(), 0);
    EXPECT_EQ(received, streamed);
}

TEST(ThreadedStreamBuffer, ARequestPassingTheEndRestartsAtTheStartOnBothSides)
{
    ThreadedStreamBuffer stream(ThreadedStreamBufferMode::Threaded, 64, kMemThread);
    void* writeStart = stream.ReserveWrite(40, 4);
    stream.PublishWritePosition();
    EXPECT_EQ(stream.AcquireRead(40, 4), writeStart);
    stream.PublishReadPosition();

    // 40 + 32 > 64: both sides move to offset 0 of the next lap.
    void* wrapped = stream.ReserveWrite(32, 8);
    EXPECT_EQ(wrapped, writeStart);
    std::memset(wrapped, 0x5a, 32);
    stream.PublishWritePosition();
    const uint8_t* read = static_cast<const uint8_t*>(stream.AcquireRead(32, 8));
    EXPECT_EQ(read, writeStart);
    EXPECT_EQ(read[31], 0x5a);
}

TEST(ThreadedStreamBuffer, MaximumBlockSizeByMode)
{
    EXPECT_EQ(ThreadedStreamBuffer(ThreadedStreamBufferMode::Threaded, 1 << 20, kMemThread).GetMaxBlockSize(), 524288);
    EXPECT_EQ(ThreadedStreamBuffer(ThreadedStreamBufferMode::Growable, 0, kMemThread).GetMaxBlockSize(), 2147483647);
    uint8_t data[16] = {};
    EXPECT_EQ(ThreadedStreamBuffer(data, sizeof(data)).GetMaxBlockSize(), 2147483647);
}

TEST(ThreadedStreamBuffer, GrowableRecordingGrowsAndKeepsItsData)
{
    ThreadedStreamBuffer stream(ThreadedStreamBufferMode::Growable, 0, kMemThread);
    EXPECT_EQ(stream.GetCurrentSize(), 0u);
    EXPECT_EQ(stream.GetReadBuffer(), nullptr);

    // Well past the first 4096-byte block, with one value ending at 10000+.
    for (uint32_t i = 0; i < 2000; ++i)
        *static_cast<uint32_t*>(stream.ReserveWrite(4, 4)) = i;
    FillValue(static_cast<uint8_t*>(stream.ReserveWrite(2000, 16)), 2000, 99);
    EXPECT_EQ(stream.GetCurrentSize(), 10000u);

    // The recording read back in place, then through a read-only view.
    const uint32_t* words = static_cast<const uint32_t*>(stream.GetReadBuffer());
    for (uint32_t i = 0; i < 2000; ++i)
        ASSERT_EQ(words[i], i);
    ThreadedStreamBuffer view(stream.GetReadBuffer(), stream.GetCurrentSize());
    for (uint32_t i = 0; i < 2000; ++i)
        ASSERT_EQ(*static_cast<const uint32_t*>(view.AcquireRead(4, 4)), i);
    EXPECT_TRUE(CheckValue(static_cast<const uint8_t*>(view.AcquireRead(2000, 16)), 2000, 99));

    stream.ClearWrittenData();
    EXPECT_EQ(stream.GetCurrentSize(), 0u);
}

TEST(ThreadedStreamBuffer, StreamedBlocksGoInChunksAfterTheirSize)
{
    struct Case
    {
        uint32_t size;
        uint32_t recorded; // 4-byte size plus the rounded chunks
    };
    static const Case kCases[] = {
        {0, 4},                          // only the size
        {10000, 4 + 4096 + 4096 + 1808}, // three chunks
        {4097, 4 + 4096 + 4},            // the last chunk rounded up to 4
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> data(c.size);
        FillValue(data.data(), c.size, 3);
        ThreadedStreamBuffer stream(ThreadedStreamBufferMode::Growable, 0, kMemThread);
        stream.WriteStreamingData(data.data(), c.size);
        EXPECT_EQ(stream.GetCurrentSize(), c.recorded);
        EXPECT_EQ(*static_cast<const uint32_t*>(stream.GetReadBuffer()), c.size);

        ThreadedStreamBuffer view(stream.GetReadBuffer(), stream.GetCurrentSize());
        std::vector<uint8_t> back(c.size);
        view.ReadStreamingData(back.data(), c.size);
        EXPECT_EQ(back, data);
    }
}

TEST(ThreadedStreamBuffer, ReadOnlyViewReadsWithoutWaitingAndRefusesToReadPastItsEnd)
{
    uint32_t words[25];
    for (uint32_t i = 0; i < 25; ++i)
        words[i] = i * 3;
    ThreadedStreamBuffer view(words, sizeof(words));
    for (uint32_t i = 0; i < 25; ++i)
        ASSERT_EQ(*static_cast<const uint32_t*>(view.AcquireRead(4, 4)), i * 3);

    LogCapture capture;
    const bool throwing = GetAssertionsThrow();
    SetAssertionsThrow(false);
    EXPECT_EQ(view.AcquireRead(4, 4), nullptr);
    SetAssertionsThrow(throwing);
    EXPECT_EQ(capture.Count(), 1u);
}

// Counts the reader's sleeps and wake-ups. The wait hook runs just before
// and just after the blocking wait; after it, it holds the reader until the
// test has sent all its signals.
std::atomic<int> g_ReaderBlocks{0};
std::atomic<int> g_ReaderWakes{0};
std::atomic<int> g_WaitHookCalls{0};
std::atomic<bool> g_SignalsSent{false};

void CountReaderBlock(bool blocking)
{
    if (blocking)
        g_WaitHookCalls = 0;
    (blocking ? g_ReaderBlocks : g_ReaderWakes).fetch_add(1);
}

void HoldReaderAfterWaking(ThreadedStreamBuffer*)
{
    // Also called on every spin pass: only the second call inside a blocking
    // wait is the one after waking.
    const bool insideWait = g_ReaderBlocks.load() > g_ReaderWakes.load();
    if (insideWait && g_WaitHookCalls.fetch_add(1) + 1 == 2)
        while (!g_SignalsSent.load())
            sched_yield();
}

TEST(ThreadedStreamBuffer, SignallingAReaderThatDoesNotWaitDoesNothingAndTwoSignalsWakeItOnce)
{
    g_ReaderBlocks = 0;
    g_ReaderWakes = 0;
    g_SignalsSent = false;
    ThreadedStreamBuffer stream(ThreadedStreamBufferMode::Threaded, 256, kMemThread);
    stream.SetReaderBlockHook(&CountReaderBlock);
    stream.SetReaderWaitHook(&HoldReaderAfterWaking);

    // No reader yet: the signal leaves nothing behind for a later wait.
    stream.SignalReader();

    uint32_t value = 0;
    std::thread reader([&] { value = *static_cast<const uint32_t*>(stream.AcquireRead(4, 4)); });
    while (g_ReaderBlocks.load() < 1)
        sched_yield();
    stream.SignalReader();
    stream.SignalReader();
    g_SignalsSent = true;
    // One wake-up; with nothing to read the reader goes back to sleep, and
    // no second signal is left to wake it.
    while (g_ReaderBlocks.load() < 2)
        sched_yield();
    Thread::Sleep(0.05);
    EXPECT_EQ(g_ReaderWakes.load(), 1);
    EXPECT_EQ(g_ReaderBlocks.load(), 2);

    *static_cast<uint32_t*>(stream.ReserveWrite(4, 4)) = 42;
    stream.PublishWritePosition();
    stream.SignalReader();
    reader.join();
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(g_ReaderWakes.load(), 2);
}

std::atomic<int> g_WriterBlocks{0};
void CountWriterBlock(bool blocking)
{
    if (blocking)
        g_WriterBlocks.fetch_add(1);
}

TEST(ThreadedStreamBuffer, WriterBlocksOnAFullRingUntilTheReaderFreesRoom)
{
    g_WriterBlocks = 0;
    ThreadedStreamBuffer stream(ThreadedStreamBufferMode::Threaded, 128, kMemThread);
    stream.SetWriterBlockHook(&CountWriterBlock);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint32_t i = 0; i < 64; ++i) // twice the ring
        {
            *static_cast<uint32_t*>(stream.ReserveWrite(4, 4)) = i;
            stream.PublishWritePosition();
            stream.SignalReader();
        }
        done = true;
    });
    while (g_WriterBlocks.load() < 1)
        sched_yield();
    EXPECT_FALSE(done.load());
    for (uint32_t i = 0; i < 64; ++i)
    {
        ASSERT_EQ(*static_cast<const uint32_t*>(stream.AcquireRead(4, 4)), i);
        stream.PublishReadPosition();
        stream.SignalWriter();
    }
    writer.join();
    EXPECT_TRUE(done.load());
}
} // namespace
