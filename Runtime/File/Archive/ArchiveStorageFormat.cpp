#include "Runtime/File/Archive/ArchiveStorageFormat.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Compression/Compression.h"

namespace
{
constexpr char kSignatureBlocks[] = "BrumeFS";
constexpr char kSignatureWeb[] = "BrumeWeb";
constexpr char kSignatureRaw[] = "BrumeRaw";
constexpr char kSignatureArchive[] = "BrumeArchive";

// Smallest encodings, used to check a count against the bytes that remain
// before anything is allocated for it.
constexpr uint64_t kBlockEntrySize = 10;
constexpr uint64_t kMinNodeEntrySize = 8 + 8 + 4 + 1;
constexpr uint64_t kMinLegacyNodeEntrySize = 1 + 4 + 4;
constexpr size_t kStringChunk = 64;

enum class StringStatus
{
    Ok,
    ReadFailed,
    TooLong,
};

// Sequential big-endian reads at a moving position of an ArchiveInput.
class Cursor
{
public:
    Cursor(ArchiveInput& input, uint64_t position) : m_Input(input), m_Position(position) {}

    uint64_t Position() const { return m_Position; }
    void SetPosition(uint64_t position) { m_Position = position; }
    // Bytes that remain at the position (0 past the end).
    uint64_t Remaining() const
    {
        const uint64_t size = m_Input.Size();
        return size > m_Position ? size - m_Position : 0;
    }

    bool Bytes(void* out, uint64_t size)
    {
        uint64_t got = 0;
        if (size == 0)
            return true;
        if (!m_Input.ReadAt(m_Position, size, out, &got) || got != size)
            return false;
        m_Position += size;
        return true;
    }
    bool Skip(uint64_t size)
    {
        if (size > UINT64_MAX - m_Position)
            return false;
        m_Position += size;
        return true;
    }
    bool U16(uint16_t& value)
    {
        uint8_t b[2];
        if (!Bytes(b, 2))
            return false;
        value = uint16_t((b[0] << 8) | b[1]);
        return true;
    }
    bool U32(uint32_t& value)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
        return true;
    }
    bool U64(uint64_t& value)
    {
        uint32_t high, low;
        if (!U32(high) || !U32(low))
            return false;
        value = (uint64_t(high) << 32) | low;
        return true;
    }

    // Up to the zero byte, in chunks; the end of the input also ends a string
    // once at least one byte was read.
    StringStatus String(core::string& out)
    {
        out.clear();
        char chunk[kStringChunk];
        for (;;)
        {
            uint64_t got = 0;
            if (!m_Input.ReadAt(m_Position, kStringChunk, chunk, &got) || got == 0)
                return out.empty() ? StringStatus::ReadFailed : StringStatus::Ok;
            const void* zero = memchr(chunk, 0, size_t(got));
            const size_t take = zero ? size_t(static_cast<const char*>(zero) - chunk) : size_t(got);
            if (out.size() + take > kArchiveMaxStringLength)
                return StringStatus::TooLong;
            out.append(chunk, take);
            m_Position += take;
            if (zero)
            {
                m_Position += 1;
                return StringStatus::Ok;
            }
            if (got < kStringChunk)
                return StringStatus::Ok;
        }
    }

private:
    ArchiveInput& m_Input;
    uint64_t m_Position;
};

// Ends the read with a result and its reason.
struct Outcome
{
    ArchiveReadResult result;
    const char* error;
};
constexpr Outcome kOk = {kArchiveReadSuccess, ""};
Outcome Failed(const char* why)
{
    return {kArchiveReadFailed, why};
}
Outcome Invalid(const char* why)
{
    return {kArchiveInvalid, why};
}

Outcome ReadString(Cursor& cursor, core::string& out)
{
    switch (cursor.String(out))
    {
        case StringStatus::Ok:
            return kOk;
        case StringStatus::TooLong:
            return Invalid("string too long");
        default:
            return Failed("string read failed");
    }
}

#define ARCHIVE_TRY(expression)                                                                                        \
    do                                                                                                                 \
    {                                                                                                                  \
        const Outcome outcome_ = (expression);                                                                         \
        if (outcome_.result != kArchiveReadSuccess)                                                                    \
            return outcome_;                                                                                           \
    } while (0)
#define ARCHIVE_READ(expression, why)                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(expression))                                                                                             \
            return Failed(why);                                                                                        \
    } while (0)

