#pragma once

// Test support: archives built in memory block by block (any codec, any
// table placement, the legacy kinds), the encoders they need, and a fixture
// with the process-wide file system and a scratch folder.

#include <gtest/gtest.h>
#include <lz4.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/File/Archive/ArchiveStorageFormat.h"
#include "Runtime/File/tests/FileTestFixture.h"

namespace archivetest
{
typedef std::vector<uint8_t> Bytes;

// Compressible text from a small vocabulary, different per seed.
inline Bytes MakeData(size_t size, uint32_t seed = 1)
{
    static const char* kWords[] = {"pitcher ", "inning ", "base ", "run ", "out ", "catcher ", "glove ", "bat "};
    Bytes data;
    data.reserve(size);
    uint32_t state = seed * 2654435761u + 1;
    while (data.size() < size)
    {
        state = state * 1664525u + 1013904223u;
        for (const char* w = kWords[(state >> 24) & 7]; *w != 0 && data.size() < size; ++w)
            data.push_back(uint8_t(*w));
    }
    return data;
}

inline Bytes MakeNoise(size_t size, uint32_t seed = 1)
{
    Bytes data(size);
    uint32_t state = seed;
    for (uint8_t& b : data)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = uint8_t(state);
    }
    return data;
}

inline Bytes Lz4Encode(const uint8_t* data, size_t size)
{
    Bytes out(static_cast<size_t>(LZ4_compressBound(int(size))));
    out.resize(size_t(LZ4_compress_default(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(out.data()),
                                           int(size), int(out.size()))));
    return out;
}

// LZMA in the SDK's layout (5 property bytes, then the stream); defined in
// the test that links the SDK encoder.
Bytes LzmaEncode(const uint8_t* data, size_t size, bool endMark = false);
// liblzma's "alone" format: 5 property bytes, an 8-byte length, the stream.
Bytes LzmaAloneEncode(const uint8_t* data, size_t size);

struct Block
{
    Bytes stored; // the bytes in the file
    uint32_t uncompressedSize;
    uint16_t flags;
};

// Cuts data into blocks of blockSize encoded with `codec` (0, 1 or 2).
inline std::vector<Block> MakeBlocks(const Bytes& data, size_t blockSize, uint32_t codec)
{
    std::vector<Block> blocks;
    for (size_t at = 0; at < data.size(); at += blockSize)
    {
        const size_t size = std::min(blockSize, data.size() - at);
        Block block;
        block.uncompressedSize = uint32_t(size);
        block.flags = uint16_t(codec);
        if (codec == 2)
            block.stored = Lz4Encode(data.data() + at, size);
        else if (codec == 1)
            block.stored = LzmaEncode(data.data() + at, size);
        else
            block.stored.assign(data.begin() + at, data.begin() + at + size);
        blocks.push_back(block);
    }
    return blocks;
}

struct Node
{
    std::string path;
    uint64_t offset;
    uint64_t size;
    uint32_t flags;
};

struct Options
{
    uint32_t formatVersion = 6;
    bool tableAtEnd = false;
    uint32_t tableCodec = 0; // 0 or 2
    bool withDirectory = true;
    const char* signature = "BrumeFS";
};

