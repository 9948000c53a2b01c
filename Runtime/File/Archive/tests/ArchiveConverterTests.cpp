#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/Archive/ArchiveStorageConverter.h"
#include "Runtime/File/Archive/ArchiveStorageReader.h"
#include "Runtime/File/Archive/tests/ArchiveTestUtilities.h"
#include "Runtime/Logging/LogCapture.h"

using namespace archivetest;

namespace
{
struct Listener : IArchiveStorageConverterListener
{
    std::string path;
    uint32_t codec = 2;
    uint32_t blockSize = 131072;
    bool refuseDirectory = false;
    // Counted by the converter's worker while the test's thread polls them.
    std::atomic<int> headers{0};
    std::atomic<int> directories{0};
    bool beginResult = false;
    pthread_t thread{};

    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++headers;
        thread = pthread_self();
        beginResult = converter.Begin(path.c_str(), codec, blockSize);
        return beginResult;
    }
    bool OnDirectoryRead(ArchiveStorageConverter&, ArchiveStorageReader&) override
    {
        ++directories;
        return !refuseDirectory;
    }
};

class ArchiveConverterTest : public FileSystemTest
{
protected:
    // Feeds `input` in pieces; the last AddInput result, or -1 at the first
    // error.
    static int32_t Feed(ArchiveStorageConverter& converter, const Bytes& input, size_t piece)
    {
        int32_t result = 0;
        for (size_t at = 0; at < input.size(); at += piece)
        {
            result = converter.AddInput(input.data() + at, std::min(piece, input.size() - at));
            if (result < 0)
                return result;
        }
        return result;
    }

    // Every node of the archive at `path`, read through a storage reader.
    static std::vector<std::pair<std::string, Bytes>> ReadNodes(const std::string& path, ArchiveLayout* layout = nullptr)
    {
        std::vector<std::pair<std::string, Bytes>> nodes;
        ArchiveStorageReader* reader = BRUME_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        if (reader->ReadHeader(FileEntry(path.c_str())) != kArchiveReadSuccess)
        {
            reader->Release();
            return nodes;
        }
        Bytes all(reader->GetUncompressedSize());
        uint64_t got = 0;
        reader->Read(0, all.size(), all.data(), &got);
        for (const ArchiveNode& node : reader->GetNodes())
            nodes.emplace_back(node.path.c_str(), Bytes(all.begin() + node.offset, all.begin() + node.offset + node.size));
        if (layout)
            *layout = reader->GetLayout();
        reader->ReleaseFile();
        reader->Release();
        return nodes;
    }
};

TEST_F(ArchiveConverterTest, StreamedArchiveBecomesBlocksOnTheWorker)
{
    // Noise keeps the stream longer than one input block, so the worker
    // sees the header before the input ends.
    const Bytes a = MakeData(250000, 21);
    const Bytes b = MakeNoise(90000, 22);
    Bytes data = a;
    data.insert(data.end(), b.begin(), b.end());
    Block streamed{LzmaEncode(data.data(), data.size(), true), uint32_t(data.size()), BlockFlag_Streamed | 1};
    const Bytes source = BuildArchive({streamed}, {{"CAB-a", 0, a.size(), 4}, {"CAB-a.resS", a.size(), b.size(), 0}});

    Listener listener;
    listener.path = Scratch("out.bundle");
    ArchiveStorageConverter converter(&listener, true);
    EXPECT_EQ(Feed(converter, source, 7000), 0);
    for (int wait = 0; wait < 2000 && listener.headers == 0; ++wait)
        Thread::Sleep(0.005);
    uint32_t crc = 5;
    ASSERT_TRUE(converter.Finish(&crc));
    EXPECT_EQ(crc, 0u);
    EXPECT_EQ(listener.headers.load(), 1);
    EXPECT_EQ(listener.directories.load(), 1);
    EXPECT_TRUE(listener.beginResult);
    EXPECT_FALSE(pthread_equal(listener.thread, pthread_self()));
    EXPECT_FLOAT_EQ(converter.GetProgress(), 1.0f);

    ArchiveLayout layout;
    const auto nodes = ReadNodes(listener.path, &layout);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].first, "CAB-a");
    EXPECT_TRUE(nodes[0].second == a);
    EXPECT_TRUE(nodes[1].second == b);
    ASSERT_EQ(layout.blocks.size(), 3u);
    EXPECT_EQ(layout.blocks[0].flags, 2u);
    EXPECT_EQ(layout.blocks[0].uncompressedSize, 131072u);
}