// Node records of the "BrumeFS" table and the legacy block archive.
Outcome ReadNodes(Cursor& cursor, bool countMustFit, dynamic_array<ArchiveNode>& nodes)
{
    uint32_t count;
    ARCHIVE_READ(cursor.U32(count), "node count");
    if (uint64_t(count) * kMinNodeEntrySize > cursor.Remaining())
        return countMustFit ? Invalid("node count exceeds the directory") : Failed("node count exceeds the file");
    nodes.resize(count);
    for (ArchiveNode& node : nodes)
    {
        ARCHIVE_READ(cursor.U64(node.offset) && cursor.U64(node.size) && cursor.U32(node.flags), "node record");
        ARCHIVE_TRY(ReadString(cursor, node.path));
    }
    return kOk;
}

// The block-table section once it is in memory.
Outcome ParseBlockTable(const uint8_t* data, uint64_t size, bool withDirectory, ArchiveLayout& out)
{
    ArchiveMemoryInput input(data, size);
    Cursor cursor(input, 0);
    uint32_t blockCount;
    if (!cursor.Bytes(out.reservedBytes, sizeof(out.reservedBytes)) || !cursor.U32(blockCount))
        return Invalid("block table too short");
    if (uint64_t(blockCount) * kBlockEntrySize > cursor.Remaining())
        return Invalid("block count exceeds the block table");
    out.blocks.resize(blockCount);
    for (ArchiveBlock& block : out.blocks)
    {
        if (!cursor.U32(block.uncompressedSize) || !cursor.U32(block.compressedSize) || !cursor.U16(block.flags))
            return Invalid("block table too short");
    }
    if (withDirectory)
    {
        const Outcome nodes = ReadNodes(cursor, true, out.nodes);
        if (nodes.result != kArchiveReadSuccess)
            return nodes.result == kArchiveInvalid ? nodes : Invalid("directory too short");
    }
    out.directoryComplete = true;
    return kOk;
}

Outcome ReadBlocksLayout(Cursor& cursor, uint64_t start, uint64_t signatureLength, MemLabelId label, bool headerOnly,
                         ArchiveLayout& out)
{
    ArchiveHeader& header = out.header;
    ARCHIVE_READ(cursor.U32(header.formatVersion), "format version");
    if (header.formatVersion > kArchiveFormatVersion)
        return Invalid("format version too new");
    ARCHIVE_TRY(ReadString(cursor, header.playerVersion));
    ARCHIVE_TRY(ReadString(cursor, header.engineVersion));
    ARCHIVE_READ(cursor.U64(header.totalSize) && cursor.U32(header.compressedBlockTableSize) &&
                     cursor.U32(header.uncompressedBlockTableSize) && cursor.U32(header.flags),
                 "header fields");
    if (header.compressedBlockTableSize > header.uncompressedBlockTableSize)
        return Invalid("compressed block table larger than uncompressed");
    if (header.uncompressedBlockTableSize > kArchiveMaxBlockTableSize)
        return Invalid("block table too large");

    // The legacy web flag counts the signature as 9 bytes whatever it holds.
    out.headerLength = ((header.flags & ArchiveFlag_LegacyWebSignature) ? 9 : signatureLength) +
                       header.playerVersion.size() + header.engineVersion.size() + 27;
    const uint64_t tableSize = header.compressedBlockTableSize;
    out.dataStart = start + out.headerLength + ((header.flags & ArchiveFlag_BlockTableAtEnd) ? 0 : tableSize);
    if (headerOnly)
        return kOk;
    uint64_t tablePosition;
    if (header.flags & ArchiveFlag_BlockTableAtEnd)
    {
        // A total of 0 cannot place the table: read again once it is known.
        if (header.totalSize == 0 || header.totalSize < tableSize || header.totalSize - tableSize > UINT64_MAX - start)
            return Failed("block table position");
        tablePosition = start + header.totalSize - tableSize;
    }
    else
    {
        tablePosition = start + out.headerLength;
    }

    // Nothing is allocated for a table the input cannot hold.
    cursor.SetPosition(tablePosition);
    if (tableSize > cursor.Remaining())
        return Failed("block table read");
    dynamic_array<uint8_t> packed(kMemTempAlloc);
    packed.resize_uninitialized(size_t(tableSize));
    ARCHIVE_READ(cursor.Bytes(packed.data(), tableSize), "block table read");

    const uint32_t compression = header.flags & ArchiveFlag_BlockTableCompressionMask;
    Outcome parsed;
    if (compression == kCompressionNone)
    {
        parsed = ParseBlockTable(packed.data(), tableSize, header.flags & ArchiveFlag_DirectoryWithBlockTable, out);
    }
    else
    {
        IDecompressor* decoder = CreateDecompressor(compression, label);
        if (decoder == nullptr)
            return Invalid("no decoder for the block table");
        dynamic_array<uint8_t> table(kMemTempAlloc);
        table.resize_uninitialized(header.uncompressedBlockTableSize);
        uint64_t sourceSize = tableSize;
        uint64_t produced = header.uncompressedBlockTableSize;
        const bool decoded = decoder->Decompress(packed.data(), &sourceSize, table.data(), &produced);
        BRUME_DELETE(decoder, label);
        if (!decoded || produced != header.uncompressedBlockTableSize)
            return Failed("block table decode");
        parsed = ParseBlockTable(table.data(), produced, header.flags & ArchiveFlag_DirectoryWithBlockTable, out);
    }
    return parsed;
}

