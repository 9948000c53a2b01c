#pragma once

// The byte layout of archive files: records, flags, the header and directory
// reader shared by the storage reader and the converter, and the encoders the
// writer uses. Every integer in the file is big-endian; strings end with a
// zero byte.

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"

enum ArchiveHeaderFlags : uint32_t
{
    ArchiveFlag_BlockTableCompressionMask = 0x3f,
    ArchiveFlag_DirectoryWithBlockTable = 0x40,
    ArchiveFlag_BlockTableAtEnd = 0x80,
    // Read only: the header length then counts a 9-byte signature.
    ArchiveFlag_LegacyWebSignature = 0x100,
};

enum ArchiveBlockFlags : uint16_t
{
    BlockFlag_CompressionMask = 0x3f,
    // Compressed as one stream: decoded front to back only.
    BlockFlag_Streamed = 0x40,
};

enum ArchiveNodeFlags : uint32_t
{
    NodeFlag_Directory = 1,
    NodeFlag_SerializedFile = 4,
};

constexpr uint32_t kArchiveFormatVersion = 6;

// What a file may make the reader allocate. The block table is held whole;
// a block that is not streamed is decoded whole into a cache slot; strings
// are read until a zero byte.
constexpr uint32_t kArchiveMaxBlockTableSize = 64u * 1024 * 1024;
constexpr uint32_t kArchiveMaxBlockSize = 128u * 1024 * 1024;
constexpr size_t kArchiveMaxStringLength = 4096;

struct ArchiveHeader
{
    // Starts as the writer writes it.
    core::string signature{"BrumeFS", kMemFile};
    uint32_t formatVersion = kArchiveFormatVersion;
    core::string playerVersion{"5.x.x", kMemFile};
    core::string engineVersion{"2018.2.14v1", kMemFile};
    uint64_t totalSize = 0;
    uint32_t compressedBlockTableSize = 0;
    uint32_t uncompressedBlockTableSize = 0;
    uint32_t flags = 0;

    // Bytes the header occupies when written with these strings and flags.
    uint64_t GetHeaderLength() const;
};

struct ArchiveBlock
{
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
    uint16_t flags = 0;

    uint32_t GetCompression() const { return flags & BlockFlag_CompressionMask; }
    bool IsStreamed() const { return (flags & BlockFlag_Streamed) != 0; }
};

struct ArchiveNode
{
    uint64_t offset = 0; // in the concatenated uncompressed blocks
    uint64_t size = 0;
    uint32_t flags = 0;
    core::string path{kMemFile};
};

enum class ArchiveKind
{
    Blocks,        // "BrumeFS" (and "BrumeWeb" of format version 6)
    LegacyWeb,     // "BrumeWeb": one LZMA stream with the directory inside
    LegacyRaw,     // "BrumeRaw": the same stream stored
    LegacyArchive, // "BrumeArchive", format version 5
};

// Outcome of reading a header: the numbers are the storage reader's results.
enum ArchiveReadResult : int32_t
{
    kArchiveReadSuccess = 0,
    // Fewer bytes than asked (also: not arrived yet, for a stream).
    kArchiveReadFailed = 1,
    // The bytes can never make an archive.
    kArchiveInvalid = -1,
};

// Positioned reads of the bytes holding an archive.
class ArchiveInput
{
public:
    virtual ~ArchiveInput() = default;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    // Bytes available now.
    virtual uint64_t Size() = 0;
};

// Over a caller's buffer (borrowed).
class ArchiveMemoryInput : public ArchiveInput
{
public:
    ArchiveMemoryInput(const void* data, uint64_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(size) {}
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    uint64_t Size() override { return m_Size; }

private:
    const uint8_t* m_Data;
    uint64_t m_Size;
};

// Everything reading a header yields.
struct ArchiveLayout
{
    ArchiveKind kind = ArchiveKind::Blocks;
    ArchiveHeader header;
    uint64_t headerLength = 0;
    uint8_t reservedBytes[16] = {};
    dynamic_array<ArchiveBlock> blocks{kMemFile};
    dynamic_array<ArchiveNode> nodes{kMemFile};
    // Running offsets, blockCount + 1 entries each: block i covers
    // [uncompressedEnds[i], uncompressedEnds[i+1]) and starts in the file at
    // dataStart + compressedEnds[i].
    dynamic_array<uint64_t> uncompressedEnds{kMemFile};
    dynamic_array<uint64_t> compressedEnds{kMemFile};
    uint32_t largestBlockEstimate = 0;
    uint64_t dataStart = 0;
    bool directoryComplete = false;
    // "BrumeWeb": stream bytes 5 to 12 (the LZMA length field) are skipped.
    bool legacyLzmaSkip = false;
    // Why the read failed or was refused; static text.
    const char* error = "";

    uint64_t GetUncompressedSize() const { return uncompressedEnds.empty() ? 0 : uncompressedEnds.back(); }
    // Index of the block holding uncompressed position p, or -1.
    int64_t FindBlock(uint64_t position) const;
    // Builds the running offsets and the largest-block estimate.
    void BuildBlockLookup();
};

// Reads the header, block table and directory at startOffset. Decoders of
// the block table are made with `label`.
ArchiveReadResult ReadArchiveLayout(ArchiveInput& input, uint64_t startOffset, MemLabelId label, ArchiveLayout& out);

// Only the header fields: kind, versions, sizes, flags, header length and
// data start (0 for "BrumeArchive"), for a stream whose rest has not arrived.
ArchiveReadResult ReadArchiveHeaderFields(ArchiveInput& input, uint64_t startOffset, ArchiveLayout& out);

enum class LegacyDirectoryResult
{
    Complete,
    NeedMore,
    Malformed,
};
// The directory at the start of a legacy stream of streamLength bytes; `data`
// holds the first `size` bytes of it.
LegacyDirectoryResult ParseLegacyDirectory(const uint8_t* data, size_t size, uint64_t streamLength,
                                           dynamic_array<ArchiveNode>& nodes);
// Flags legacy directories give a node: serialized file for paths without an
// extension and for ".assets" and ".sharedAssets".
uint32_t LegacyNodeFlags(const char* path);

// The writer's encodings.
void AppendArchiveHeader(const ArchiveHeader& header, dynamic_array<uint8_t>& out);
uint64_t GetBlockTableSize(size_t blockCount, const dynamic_array<ArchiveNode>& nodes);
void AppendBlockTable(const uint8_t (&reservedBytes)[16], const dynamic_array<ArchiveBlock>& blocks,
                      const dynamic_array<ArchiveNode>& nodes, dynamic_array<uint8_t>& out);
