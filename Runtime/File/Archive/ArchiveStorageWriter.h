#pragma once

// Writes a "BrumeFS" archive from a stream of uncompressed data and a list of
// nodes. The data is cut into blocks compressed one by one, or forms one
// streamed block. The block table goes at the end of the file (data written
// straight to the final file) or after the header (data first written to
// path + ".tmp", then copied behind the table). One thread drives a writer.

#include <cstdint>
#include <map>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/Archive/ArchiveStorageFormat.h"
#include "Runtime/File/FileAccessor.h"

class ICompressor;

class ArchiveStorageWriter
{
public:
    ArchiveStorageWriter();
    // Ends an open compressor stream; the file is closed as it stands.
    ~ArchiveStorageWriter();
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;

    bool Create(const char* path, bool tableAfterHeader);
    // Closes the open block, then starts blocks of `blockSize` uncompressed
    // bytes in `codec` (or one streamed block). Only LZ4 compresses here;
    // only codec 0 can be streamed.
    bool BeginBlock(bool streamed, uint32_t codec, uint32_t level, uint32_t blockSize);
    bool AddData(const uint8_t* data, uint64_t size);
    // Refuses a path added before and a range that overlaps an earlier node.
    bool AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size);
    // Writes the table and header. crcOut: CRC-32 of all data when the table
    // follows the header, else 0.
    bool Finish(uint32_t* crcOut);

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const dynamic_array<ArchiveBlock>& GetBlocks() const { return m_Blocks; }
    const dynamic_array<ArchiveNode>& GetNodes() const { return m_Nodes; }
    uint64_t GetDataOffset() const { return m_DataOffset; }
    uint64_t GetUncompressedTotal() const { return m_UncompressedTotal; }

private:
    bool TableAtEnd() const { return (m_Header.flags & ArchiveFlag_BlockTableAtEnd) != 0; }
    bool ReserveHeader();
    bool WriteChunk(const uint8_t* data, uint64_t size);
    bool StreamOut(const uint8_t* data, uint64_t size, bool final);
    bool EndBlock(bool final);
    void EndCompressorStream();
    bool WriteAll(const void* data, uint64_t size);
    bool WriteBlockTable();

    core::string m_Path;
    FileAccessor m_File;
    std::map<core::string, size_t> m_NodeNames;
    ArchiveHeader m_Header;
    uint8_t m_ReservedBytes[16] = {};
    dynamic_array<ArchiveBlock> m_Blocks;
    dynamic_array<ArchiveNode> m_Nodes;
    uint64_t m_UncompressedTotal = 0;
    uint64_t m_DataSize = 0;
    uint64_t m_DataOffset = 0;
    uint32_t m_Crc = 0;
    uint32_t m_Level = 5;
    uint32_t m_BlockSize = 0;
    ICompressor* m_Compressor = nullptr;
    void* m_Stream = nullptr;
    dynamic_array<uint8_t> m_Pending;
    dynamic_array<uint8_t> m_Scratch;
    ArchiveBlock m_Current;
    bool m_BlockBegun = false;
};