Outcome ReadLegacyStreamLayout(Cursor& cursor, uint64_t start, bool headerOnly, ArchiveLayout& out)
{
    ArchiveHeader& header = out.header;
    ARCHIVE_READ(cursor.U32(header.formatVersion), "format version");
    ARCHIVE_TRY(ReadString(cursor, header.playerVersion));
    ARCHIVE_TRY(ReadString(cursor, header.engineVersion));
    if (header.formatVersion >= 4)
        ARCHIVE_READ(cursor.Skip(16 + 4), "header fields");
    uint32_t dataOffset, entryLimit, entryCount;
    ARCHIVE_READ(cursor.Skip(4) && cursor.U32(dataOffset) && cursor.U32(entryLimit) && cursor.U32(entryCount),
                 "header fields");
    if (entryLimit > entryCount)
        return Failed("entry limit above entry count");
    if (uint64_t(entryCount) * 8 > cursor.Remaining())
        return Failed("size entries exceed the file");
    uint32_t compressedEnd = 0, uncompressedEnd = 0;
    if (entryCount > 0)
    {
        // Only the last entry counts.
        cursor.Skip(uint64_t(entryCount - 1) * 8);
        ARCHIVE_READ(cursor.U32(compressedEnd) && cursor.U32(uncompressedEnd), "size entry");
    }
    uint32_t fileSize = 0;
    if (header.formatVersion >= 2)
        ARCHIVE_READ(cursor.U32(fileSize), "file size");
    header.totalSize = fileSize;
    header.flags &= ~uint32_t(0x7f);
    out.headerLength = cursor.Position() - start;
    out.dataStart = start + dataOffset;

    const bool web = out.kind == ArchiveKind::LegacyWeb;
    if (entryCount > 0)
    {
        ArchiveBlock block;
        block.uncompressedSize = uncompressedEnd;
        block.compressedSize = compressedEnd;
        block.flags = uint16_t(uint32_t(BlockFlag_Streamed) | (web ? kCompressionLZMA : kCompressionNone));
        // The stream's 13-byte LZMA header carries an 8-byte length the
        // decoder does not want; raw reads skip it.
        if (web && block.compressedSize >= 9)
        {
            block.compressedSize -= 8;
            out.legacyLzmaSkip = true;
        }
        out.blocks.push_back(block);
    }
    if (web || headerOnly)
        return kOk;

    // "BrumeRaw": the directory is at the start of the stored stream.
    cursor.SetPosition(out.dataStart);
    uint32_t nodeCount;
    ARCHIVE_READ(cursor.U32(nodeCount), "node count");
    if (uint64_t(nodeCount) * kMinLegacyNodeEntrySize > cursor.Remaining())
        return Failed("node count exceeds the file");
    out.nodes.resize(nodeCount);
    for (ArchiveNode& node : out.nodes)
    {
        ARCHIVE_TRY(ReadString(cursor, node.path));
        uint32_t offset, size;
        ARCHIVE_READ(cursor.U32(offset) && cursor.U32(size), "node record");
        node.offset = offset;
        node.size = size;
        node.flags = LegacyNodeFlags(node.path.c_str());
    }
    out.directoryComplete = true;
    return kOk;
}