TEST_F(ArchiveConverterTest, CopiesOrConvertsByCodec)
{
    const Bytes data = MakeData(200000, 31);
    const Bytes legacyStream = BuildLegacyStream({{"CAB-w", data}});
    const Bytes alone = LzmaAloneEncode(legacyStream.data(), legacyStream.size());
    std::vector<Block> lz4Alternate = MakeBlocks(data, 65536, 2);
    for (Block& block : lz4Alternate)
        block.flags = 3;
    const std::vector<Node> nodes = {{"CAB-x", 0, data.size(), 4}};

    struct Case
    {
        const char* name;
        Bytes source;
        uint32_t codec;
        bool copied;         // the output is the input, byte for byte
        size_t blocks;       // of the output
        uint16_t firstFlags; // of the output's first block
        const char* node;
    };
    const Case kCases[] = {
        // blocks of the second LZ4 number already count as LZ4
        {"lz4 alternate to lz4", BuildArchive(lz4Alternate, nodes), 2, true, 4, 3, "CAB-x"},
        {"lzma to lz4", BuildArchive(MakeBlocks(data, 65536, 1), nodes), 2, false, 2, 2, "CAB-x"},
        {"lz4 to stored", BuildArchive(MakeBlocks(data, 65536, 2), nodes), 0, false, 1, BlockFlag_Streamed, "CAB-x"},
        {"legacy web to lz4", BuildLegacyArchive("BrumeWeb", 3, alone, uint32_t(legacyStream.size())), 2, false, 2, 2,
         "CAB-w"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Listener listener;
        listener.path = Scratch(std::string(c.name) + ".bundle");
        listener.codec = c.codec;
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_GE(Feed(converter, c.source, 10000), 0);
        ASSERT_TRUE(converter.Finish(nullptr));
        EXPECT_EQ(listener.directories.load(), 1);
        if (c.copied)
        {
            EXPECT_TRUE(ReadFile(listener.path) == c.source);
        }
        ArchiveLayout layout;
        const auto read = ReadNodes(listener.path, &layout);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].first, c.node);
        EXPECT_TRUE(read[0].second == data);
        ASSERT_EQ(layout.blocks.size(), c.blocks);
        EXPECT_EQ(layout.blocks[0].flags, c.firstFlags);
    }
}

TEST_F(ArchiveConverterTest, RefusalsAndLimits)
{
    // Noise: longer than one input block, so passes see it before the end.
    const Bytes data = MakeNoise(100000, 41);
    const Bytes source = BuildArchive(MakeBlocks(data, 65536, 2), {{"n", 0, data.size(), 0}});

    // Nothing is tried before the header can be there; Begin needs the source.
    Listener idle;
    idle.path = Scratch("idle.bundle");
    ArchiveStorageConverter waiting(&idle, false);
    EXPECT_FALSE(waiting.Begin(idle.path.c_str(), 2, 65536));
    EXPECT_EQ(waiting.AddInput(source.data(), 12), 1);
    EXPECT_EQ(idle.headers.load(), 0);
    EXPECT_EQ(waiting.GetSourceNodes(), nullptr);
    EXPECT_EQ(waiting.GetProgress(), 0.0f);

    // A listener that refuses the directory fails the pass.
    Listener refusing;
    refusing.path = Scratch("refused.bundle");
    refusing.refuseDirectory = true;
    ArchiveStorageConverter refused(&refusing, false);
    EXPECT_EQ(Feed(refused, source, source.size()), -1);
    EXPECT_EQ(refusing.directories.load(), 1);
    EXPECT_FALSE(refused.Finish(nullptr));

    // Without a listener nobody chooses an output.
    ArchiveStorageConverter orphan(nullptr, false);
    Feed(orphan, source, source.size());
    EXPECT_FALSE(orphan.Finish(nullptr));

    // A header that would need more input than the cap before it can be
    // read is refused at once instead of buffering it all.
    Bytes huge = BuildArchive(MakeBlocks(data, 65536, 2), {{"n", 0, data.size(), 0}});
    huge[46 + 3] = 0xC0;         // table at the end, with the directory
    huge[30 + 3] = 0x01;         // total size 4 GiB
    huge.resize(40000);
    Listener never;
    ArchiveStorageConverter capped(&never, false);
    EXPECT_EQ(capped.AddInput(huge.data(), huge.size()), -1);
    EXPECT_EQ(never.headers.load(), 0);

    // The input bound is computed in 64 bits: three times a large estimate
    // does not wrap.
    EXPECT_EQ(ArchiveStorageConverter::InputBlockLimit(131072, 0x60000000u), 0x120000000ull * 2 / 32768 + 2);
    EXPECT_EQ(ArchiveStorageConverter::InputBlockLimit(131072, 1000), 131072u * 2 / 32768 + 2);
}
// Once the worker has failed nothing reads the input any more: a producer
// in the middle of a write larger than the bounded input must get an error
// instead of waiting forever for room.
TEST_F(ArchiveConverterTest, ProducerIsNotStrandedAfterTheWorkerFails)
{
    const Bytes data = MakeNoise(1 << 20, 51);
    std::vector<Block> blocks = MakeBlocks(data, 65536, 2);
    std::fill(blocks[8].stored.begin(), blocks[8].stored.end(), uint8_t(0xFF)); // does not decode
    Bytes input = BuildArchive(blocks, {{"n", 0, data.size(), 0}});
    input.resize(input.size() + (8 << 20)); // far more than the input may hold

    Listener listener;
    listener.path = Scratch("failed.bundle");
    listener.codec = 0;
    ArchiveStorageConverter converter(&listener, true);
    const size_t head = 100000;
    ASSERT_EQ(converter.AddInput(input.data(), head), 0);
    for (int wait = 0; wait < 2000 && listener.headers == 0; ++wait)
        Thread::Sleep(0.005);
    ASSERT_EQ(listener.headers.load(), 1);

    std::atomic<bool> done{false};
    std::atomic<int32_t> result{0};
    std::thread producer([&] {
        result = converter.AddInput(input.data() + head, input.size() - head);
        done = true;
    });
    for (int wait = 0; wait < 2000 && !done; ++wait)
        Thread::Sleep(0.005);
    if (!done)
    {
        ADD_FAILURE() << "the producer waits for room nobody frees";
        converter.Finish(nullptr); // stops the input blocking
    }
    producer.join();
    EXPECT_EQ(result.load(), -1);
    LogCapture log;
    EXPECT_FALSE(converter.Finish(nullptr));
}

} // namespace
