#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/File/Archive/ArchiveStorageFormat.h"
#include "Runtime/File/Archive/tests/ArchiveTestUtilities.h"
#include "Runtime/Logging/LogCapture.h"

using namespace archivetest;

namespace
{
ArchiveReadResult Parse(const Bytes& file, ArchiveLayout& layout)
{
    ArchiveMemoryInput input(file.data(), file.size());
    return ReadArchiveLayout(input, 0, kMemTest, layout);
}

void SetU32(Bytes& file, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[at + i] = uint8_t(value >> (24 - 8 * i));
}
void SetU64(Bytes& file, size_t at, uint64_t value)
{
    SetU32(file, at, uint32_t(value >> 32));
    SetU32(file, at + 4, uint32_t(value));
}

// Offsets in the 50-byte header the writer makes.
constexpr size_t kVersionAt = 8;
constexpr size_t kTotalSizeAt = 30;
constexpr size_t kCompressedTableAt = 38;
constexpr size_t kUncompressedTableAt = 42;
constexpr size_t kFlagsAt = 46;
constexpr size_t kTableAt = 50;
// Inside the block table (uncompressed, after the header).
constexpr size_t kBlockCountAt = kTableAt + 16;
constexpr size_t kFirstBlockAt = kBlockCountAt + 4;

// Two LZ4 blocks and two nodes, table after the header.
Bytes SampleArchive(const Options& options = {})
{
    const Bytes data = MakeData(3000);
    return BuildArchive(MakeBlocks(data, 2000, 2), {{"a", 0, 1500, 4}, {"dir/b", 1500, 1500, 0}}, options);
}

TEST(ArchiveFormat, WriterLayoutReadsBack)
{
    const Bytes file = SampleArchive();
    ArchiveLayout layout;
    ASSERT_EQ(Parse(file, layout), kArchiveReadSuccess) << layout.error;
    EXPECT_EQ(layout.kind, ArchiveKind::Blocks);
    EXPECT_EQ(layout.headerLength, 50u);
    EXPECT_EQ(layout.header.totalSize, file.size());
    EXPECT_STREQ(layout.header.engineVersion.c_str(), "2018.2.14v1");
    ASSERT_EQ(layout.blocks.size(), 2u);
    EXPECT_EQ(layout.blocks[1].uncompressedSize, 1000u);
    EXPECT_EQ(layout.blocks[0].GetCompression(), 2u);
    ASSERT_EQ(layout.nodes.size(), 2u);
    EXPECT_STREQ(layout.nodes[1].path.c_str(), "dir/b");
    EXPECT_EQ(layout.nodes[1].offset, 1500u);
    EXPECT_EQ(layout.nodes[0].flags, 4u);
    EXPECT_TRUE(layout.directoryComplete);
    EXPECT_EQ(layout.dataStart, 50u + layout.header.compressedBlockTableSize);
    // Integers are big-endian: the total size's low byte comes last.
    EXPECT_EQ(file[kTotalSizeAt + 7], uint8_t(file.size()));

    // The same archive with the table at the end and compressed with LZ4.
    Options atEnd;
    atEnd.tableAtEnd = true;
    atEnd.tableCodec = 2;
    ArchiveLayout other;
    ASSERT_EQ(Parse(SampleArchive(atEnd), other), kArchiveReadSuccess) << other.error;
    EXPECT_EQ(other.dataStart, 50u);
    EXPECT_EQ(other.nodes.size(), 2u);
}

TEST(ArchiveFormat, MalformedHeadersAreRefused)
{
    struct Case
    {
        const char* name;
        void (*mutate)(Bytes&);
        ArchiveReadResult result;
        const char* error;
    };
    static const Case kCases[] = {
        {"unknown signature", [](Bytes& f) { f[0] = 'X'; }, kArchiveInvalid, "unknown signature"},
        {"empty file", [](Bytes& f) { f.clear(); }, kArchiveReadFailed, "string read failed"},
        {"format version 7", [](Bytes& f) { SetU32(f, kVersionAt, 7); }, kArchiveInvalid, "format version too new"},
        {"compressed table larger", [](Bytes& f) { SetU32(f, kCompressedTableAt, 20); SetU32(f, kUncompressedTableAt, 10); },
         kArchiveInvalid, "compressed block table larger than uncompressed"},
        // the table is held whole: its size is capped
        {"huge table", [](Bytes& f) { SetU32(f, kUncompressedTableAt, kArchiveMaxBlockTableSize + 1); },
         kArchiveInvalid, "block table too large"},
        {"cut in the header", [](Bytes& f) { f.resize(kTotalSizeAt + 3); }, kArchiveReadFailed, "header fields"},
        {"cut in the table", [](Bytes& f) { f.resize(kTableAt + 10); }, kArchiveReadFailed, "block table read"},
        // a table at the end needs a total size to be found
        {"table at end, total 0", [](Bytes& f) { SetU32(f, kFlagsAt, 0xC0); SetU64(f, kTotalSizeAt, 0); },
         kArchiveReadFailed, "block table position"},
        {"table at end, total below table", [](Bytes& f) { SetU32(f, kFlagsAt, 0xC0); SetU64(f, kTotalSizeAt, 3); },
         kArchiveReadFailed, "block table position"},
        {"table codec without decoder", [](Bytes& f) { SetU32(f, kFlagsAt, 0x40 | 7); }, kArchiveInvalid,
         "no decoder for the block table"},
        // counts are checked against the bytes of the table before allocating
        {"block count past the table", [](Bytes& f) { SetU32(f, kBlockCountAt, 0x10000000); }, kArchiveInvalid,
         "block count exceeds the block table"},
        {"node count past the table", [](Bytes& f) { SetU32(f, kFirstBlockAt + 2 * 10, 0xFFFFFFFF); }, kArchiveInvalid,
         "node count exceeds the directory"},
        // a block that is decoded whole must fit the cache's cap
        {"block too large", [](Bytes& f) { SetU32(f, kFirstBlockAt, kArchiveMaxBlockSize + 1); }, kArchiveInvalid,
         "block too large"},
        // node 0 record: offset at +4 (node count) of the directory
        {"node past the data", [](Bytes& f) { SetU64(f, kFirstBlockAt + 2 * 10 + 4 + 8, 5000); }, kArchiveInvalid,
         "node outside the data"},
        {"node end overflows", [](Bytes& f) {
             SetU64(f, kFirstBlockAt + 2 * 10 + 4, 16);
             SetU64(f, kFirstBlockAt + 2 * 10 + 4 + 8, UINT64_MAX - 8);
         },
         kArchiveInvalid, "node outside the data"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Bytes file = SampleArchive();
        c.mutate(file);
        ArchiveLayout layout;
        EXPECT_EQ(Parse(file, layout), c.result);
        EXPECT_STREQ(layout.error, c.error);
    }
}

TEST(ArchiveFormat, TableDecodedToWrongLengthFailsToRead)
{
    Options lz4;
    lz4.tableCodec = 2;
    Bytes file = SampleArchive(lz4);
    ArchiveLayout good;
    ASSERT_EQ(Parse(file, good), kArchiveReadSuccess);
    const uint32_t declared = good.header.uncompressedBlockTableSize;
    for (uint32_t size : {declared - 1, declared + 1})
    {
        SCOPED_TRACE(size);
        SetU32(file, kUncompressedTableAt, size);
        ArchiveLayout layout;
        EXPECT_EQ(Parse(file, layout), kArchiveReadFailed);
        EXPECT_STREQ(layout.error, "block table decode");
    }
}

TEST(ArchiveFormat, OlderVersionWebSignatureAndMissingDirectory)
{
    // Version 5 has the same layout.
    Options v5;
    v5.formatVersion = 5;
    ArchiveLayout layout;
    EXPECT_EQ(Parse(SampleArchive(v5), layout), kArchiveReadSuccess);

    // "BrumeWeb" with version 6 is a block archive.
    Options web;
    web.signature = "BrumeWeb";
    ArchiveLayout webLayout;
    ASSERT_EQ(Parse(SampleArchive(web), webLayout), kArchiveReadSuccess) << webLayout.error;
    EXPECT_EQ(webLayout.kind, ArchiveKind::Blocks);
    EXPECT_STREQ(webLayout.header.signature.c_str(), "BrumeFS");
    EXPECT_EQ(webLayout.nodes.size(), 2u);
    EXPECT_EQ(webLayout.headerLength, 51u);

    // Without the directory flag: blocks, no nodes, and still complete.
    Options bare;
    bare.withDirectory = false;
    ArchiveLayout bareLayout;
    ASSERT_EQ(Parse(SampleArchive(bare), bareLayout), kArchiveReadSuccess);
    EXPECT_EQ(bareLayout.blocks.size(), 2u);
    EXPECT_TRUE(bareLayout.nodes.empty());
    EXPECT_TRUE(bareLayout.directoryComplete);
}

TEST(ArchiveFormat, StringsEndAtZeroOrAtTheEndAndAreCapped)
{
    // The last node's path runs to the end of the table without a zero.
    Bytes file = SampleArchive();
    ArchiveLayout layout;
    ASSERT_EQ(Parse(file, layout), kArchiveReadSuccess);
    const size_t tableEnd = kTableAt + layout.header.compressedBlockTableSize;
    file.erase(file.begin() + tableEnd - 1);
    SetU32(file, kCompressedTableAt, layout.header.compressedBlockTableSize - 1);
    SetU32(file, kUncompressedTableAt, layout.header.compressedBlockTableSize - 1);
    ArchiveLayout cut;
    ASSERT_EQ(Parse(file, cut), kArchiveReadSuccess) << cut.error;
    EXPECT_STREQ(cut.nodes[1].path.c_str(), "dir/b");

    // A version string without end is refused once past the cap.
    Bytes header;
    PutString(header, "BrumeFS");
    PutU32(header, 6);
    header.insert(header.end(), kArchiveMaxStringLength + 10, 'x');
    ArchiveLayout longString;
    EXPECT_EQ(Parse(header, longString), kArchiveInvalid);
    EXPECT_STREQ(longString.error, "string too long");
}

TEST(ArchiveFormat, BlockLookupAndEstimate)
{
    ArchiveLayout layout;
    layout.blocks.push_back(ArchiveBlock{100, 50, 2});
    layout.blocks.push_back(ArchiveBlock{0, 0, 0}); // empty blocks say nothing
    layout.blocks.push_back(ArchiveBlock{200, 200, 0});
    layout.BuildBlockLookup();
    struct Case
    {
        uint64_t position;
        int64_t block;
    };
    static const Case kCases[] = {{0, 0}, {99, 0}, {100, 2}, {299, 2}, {300, -1}, {UINT64_MAX, -1}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(layout.FindBlock(c.position), c.block);
    }
    EXPECT_EQ(layout.compressedEnds[2], 50u);
    // At least 65536 compressed bytes, divided by the smallest ratio 0.5.
    EXPECT_EQ(layout.largestBlockEstimate, 131072u);

    // A block of one compressed byte for a huge output would make the
    // estimate unbounded: it stops at the block cap.
    layout.blocks.push_back(ArchiveBlock{kArchiveMaxBlockSize, 1, 2});
    layout.BuildBlockLookup();
    EXPECT_EQ(layout.largestBlockEstimate, kArchiveMaxBlockSize);

    ArchiveLayout empty;
    empty.BuildBlockLookup();
    EXPECT_EQ(empty.FindBlock(0), -1);
    EXPECT_EQ(empty.largestBlockEstimate, 65536u);
}

TEST(ArchiveFormat, LegacyNodeFlags)
{
    struct Case
    {
        const char* path;
        uint32_t flags;
    };
    static const Case kCases[] = {
        {"mainData", 4},
        {"level1.assets", 4},
        {"x/shared.sharedAssets", 4},
        {"res.resource", 0},
        // only the last component's extension counts
        {"a/b.c/d", 4},
        {"a.assets/b.bytes", 0},
        // exact, case-sensitive
        {"x.Assets", 0},
        {"x.assets2", 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LegacyNodeFlags(c.path), c.flags);
    }
}

TEST(ArchiveFormat, LegacyDirectoryNeedsWholeRecordsAndStaysInTheStream)
{
    const Bytes stream = BuildLegacyStream({{"CAB-1", MakeData(100)}, {"level0.resource", MakeData(50)}});
    const uint64_t length = stream.size();
    dynamic_array<ArchiveNode> nodes(kMemTest);
    ASSERT_EQ(ParseLegacyDirectory(stream.data(), stream.size(), length, nodes), LegacyDirectoryResult::Complete);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].flags, 4u);
    EXPECT_EQ(nodes[1].flags, 0u);
    EXPECT_EQ(nodes[1].offset + nodes[1].size, length);