// A running-offset difference as a 32-bit block size.
Outcome BlockSpan(uint64_t from, uint64_t to, uint32_t& size)
{
    if (to < from || to - from > UINT32_MAX)
        return Invalid("legacy block size out of range");
    size = uint32_t(to - from);
    return kOk;
}

Outcome ReadLegacyArchiveLayout(Cursor& cursor, uint64_t start, bool headerOnly, ArchiveLayout& out)
{
    ArchiveHeader& header = out.header;
    uint64_t body;
    ARCHIVE_READ(cursor.U64(body), "body offset");
    cursor.SetPosition(body);
    ARCHIVE_READ(cursor.U32(header.formatVersion), "format version");
    if (header.formatVersion != 5)
        return Invalid("legacy archive format version");
    ARCHIVE_TRY(ReadString(cursor, header.playerVersion));
    ARCHIVE_TRY(ReadString(cursor, header.engineVersion));
    uint32_t directoryOffset;
    ARCHIVE_READ(cursor.Skip(16 + 8) && cursor.U32(directoryOffset), "header fields");
    out.headerLength = cursor.Position() - start;
    if (headerOnly)
        return kOk;
    cursor.SetPosition(body);
    ARCHIVE_READ(cursor.Skip(directoryOffset), "directory offset");
    uint32_t dataOffset;
    ARCHIVE_READ(cursor.U32(dataOffset), "data offset");
    ARCHIVE_TRY(ReadNodes(cursor, false, out.nodes));
    uint32_t blockCount;
    ARCHIVE_READ(cursor.U32(blockCount), "block count");
    if (blockCount > 0)
    {
        if (uint64_t(blockCount) * kBlockEntrySize > kArchiveMaxBlockTableSize)
            return Invalid("block table too large");
        const uint64_t entries = uint64_t(blockCount) + 1;
        if (entries * (8 + 16) > cursor.Remaining())
            return Failed("block entries exceed the file");
        dynamic_array<uint64_t> ends(kMemTempAlloc);
        ends.resize_uninitialized(size_t(entries));
        for (uint64_t& end : ends)
            ARCHIVE_READ(cursor.U64(end), "uncompressed ends");
        out.blocks.resize(blockCount);
        for (uint32_t i = 0; i < blockCount; ++i)
            ARCHIVE_TRY(BlockSpan(ends[i], ends[i + 1], out.blocks[i].uncompressedSize));
        uint64_t previous = 0;
        for (uint64_t i = 0; i < entries; ++i)
        {
            uint64_t offset;
            uint32_t compression, streamed;
            ARCHIVE_READ(cursor.U64(offset) && cursor.U32(compression) && cursor.U32(streamed), "compressed entries");
            if (i > 0)
                ARCHIVE_TRY(BlockSpan(previous, offset, out.blocks[i - 1].compressedSize));
            if (i < blockCount)
                out.blocks[i].flags = uint16_t((compression & BlockFlag_CompressionMask) | ((streamed & 1) ? BlockFlag_Streamed : 0));
            previous = offset;
        }
    }
    out.dataStart = start + dataOffset;
    out.directoryComplete = true;
    return kOk;
}

Outcome ReadLayout(ArchiveInput& input, uint64_t start, MemLabelId label, bool headerOnly, ArchiveLayout& out)
{
    Cursor cursor(input, start);
    ArchiveHeader& header = out.header;
    ARCHIVE_TRY(ReadString(cursor, header.signature));
    const uint64_t signatureLength = header.signature.size();
    if (header.signature == kSignatureBlocks)
    {
        out.kind = ArchiveKind::Blocks;
    }
    else if (header.signature == kSignatureWeb)
    {
        uint32_t version;
        const uint64_t position = cursor.Position();
        ARCHIVE_READ(cursor.U32(version), "format version");
        cursor.SetPosition(position);
        header.flags &= ~uint32_t(0x7f);
        if (version == kArchiveFormatVersion)
        {
            out.kind = ArchiveKind::Blocks;
            header.signature = kSignatureBlocks;
        }
        else
        {
            out.kind = ArchiveKind::LegacyWeb;
        }
    }
    else if (header.signature == kSignatureRaw)
    {
        out.kind = ArchiveKind::LegacyRaw;
    }
    else if (header.signature == kSignatureArchive)
    {
        out.kind = ArchiveKind::LegacyArchive;
    }
    else
    {
        return Invalid("unknown signature");
    }

    switch (out.kind)
    {
        case ArchiveKind::Blocks:
            ARCHIVE_TRY(ReadBlocksLayout(cursor, start, signatureLength, label, headerOnly, out));
            break;
        case ArchiveKind::LegacyWeb:
        case ArchiveKind::LegacyRaw:
            ARCHIVE_TRY(ReadLegacyStreamLayout(cursor, start, headerOnly, out));
            break;
        case ArchiveKind::LegacyArchive:
            ARCHIVE_TRY(ReadLegacyArchiveLayout(cursor, start, headerOnly, out));
            break;
    }
    if (headerOnly)
        return kOk;

    // Blocks that are not streamed are decoded whole into memory.
    for (const ArchiveBlock& block : out.blocks)
    {
        if (!block.IsStreamed() &&
            (block.uncompressedSize > kArchiveMaxBlockSize || block.compressedSize > kArchiveMaxBlockSize))
            return Invalid("block too large");
    }
    out.BuildBlockLookup();
    const uint64_t total = out.GetUncompressedSize();
    for (const ArchiveNode& node : out.nodes)
    {
        if (node.offset > total || node.size > total - node.offset)
            return Invalid("node outside the data");
    }
    return kOk;
}
} // namespace

