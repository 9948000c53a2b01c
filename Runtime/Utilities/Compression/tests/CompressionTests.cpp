#include <gtest/gtest.h>

#include <lz4.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"
#include "Runtime/Utilities/Compression/tests/LzmaTestEncoder.h"

namespace
{
// Compressible but not trivial: words from a small vocabulary.
std::vector<uint8_t> MakeText(size_t size, uint32_t seed = 1)
{
    static const char* kWords[] = {"pitcher ", "inning ", "base ", "run ", "out ", "catcher ", "glove ", "bat "};
    std::vector<uint8_t> data;
    data.reserve(size);
    uint32_t state = seed;
    while (data.size() < size)
    {
        state = state * 1664525u + 1013904223u;
        for (const char* w = kWords[(state >> 24) & 7]; *w != 0 && data.size() < size; ++w)
            data.push_back(uint8_t(*w));
    }
    return data;
}

TEST(CompressionFactory, MapsTypesAndReportsUnknownOnes)
{
    struct Case
    {
        uint32_t type;
        bool compressor;           // made by CreateCompressor
        uint32_t compressorType;
        bool decompressor;         // made by CreateDecompressor
        uint32_t decompressorType;
        const char* message;       // logged error, or null
    };
    static const Case kCases[] = {
        // type 0 is "nothing to do": null without a message
        {0, false, 0, false, 0, nullptr},
        {1, false, 0, true, 1, "Compressing this format (1) is not supported on this platform."},
        {2, true, 2, true, 2, nullptr},
        // the second LZ4 number decodes with the LZ4 decoder, which says 2
        {3, false, 0, true, 2, "Compressing this format (3) is not supported on this platform."},
        {4, false, 0, false, 0, "Compressing this format (4) is not supported on this platform."},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.type);
        LogCapture log;
        ICompressor* compressor = CreateCompressor(c.type, kMemTest);
        IDecompressor* decompressor = CreateDecompressor(c.type, kMemTest);
        ASSERT_EQ(compressor != nullptr, c.compressor);
        ASSERT_EQ(decompressor != nullptr, c.decompressor);
        if (compressor)
        {
            EXPECT_EQ(compressor->GetCompressionType(), c.compressorType);
        }
        if (decompressor)
        {
            EXPECT_EQ(decompressor->GetCompressionType(), c.decompressorType);
        }
        std::vector<std::string> expected;
        if (c.message)
            expected.push_back(c.message);
        if (c.type > 3)
            expected.push_back("Decompressing this format (4) is not supported on this platform.");
        EXPECT_EQ(log.Messages(), expected);
        BRUME_DELETE(compressor, kMemTest);
        BRUME_DELETE(decompressor, kMemTest);
    }
}

TEST(Lz4Codec, RoundTripAndSizeChecks)
{
    ICompressor* compressor = CreateCompressor(kCompressionLZ4, kMemTest);
    IDecompressor* decompressor = CreateDecompressor(kCompressionLZ4, kMemTest);
    const std::vector<uint8_t> data = MakeText(100000);

    EXPECT_EQ(compressor->GetMaxCompressedSize(1000), 1000u + 1000 / 255 + 16);
    EXPECT_EQ(compressor->GetMaxCompressedSize(0x7E000000ull), 0x7E000000u + 0x7E000000u / 255 + 16);
    EXPECT_EQ(compressor->GetMaxCompressedSize(0x7E000001ull), 0u);

    std::vector<uint8_t> packed(compressor->GetMaxCompressedSize(data.size()));
    uint64_t packedSize = packed.size();
    ASSERT_TRUE(compressor->Compress(data.data(), data.size(), packed.data(), &packedSize));
    ASSERT_LT(packedSize, data.size());

    std::vector<uint8_t> out(data.size());
    uint64_t sourceSize = packedSize;
    uint64_t outSize = out.size();
    ASSERT_TRUE(decompressor->Decompress(packed.data(), &sourceSize, out.data(), &outSize));
    EXPECT_EQ(outSize, data.size());
    EXPECT_EQ(out, data);

    // Too small a destination fails and leaves the sizes alone.
    outSize = data.size() - 1;
    EXPECT_FALSE(decompressor->Decompress(packed.data(), &sourceSize, out.data(), &outSize));
    EXPECT_EQ(outSize, data.size() - 1);
    // Sizes past LZ4's signed 32-bit range are refused before the library runs.
    uint64_t huge = kMaxCodecBufferSize + 1;
    EXPECT_FALSE(decompressor->Decompress(packed.data(), &huge, out.data(), &outSize));
    uint64_t hugeCapacity = kMaxCodecBufferSize + 1;
    EXPECT_FALSE(compressor->Compress(data.data(), data.size(), packed.data(), &hugeCapacity));
    // Output that does not fit the capacity is a failure, not a truncation.
    uint64_t tiny = 16;
    EXPECT_FALSE(compressor->Compress(data.data(), data.size(), packed.data(), &tiny));

    void* context = nullptr;
    EXPECT_FALSE(compressor->BeginStream(&context, 5));
    EXPECT_FALSE(decompressor->BeginStream(&context));
    BRUME_DELETE(compressor, kMemTest);
    BRUME_DELETE(decompressor, kMemTest);
}