    // Every cut inside the directory asks for more.
    const size_t directorySize = 4 + 6 + 8 + 16 + 8;
    for (size_t cut = 0; cut < directorySize; ++cut)
    {
        SCOPED_TRACE(cut);
        EXPECT_EQ(ParseLegacyDirectory(stream.data(), cut, length, nodes), LegacyDirectoryResult::NeedMore);
    }
    // Records that cannot fit the stream never will.
    EXPECT_EQ(ParseLegacyDirectory(stream.data(), stream.size(), length - 1, nodes), LegacyDirectoryResult::Malformed);
    Bytes many = stream;
    SetU32(many, 0, 0x7FFFFFFF);
    EXPECT_EQ(ParseLegacyDirectory(many.data(), many.size(), length, nodes), LegacyDirectoryResult::Malformed);
}

TEST(ArchiveFormat, LegacyHeaders)
{
    const Bytes stream = BuildLegacyStream({{"a.assets", MakeData(1000)}});
    const Bytes packed = LzmaAloneEncode(stream.data(), stream.size());
    ASSERT_FALSE(packed.empty());

    // "BrumeWeb": one streamed LZMA block without the 8 length bytes; the
    // directory comes with the stream.
    ArchiveLayout web;
    const Bytes webFile = BuildLegacyArchive("BrumeWeb", 3, packed, uint32_t(stream.size()));
    ASSERT_EQ(Parse(webFile, web), kArchiveReadSuccess) << web.error;
    EXPECT_EQ(web.kind, ArchiveKind::LegacyWeb);
    ASSERT_EQ(web.blocks.size(), 1u);
    EXPECT_EQ(web.blocks[0].compressedSize, packed.size() - 8);
    EXPECT_EQ(web.blocks[0].flags, BlockFlag_Streamed | 1);
    EXPECT_TRUE(web.legacyLzmaSkip);
    EXPECT_FALSE(web.directoryComplete);
    EXPECT_EQ(web.header.totalSize, webFile.size());

    // "BrumeRaw": the directory is read at once.
    ArchiveLayout raw;
    ASSERT_EQ(Parse(BuildLegacyArchive("BrumeRaw", 4, stream, uint32_t(stream.size())), raw), kArchiveReadSuccess)
        << raw.error;
    EXPECT_TRUE(raw.directoryComplete);
    ASSERT_EQ(raw.nodes.size(), 1u);
    EXPECT_EQ(raw.nodes[0].flags, 4u);
    EXPECT_EQ(raw.blocks[0].flags, BlockFlag_Streamed);

    struct Case
    {
        const char* name;
        Bytes file;
        ArchiveReadResult result;
    };
    const Case kCases[] = {
        {"entry limit above count", BuildLegacyArchive("BrumeWeb", 3, packed, uint32_t(stream.size()), 2, 1),
         kArchiveReadFailed},
        {"no size entries", BuildLegacyArchive("BrumeWeb", 3, packed, 10, 0, 0), kArchiveReadSuccess},
        {"raw directory past the stream", BuildLegacyArchive("BrumeRaw", 4, stream, 20), kArchiveInvalid},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ArchiveLayout layout;
        EXPECT_EQ(Parse(c.file, layout), c.result);
    }
    Bytes hugeCount = BuildLegacyArchive("BrumeWeb", 3, packed, uint32_t(stream.size()));
    // entry count of a version-3 header: after signature, version, strings and three u32
    SetU32(hugeCount, 9 + 4 + 6 + 6 + 12, 0x40000000);
    ArchiveLayout layout;
    EXPECT_EQ(Parse(hugeCount, layout), kArchiveReadFailed);
    EXPECT_STREQ(layout.error, "size entries exceed the file");
}