// A "BrumeFS" archive as the writer would make it, or with the options.
inline Bytes BuildArchive(const std::vector<Block>& blocks, const std::vector<Node>& nodes, const Options& options = {})
{
    dynamic_array<ArchiveBlock> records(kMemTest);
    for (const Block& b : blocks)
        records.push_back(ArchiveBlock{b.uncompressedSize, uint32_t(b.stored.size()), b.flags});
    dynamic_array<ArchiveNode> nodeRecords(kMemTest);
    for (const Node& n : nodes)
    {
        ArchiveNode node;
        node.offset = n.offset;
        node.size = n.size;
        node.flags = n.flags;
        node.path.assign(n.path.c_str());
        nodeRecords.push_back(node);
    }
    uint8_t reserved[16] = {};
    dynamic_array<uint8_t> table(kMemTest);
    AppendBlockTable(reserved, records, options.withDirectory ? nodeRecords : dynamic_array<ArchiveNode>(kMemTest), table);
    Bytes tableBytes(table.begin(), table.end());
    Bytes storedTable = options.tableCodec == 2 ? Lz4Encode(tableBytes.data(), tableBytes.size()) : tableBytes;

    ArchiveHeader header;
    header.signature.assign(options.signature);
    header.formatVersion = options.formatVersion;
    header.flags = options.tableCodec | (options.withDirectory ? uint32_t(ArchiveFlag_DirectoryWithBlockTable) : 0u) |
                   (options.tableAtEnd ? uint32_t(ArchiveFlag_BlockTableAtEnd) : 0u);
    header.compressedBlockTableSize = uint32_t(storedTable.size());
    header.uncompressedBlockTableSize = uint32_t(tableBytes.size());
    uint64_t dataSize = 0;
    for (const Block& b : blocks)
        dataSize += b.stored.size();
    header.totalSize = header.GetHeaderLength() + storedTable.size() + dataSize;
    dynamic_array<uint8_t> head(kMemTest);
    AppendArchiveHeader(header, head);

    Bytes file(head.begin(), head.end());
    if (!options.tableAtEnd)
        file.insert(file.end(), storedTable.begin(), storedTable.end());
    for (const Block& b : blocks)
        file.insert(file.end(), b.stored.begin(), b.stored.end());
    if (options.tableAtEnd)
        file.insert(file.end(), storedTable.begin(), storedTable.end());
    return file;
}

inline void PutU32(Bytes& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}
inline void PutU64(Bytes& out, uint64_t v)
{
    PutU32(out, uint32_t(v >> 32));
    PutU32(out, uint32_t(v));
}
inline void PutString(Bytes& out, const std::string& s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// A legacy directory followed by the files' bytes, as the stream of a
// "BrumeWeb" or "BrumeRaw" archive holds them.
inline Bytes BuildLegacyStream(const std::vector<std::pair<std::string, Bytes>>& files)
{
    size_t directorySize = 4;
    for (const auto& f : files)
        directorySize += f.first.size() + 1 + 8;
    Bytes stream;
    PutU32(stream, uint32_t(files.size()));
    size_t offset = directorySize;
    for (const auto& f : files)
    {
        PutString(stream, f.first);
        PutU32(stream, uint32_t(offset));
        PutU32(stream, uint32_t(f.second.size()));
        offset += f.second.size();
    }
    for (const auto& f : files)
        stream.insert(stream.end(), f.second.begin(), f.second.end());
    return stream;
}

// "BrumeWeb" (stored = the alone-encoded stream) or "BrumeRaw" (stored = the
// stream itself) around a legacy stream of uncompressedSize bytes.
inline Bytes BuildLegacyArchive(const char* signature, uint32_t formatVersion, const Bytes& stored,
                                uint32_t uncompressedSize, uint32_t entryLimit = 1, uint32_t entryCount = 1)
{
    Bytes head;
    PutString(head, signature);
    PutU32(head, formatVersion);
    PutString(head, "5.x.x");
    PutString(head, "3.4.0");
    if (formatVersion >= 4)
    {
        head.insert(head.end(), 16, 0);
        PutU32(head, 0);
    }
    PutU32(head, 0);
    const size_t dataOffsetAt = head.size();
    PutU32(head, 0); // data offset, patched below
    PutU32(head, entryLimit);
    PutU32(head, entryCount);
    for (uint32_t i = 0; i < entryCount; ++i)
    {
        PutU32(head, uint32_t(stored.size()));
        PutU32(head, uncompressedSize);
    }
    const size_t fileSizeAt = head.size();
    if (formatVersion >= 2)
        PutU32(head, 0);
    if (formatVersion >= 3)
        PutU32(head, 0);
    const uint32_t dataOffset = uint32_t(head.size());
    for (int i = 0; i < 4; ++i)
        head[dataOffsetAt + i] = uint8_t(dataOffset >> (24 - 8 * i));
    if (formatVersion >= 2)
    {
        const uint32_t total = uint32_t(head.size() + stored.size());
        for (int i = 0; i < 4; ++i)
            head[fileSizeAt + i] = uint8_t(total >> (24 - 8 * i));
    }
    head.insert(head.end(), stored.begin(), stored.end());
    return head;
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty())
    {
        ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    fclose(f);
}

inline Bytes ReadFile(const std::string& path)
{
    Bytes bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    return bytes;
}
} // namespace archivetest