uint64_t ArchiveHeader::GetHeaderLength() const
{
    const uint64_t signatureLength = (flags & ArchiveFlag_LegacyWebSignature) ? 9 : signature.size();
    return signatureLength + playerVersion.size() + engineVersion.size() + 27;
}

bool ArchiveMemoryInput::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    *bytesRead = 0;
    if (position > m_Size)
        return false;
    const uint64_t count = std::min(size, m_Size - position);
    if (count > 0)
        memcpy(buffer, m_Data + position, size_t(count));
    *bytesRead = count;
    return true;
}

int64_t ArchiveLayout::FindBlock(uint64_t position) const
{
    if (uncompressedEnds.size() < 2 || position >= uncompressedEnds.back())
        return -1;
    const uint64_t* first = std::upper_bound(uncompressedEnds.begin(), uncompressedEnds.end(), position);
    return int64_t(first - uncompressedEnds.begin()) - 1;
}

void ArchiveLayout::BuildBlockLookup()
{
    const size_t count = blocks.size();
    uncompressedEnds.resize_uninitialized(count + 1);
    compressedEnds.resize_uninitialized(count + 1);
    uncompressedEnds[0] = 0;
    compressedEnds[0] = 0;
    uint64_t largestCompressed = 65536;
    float smallestRatio = 0.0f;
    bool haveRatio = false;
    for (size_t i = 0; i < count; ++i)
    {
        const ArchiveBlock& block = blocks[i];
        uncompressedEnds[i + 1] = uncompressedEnds[i] + block.uncompressedSize;
        compressedEnds[i + 1] = compressedEnds[i] + block.compressedSize;
        if (!block.IsStreamed())
            largestCompressed = std::max<uint64_t>(largestCompressed, block.compressedSize);
        // Empty blocks say nothing about the ratio (and would divide by zero).
        if (block.compressedSize == 0 || block.uncompressedSize == 0)
            continue;
        const float ratio = float(block.compressedSize) / float(block.uncompressedSize);
        if (!haveRatio || ratio < smallestRatio)
            smallestRatio = ratio;
        haveRatio = true;
    }
    // A tiny ratio would make the estimate unbounded; no decoded block that is
    // read whole may be larger than the block cap anyway.
    const float estimate = haveRatio ? float(largestCompressed) / smallestRatio : float(largestCompressed);
    largestBlockEstimate = estimate >= float(kArchiveMaxBlockSize) ? kArchiveMaxBlockSize : uint32_t(estimate);
}

ArchiveReadResult ReadArchiveLayout(ArchiveInput& input, uint64_t startOffset, MemLabelId label, ArchiveLayout& out)
{
    const Outcome outcome = ReadLayout(input, startOffset, label, false, out);
    out.error = outcome.error;
    return outcome.result;
}

ArchiveReadResult ReadArchiveHeaderFields(ArchiveInput& input, uint64_t startOffset, ArchiveLayout& out)
{
    const Outcome outcome = ReadLayout(input, startOffset, kMemTempAlloc, true, out);
    out.error = outcome.error;
    return outcome.result;
}