// "BrumeArchive" with blocks given as running ends.
Bytes LegacyBlockArchive(uint32_t version, const std::vector<uint64_t>& uncompressedEnds,
                         const std::vector<uint64_t>& compressedEnds)
{
    Bytes file;
    PutString(file, "BrumeArchive");
    PutU64(file, 21);
    PutU32(file, version);
    PutString(file, "5.x.x");
    PutString(file, "5.0.0");
    file.insert(file.end(), 24, 0);
    PutU32(file, uint32_t(file.size() + 4 - 21)); // directory right after
    PutU32(file, 0);                              // data offset, patched
    PutU32(file, 1);
    PutU64(file, 0);
    PutU64(file, uncompressedEnds.back() - uncompressedEnds.front());
    PutU32(file, 4);
    PutString(file, "CAB-x");
    PutU32(file, uint32_t(uncompressedEnds.size() - 1));
    for (uint64_t end : uncompressedEnds)
        PutU64(file, end);
    for (uint64_t end : compressedEnds)
    {
        PutU64(file, end);
        PutU32(file, 0);
        PutU32(file, 0);
    }
    const size_t dataOffsetAt = 21 + 4 + 6 + 6 + 24 + 4;
    SetU32(file, dataOffsetAt, uint32_t(file.size()));
    file.resize(file.size() + size_t(compressedEnds.back() - compressedEnds.front()), 'd');
    return file;
}

