#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Logging/LogCapture.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/StreamingInfo.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "serialize/tests/TransferTestObjects.h"

namespace
{
struct Typeless
{
    uint32_t length = 0;
    uint8_t bytes[8] = {};
    bool skip = false;
    int after = 0;
    StreamingInfo info;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferTypelessDataHeader("m_Bytes", length);
        transfer.TransferTypelessDataContent(length, skip ? nullptr : bytes);
        TRANSFER(after);
        transfer.TransferStreamingInfo("m_StreamData", info);
    }
};

struct Small
{
    bool flag = true;
    core::string text = core::string("abcde");
    int16_t tail = 0x1234;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(flag);
        transfer.Align();
        TRANSFER(text);
        TRANSFER(tail);
    }
};

} // namespace

TEST(StreamTransfers, TestClassRoundTrips)
{
    TestData written = MakeFilledTestData();
    dynamic_array<uint8_t> bytes = WriteStream(written);
    // Strings and arrays end on 4-byte boundaries.
    EXPECT_EQ(bytes.size() % 4, 0u);
    TestData read;
    EXPECT_TRUE(ReadStream(read, bytes));
    EXPECT_TRUE(read == written);

    // Reading into an object that already holds data replaces it.
    TestData again = MakeFilledTestData();
    again.m_Values.push_back(99);
    again.m_Tags.clear();
    EXPECT_TRUE(ReadStream(again, bytes));
    EXPECT_TRUE(again == written);
}

TEST(StreamTransfers, LayoutOfScalarsStringsAndAlignment)
{
    Small small;
    dynamic_array<uint8_t> bytes = WriteStream(small);
    static const uint8_t kExpected[] = {1, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 0x34, 0x12};
    ASSERT_EQ(bytes.size(), sizeof(kExpected));
    EXPECT_EQ(std::memcmp(bytes.data(), kExpected, sizeof(kExpected)), 0);
}

TEST(StreamTransfers, TypelessDataAlignsAndCanBeSkipped)
{
    Typeless written;
    written.length = 5;
    std::memcpy(written.bytes, "\x01\x02\x03\x04\x05", 5);
    written.after = 77;
    written.info.offset = 16;
    written.info.size = 1024;
    written.info.path = "archive:/resource.resS";
    dynamic_array<uint8_t> bytes = WriteStream(written);
    // After 4 bytes of length and 5 of data the next field starts at 12.
    int32_t after;
    std::memcpy(&after, bytes.data() + 12, 4);
    EXPECT_EQ(after, 77);

    for (bool skip : {false, true})
    {
        SCOPED_TRACE(skip ? "skipped" : "copied");
        Typeless read;
        read.skip = skip;
        EXPECT_TRUE(ReadStream(read, bytes));
        EXPECT_EQ(read.length, 5u);
        EXPECT_EQ(read.bytes[4], skip ? 0 : 5);
        EXPECT_EQ(read.after, 77);
        EXPECT_EQ(read.info.offset, 16u);
        EXPECT_EQ(read.info.size, 1024u);
        EXPECT_EQ(read.info.path, "archive:/resource.resS");
    }
}

TEST(MemoryCaches, WriterEndsWithExactlyTheBytesWritten)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cache(bytes);
    BlockStreamWriter writer;
    writer.InitWrite(cache);
    uint8_t payload[300];
    for (int i = 0; i < 300; ++i)
        payload[i] = static_cast<uint8_t>(i);
    writer.Write(payload, sizeof(payload));
    EXPECT_EQ(bytes.size(), 512u); // blocks 0 and 1
    EXPECT_TRUE(writer.EndWrite());
    ASSERT_EQ(bytes.size(), 300u);
    EXPECT_EQ(bytes.capacity(), 300u);
    EXPECT_EQ(std::memcmp(bytes.data(), payload, 300), 0);
    EXPECT_EQ(cache.GetLockCount(), 0);
}

TEST(MemoryCaches, ReaderBlocksStopAtTheEndOfTheArray)
{
    dynamic_array<uint8_t> bytes(300, 7);
    MemoryCacheReader cache(bytes);
    uint8_t* start;
    uint8_t* end;
    cache.AcquireBlock(1, &start, &end);
    EXPECT_EQ(start, bytes.data() + 256);
    EXPECT_EQ(end - start, 44);
    cache.ReleaseBlock(1);
    cache.AcquireBlock(2, &start, &end);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(end, nullptr);
    cache.ReleaseBlock(2);
    EXPECT_EQ(cache.GetLockCount(), 0);
    EXPECT_EQ(cache.GetSourceName(), "MemoryStream");

    // A value read across the end is never taken from beyond the array.
    LogCapture log;
    BlockStreamReader reader;
    reader.InitRead(cache, 0, bytes.size());
    reader.SetPosition(298);
    int32_t across = -1;
    reader.ReadValue(across);
    EXPECT_EQ(across, 0);
    EXPECT_EQ(log.Count(kCorruptedMemoryStream), 1u);
}