uint32_t LegacyNodeFlags(const char* path)
{
    const char* name = strrchr(path, '/');
    name = name ? name + 1 : path;
    const char* dot = strrchr(name, '.');
    if (dot == nullptr || strcmp(dot + 1, "assets") == 0 || strcmp(dot + 1, "sharedAssets") == 0)
        return NodeFlag_SerializedFile;
    return 0;
}

LegacyDirectoryResult ParseLegacyDirectory(const uint8_t* data, size_t size, uint64_t streamLength,
                                           dynamic_array<ArchiveNode>& nodes)
{
    size_t position = 0;
    auto readU32 = [&](uint32_t& value) {
        if (size - position < 4)
            return false;
        const uint8_t* b = data + position;
        value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
        position += 4;
        return true;
    };
    uint32_t count;
    if (!readU32(count))
        return LegacyDirectoryResult::NeedMore;
    if (uint64_t(count) * kMinLegacyNodeEntrySize > streamLength)
        return LegacyDirectoryResult::Malformed;
    dynamic_array<ArchiveNode> parsed(kMemFile);
    parsed.reserve(std::min<size_t>(count, (size - position) / kMinLegacyNodeEntrySize + 1));
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t left = size - position;
        const void* zero = memchr(data + position, 0, std::min(left, kArchiveMaxStringLength + 1));
        if (zero == nullptr)
            return left > kArchiveMaxStringLength ? LegacyDirectoryResult::Malformed : LegacyDirectoryResult::NeedMore;
        ArchiveNode node;
        const size_t length = size_t(static_cast<const uint8_t*>(zero) - (data + position));
        node.path.assign(reinterpret_cast<const char*>(data + position), length);
        position += length + 1;
        uint32_t offset, nodeSize;
        if (!readU32(offset) || !readU32(nodeSize))
            return LegacyDirectoryResult::NeedMore;
        if (uint64_t(offset) + nodeSize > streamLength)
            return LegacyDirectoryResult::Malformed;
        node.offset = offset;
        node.size = nodeSize;
        node.flags = LegacyNodeFlags(node.path.c_str());
        parsed.push_back(node);
    }
    nodes = std::move(parsed);
    return LegacyDirectoryResult::Complete;
}

namespace
{
void AppendU16(dynamic_array<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}
void AppendU32(dynamic_array<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}
void AppendU64(dynamic_array<uint8_t>& out, uint64_t value)
{
    AppendU32(out, uint32_t(value >> 32));
    AppendU32(out, uint32_t(value));
}
void AppendString(dynamic_array<uint8_t>& out, const core::string& text)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
    for (size_t i = 0; i < text.size(); ++i)
        out.push_back(bytes[i]);
    out.push_back(0);
}
} // namespace

void AppendArchiveHeader(const ArchiveHeader& header, dynamic_array<uint8_t>& out)
{
    AppendString(out, header.signature);
    AppendU32(out, header.formatVersion);
    AppendString(out, header.playerVersion);
    AppendString(out, header.engineVersion);
    AppendU64(out, header.totalSize);
    AppendU32(out, header.compressedBlockTableSize);
    AppendU32(out, header.uncompressedBlockTableSize);
    AppendU32(out, header.flags);
}

uint64_t GetBlockTableSize(size_t blockCount, const dynamic_array<ArchiveNode>& nodes)
{
    uint64_t size = 16 + 4 + kBlockEntrySize * blockCount + 4;
    for (const ArchiveNode& node : nodes)
        size += node.path.size() + kMinNodeEntrySize;
    return size;
}

void AppendBlockTable(const uint8_t (&reservedBytes)[16], const dynamic_array<ArchiveBlock>& blocks,
                      const dynamic_array<ArchiveNode>& nodes, dynamic_array<uint8_t>& out)
{
    out.reserve(out.size() + size_t(GetBlockTableSize(blocks.size(), nodes)));
    for (uint8_t b : reservedBytes)
        out.push_back(b);
    AppendU32(out, uint32_t(blocks.size()));
    for (const ArchiveBlock& block : blocks)
    {
        AppendU32(out, block.uncompressedSize);
        AppendU32(out, block.compressedSize);
        AppendU16(out, block.flags);
    }
    AppendU32(out, uint32_t(nodes.size()));
    for (const ArchiveNode& node : nodes)
    {
        AppendU64(out, node.offset);
        AppendU64(out, node.size);
        AppendU32(out, node.flags);
        AppendString(out, node.path);
    }
}

#undef ARCHIVE_TRY
#undef ARCHIVE_READ