TEST(ArchiveFormat, LegacyBlockArchiveSizes)
{
    ArchiveLayout layout;
    ASSERT_EQ(Parse(LegacyBlockArchive(5, {0, 100, 250}, {0, 100, 250}), layout), kArchiveReadSuccess) << layout.error;
    ASSERT_EQ(layout.blocks.size(), 2u);
    EXPECT_EQ(layout.blocks[1].uncompressedSize, 150u);
    EXPECT_EQ(layout.nodes[0].size, 250u);

    struct Case
    {
        const char* name;
        Bytes file;
        ArchiveReadResult result;
        const char* error;
    };
    const Case kCases[] = {
        {"version 4", LegacyBlockArchive(4, {0, 10}, {0, 10}), kArchiveInvalid, "legacy archive format version"},
        // a block of 4 GiB does not fit the 32-bit size: refused, not cut
        {"block above 32 bits", LegacyBlockArchive(5, {0, 0x100000000ull}, {0, 10}), kArchiveInvalid,
         "legacy block size out of range"},
        {"ends going back", LegacyBlockArchive(5, {0, 100, 50}, {0, 10, 20}), kArchiveInvalid,
         "legacy block size out of range"},
        {"compressed ends going back", LegacyBlockArchive(5, {0, 10, 20}, {0, 10, 5}), kArchiveInvalid,
         "legacy block size out of range"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ArchiveLayout bad;
        EXPECT_EQ(Parse(c.file, bad), c.result);
        EXPECT_STREQ(bad.error, c.error);
    }
}
} // namespace