// Counts read from the data are checked against what remains before the
// container is resized: a bad count leaves it empty and fails the reader.
TEST(StreamTransfers, MalformedCountsFailCleanly)
{
    static const struct
    {
        const char* what;
        int32_t count;
    } kCases[] = {
        {"negative", -1},
        {"most negative", INT32_MIN},
        // 17 ints or strings need at least 68 bytes
        {"one more than the bytes left", 17},
        {"largest count", INT32_MAX},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<uint8_t> bytes;
        PutInt32(bytes, c.count);
        bytes.resize(4 + 64, 0);

        LogCapture log;
        ListOf<int32_t> ints;
        ints.list = {1, 2, 3};
        EXPECT_FALSE(ReadStream(ints, bytes));
        EXPECT_TRUE(ints.list.empty());
        EXPECT_EQ(ints.after, 0);

        ListOf<core::string> strings;
        EXPECT_FALSE(ReadStream(strings, bytes));
        EXPECT_TRUE(strings.list.empty());

        ListOf<TestData> records;
        if (c.count > 64)
        {
            EXPECT_FALSE(ReadStream(records, bytes));
            EXPECT_TRUE(records.list.empty());
        }
        EXPECT_EQ(log.Count(kCorruptedMemoryStream), c.count > 64 ? 3u : 2u);
    }

    // A count reaching past the object's range into the bytes after it (the
    // next object's, in the same block) fails as well.
    {
        dynamic_array<uint8_t> two;
        PutInt32(two, 17);
        two.resize(4 + 64 + 64, 0);
        MemoryCacheReader cache(two);
        StreamReadTransfer transfer;
        transfer.GetReader().InitRead(cache, 0, 4 + 64);
        LogCapture log;
        ListOf<int32_t> ints;
        ints.list = {1, 2, 3};
        transfer.TransferRoot(ints, "");
        transfer.GetReader().EndRead();
        EXPECT_TRUE(transfer.GetReader().HasFailed());
        EXPECT_TRUE(ints.list.empty());
        EXPECT_EQ(log.Count(kCorruptedMemoryStream), 1u);
    }

    // 16 empty strings fill 64 bytes exactly.
    LogCapture log;
    dynamic_array<uint8_t> exact;
    PutInt32(exact, 16);
    exact.resize(4 + 64, 0);
    PutInt32(exact, 5);
    ListOf<core::string> strings;
    EXPECT_TRUE(ReadStream(strings, exact));
    EXPECT_EQ(strings.list.size(), 16u);
    EXPECT_EQ(strings.after, 5);
    EXPECT_EQ(log.Count(), 0u);

    // A typeless length beyond the data is refused before the caller allocates.
    dynamic_array<uint8_t> typeless;
    PutInt32(typeless, 1000);
    typeless.resize(64, 0);
    Typeless read;
    EXPECT_FALSE(ReadStream(read, typeless));
    EXPECT_EQ(read.length, 0u);
    EXPECT_EQ(log.Count(kCorruptedMemoryStream), 1u);
}

// Stored bools are bytes; any byte but 0 reads as true, alone or in arrays.
TEST(StreamTransfers, BoolBytesOtherThanZeroOrOneReadAsTrue)
{
    dynamic_array<uint8_t> single;
    single.push_back(6);
    single.resize(4, 0);
    PutInt32(single, 0); // empty text
    single.resize(single.size() + 2, 0);
    Small small;
    small.flag = false;
    EXPECT_TRUE(ReadStream(small, single));
    EXPECT_TRUE(small.flag);

    dynamic_array<uint8_t> bytes;
    PutInt32(bytes, 3);
    for (uint8_t b : {0, 2, 255})
        bytes.push_back(b);
    bytes.resize(8, 0); // arrays align after their elements
    PutInt32(bytes, 9);
    ListOf<bool> flags;
    EXPECT_TRUE(ReadStream(flags, bytes));
    ASSERT_EQ(flags.list.size(), 3u);
    EXPECT_FALSE(flags.list[0]);
    EXPECT_TRUE(flags.list[1]);
    EXPECT_TRUE(flags.list[2]);
}

TEST(ObjectSerialization, ObjectsRoundTripAndCopy)
{
    DataHolder* source = NewTestObject<DataHolder>();
    DataHolder* destination = NewTestObject<DataHolder>();
    RefHolder* other = NewTestObject<RefHolder>();
    source->m_Data = MakeFilledTestData();

    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(*source, bytes, 0);
    EXPECT_TRUE(SameElements(bytes, WriteStream(source->m_Data)));
    DataHolder* read = NewTestObject<DataHolder>();
    ReadObjectFromVector(*read, bytes, 0);
    EXPECT_TRUE(read->m_Data == source->m_Data);

    CopySerialized(*source, *destination);
    EXPECT_TRUE(destination->m_Data == source->m_Data);
    EXPECT_EQ(destination->consistencyChecks, 1);
    ASSERT_EQ(destination->afterLoadModes.size(), 1u);
    EXPECT_EQ(destination->afterLoadModes[0], kAfterLoadDefault);

    {
        LogCapture log;
        CopySerialized(*source, *other);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Source and Destination Types do not match"});
        EXPECT_EQ(other->m_Strong.instanceID, 0);
    }

    for (Object* o : {static_cast<Object*>(source), static_cast<Object*>(destination), static_cast<Object*>(other),
                      static_cast<Object*>(read)})
        Object::DestroyAndFree(o);
}