class LzmaCodec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = MakeText(200000, 7);
        packed = lzmatest::Encode(data.data(), data.size());
        ASSERT_FALSE(packed.empty());
        decoder = CreateDecompressor(kCompressionLZMA, kMemTest);
    }
    void TearDown() override { BRUME_DELETE(decoder, kMemTest); }

    // Feeds the stream in pieces of `piece` bytes into output room of `room`.
    bool StreamDecode(size_t piece, size_t room, std::vector<uint8_t>& out)
    {
        void* context = nullptr;
        if (!decoder->BeginStream(&context))
            return false;
        out.assign(data.size(), 0);
        size_t in = 0, produced = 0;
        bool ok = true;
        while (ok && produced < out.size())
        {
            uint64_t sourceSize = std::min(piece, packed.size() - in);
            uint64_t outSize = std::min(room, out.size() - produced);
            const bool finish = produced + outSize == out.size();
            ok = decoder->DecompressStream(context, packed.data() + in, &sourceSize, out.data() + produced, &outSize,
                                           finish);
            if (sourceSize == 0 && outSize == 0)
                break;
            in += sourceSize;
            produced += outSize;
        }
        decoder->EndStream(context);
        out.resize(produced);
        return ok;
    }

    std::vector<uint8_t> data;
    std::vector<uint8_t> packed;
    IDecompressor* decoder = nullptr;
};

TEST_F(LzmaCodec, OneCallDecodeReportsBytesConsumed)
{
    std::vector<uint8_t> out(data.size());
    uint64_t sourceSize = packed.size();
    uint64_t outSize = out.size();
    ASSERT_TRUE(decoder->Decompress(packed.data(), &sourceSize, out.data(), &outSize));
    EXPECT_EQ(sourceSize, packed.size());
    EXPECT_EQ(outSize, data.size());
    EXPECT_EQ(out, data);

    // Fewer than the 5 properties bytes, or a cut stream, fail.
    uint64_t four = 4;
    outSize = out.size();
    EXPECT_FALSE(decoder->Decompress(packed.data(), &four, out.data(), &outSize));
    uint64_t cut = packed.size() / 2;
    EXPECT_FALSE(decoder->Decompress(packed.data(), &cut, out.data(), &outSize));
    EXPECT_EQ(outSize, out.size());
}

TEST_F(LzmaCodec, StreamDecodesAcrossPieces)
{
    struct Case
    {
        size_t piece;
        size_t room;
    };
    // the first piece smaller than, equal to and larger than the header;
    // output room smaller than the input pieces and larger
    static const Case kCases[] = {{7, 100000}, {5, 4096}, {4096, 333}, {1 << 20, 65536}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.piece << "/" << c.room);
        std::vector<uint8_t> out;
        ASSERT_TRUE(StreamDecode(c.piece, c.room, out));
        EXPECT_EQ(out.size(), data.size());
        EXPECT_TRUE(out == data);
    }
}

TEST_F(LzmaCodec, StreamRefusesShortHeaderHugeDictionaryAndNullContext)
{
    void* context = nullptr;
    ASSERT_TRUE(decoder->BeginStream(&context));
    std::vector<uint8_t> out(64);
    uint64_t three = 3, outSize = out.size();
    EXPECT_FALSE(decoder->DecompressStream(context, packed.data(), &three, out.data(), &outSize, false));

    // A dictionary of 4 GiB - 1 named by the data is not allocated.
    std::vector<uint8_t> hostile = packed;
    hostile[1] = hostile[2] = hostile[3] = hostile[4] = 0xFF;
    uint64_t sourceSize = hostile.size();
    EXPECT_FALSE(decoder->DecompressStream(context, hostile.data(), &sourceSize, out.data(), &outSize, false));
    // Just past the cap is refused too; the one-call path needs no dictionary.
    const uint32_t justOver = kMaxLzmaDictionarySize + 1;
    memcpy(&hostile[1], &justOver, 4);
    EXPECT_FALSE(decoder->DecompressStream(context, hostile.data(), &sourceSize, out.data(), &outSize, false));

    // Begin again on the same context: the stream starts afresh.
    ASSERT_TRUE(decoder->BeginStream(&context));
    sourceSize = packed.size();
    outSize = out.size();
    EXPECT_TRUE(decoder->DecompressStream(context, packed.data(), &sourceSize, out.data(), &outSize, false));
    EXPECT_EQ(outSize, out.size());
    EXPECT_EQ(0, memcmp(out.data(), data.data(), out.size()));
    decoder->EndStream(context);

    EXPECT_FALSE(decoder->DecompressStream(nullptr, packed.data(), &sourceSize, out.data(), &outSize, false));
    decoder->EndStream(nullptr);
}
} // namespace
