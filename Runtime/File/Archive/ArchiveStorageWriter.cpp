#include "Runtime/File/Archive/ArchiveStorageWriter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Compression/Compression.h"

namespace
{
constexpr uint64_t kStreamScratchSize = 131072;
// Bytes per read when the data is copied from the temporary file.
constexpr uint64_t kTemporaryCopyChunkSize = 32768;
// A streamed block counts its sizes in 32 bits.
constexpr uint64_t kMaxStreamedBlockSize = 0xFFFFFFFFu;
} // namespace

ArchiveStorageWriter::ArchiveStorageWriter()
    : m_Path(kMemFile), m_Blocks(kMemFile), m_Nodes(kMemFile), m_Pending(kMemFile), m_Scratch(kMemFile)
{
}

ArchiveStorageWriter::~ArchiveStorageWriter()
{
    EndCompressorStream();
    BRUME_DELETE(m_Compressor, kMemFile);
}

void ArchiveStorageWriter::EndCompressorStream()
{
    if (m_Compressor != nullptr && m_Stream != nullptr)
        m_Compressor->EndStream(m_Stream);
    m_Stream = nullptr;
}

bool ArchiveStorageWriter::WriteAll(const void* data, uint64_t size)
{
    uint64_t written = 0;
    return m_File.Write(size, data, &written) && written == size;
}

bool ArchiveStorageWriter::ReserveHeader()
{
    if (!m_File.SetLength(m_Header.GetHeaderLength()) || !m_File.Seek(0, SeekOrigin::End))
    {
        LOG_ERROR("Unable to reserve header in the archive file: '%s'", m_Path.c_str());
        return false;
    }
    return true;
}

bool ArchiveStorageWriter::Create(const char* path, bool tableAfterHeader)
{
    m_Path.assign(path);
    m_NodeNames.clear();
    m_Blocks.clear();
    m_Nodes.clear();
    memset(m_ReservedBytes, 0, sizeof(m_ReservedBytes));
    m_DataOffset = m_DataSize = m_UncompressedTotal = 0;
    m_Header = ArchiveHeader();
    if (!tableAfterHeader)
        m_Header.flags |= ArchiveFlag_BlockTableAtEnd;
    m_Crc = TableAtEnd() ? 0 : CRC32Begin();

    core::string opened(m_Path);
    if (!TableAtEnd())
        opened.append(".tmp");
    if (!m_File.Open(opened.c_str(), FileMode::Write))
    {
        LOG_ERROR("Unable to open archive file for writing: '%s', error: %d", opened.c_str(),
                  int(m_File.GetEntry().lastError));
        return false;
    }
    return !TableAtEnd() || ReserveHeader();
}

bool ArchiveStorageWriter::BeginBlock(bool streamed, uint32_t codec, uint32_t level, uint32_t blockSize)
{
    if (m_BlockBegun && !EndBlock(true))
        return false;
    // The reader decodes a block that is not streamed whole, so it refuses
    // larger ones; an empty block size would never fill a block.
    if (!streamed && (blockSize == 0 || blockSize > kArchiveMaxBlockSize))
    {
        LOG_ERROR("Unable to use block size %u for the archive '%s'", blockSize, m_Path.c_str());
        return false;
    }
    if (m_Compressor != nullptr && m_Compressor->GetCompressionType() != codec)
    {
        EndCompressorStream();
        BRUME_DELETE(m_Compressor, kMemFile);
        m_Compressor = nullptr;
    }
    m_BlockSize = blockSize;
    m_Level = level;
    if (codec != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(codec, kMemFile);
        if (m_Compressor == nullptr)
            return false;
    }
    if (streamed && m_Compressor != nullptr && m_Stream == nullptr && !m_Compressor->BeginStream(&m_Stream, level))
        return false;
    m_Current = ArchiveBlock();
    m_Current.flags = uint16_t((codec & BlockFlag_CompressionMask) | (streamed ? BlockFlag_Streamed : 0));
    m_BlockBegun = true;
    return true;
}

bool ArchiveStorageWriter::WriteChunk(const uint8_t* data, uint64_t size)
{
    if (!TableAtEnd())
        m_Crc = CRC32Update(m_Crc, data, size_t(size));
    const uint8_t* bytes = data;
    uint64_t written = size;
    uint16_t flags = m_Current.flags;
    if (m_Compressor != nullptr)
    {
        m_Scratch.resize_uninitialized(size_t(size));
        uint64_t packed = size;
        // A block never grows: what does not shrink is stored.
        if (m_Compressor->Compress(data, size, m_Scratch.data(), &packed) && packed < size)
        {
            bytes = m_Scratch.data();
            written = packed;
        }
        else
        {
            flags = uint16_t(flags & ~BlockFlag_CompressionMask);
        }
    }
    if (!WriteAll(bytes, written))
    {
        LOG_ERROR("Failed to write compressed chunk to the archive '%s'! Error: %d", m_Path.c_str(),
                  int(m_File.GetEntry().lastError));
        return false;
    }
    m_UncompressedTotal += size;
    m_DataSize += written;
    ArchiveBlock block;
    block.uncompressedSize = uint32_t(size);
    block.compressedSize = uint32_t(written);
    block.flags = flags;
    m_Blocks.push_back(block);
    m_Current.uncompressedSize = m_Current.compressedSize = 0;
    return true;
}

bool ArchiveStorageWriter::StreamOut(const uint8_t* data, uint64_t size, bool final)
{
    if (!TableAtEnd())
        m_Crc = CRC32Update(m_Crc, data, size_t(size));
    uint64_t consumed = 0;
    uint64_t produced = 0;
    if (m_Compressor == nullptr)
    {
        if (size > 0 && !WriteAll(data, size))
        {
            LOG_ERROR("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
            return false;
        }
        consumed = produced = size;
    }
    else
    {
        m_Scratch.resize_uninitialized(kStreamScratchSize);
        for (bool once = final;;)
        {
            uint64_t in = size - consumed;
            uint64_t out = kStreamScratchSize;
            if (in == 0 && !once)
                break;
            once = false;
            if (!m_Compressor->CompressStream(m_Stream, data + consumed, &in, m_Scratch.data(), &out,
                                              final && in == size - consumed))
            {
                LOG_ERROR("Failed to compress stream when creating archive '%s'!", m_Path.c_str());
                return false;
            }
            if (out > 0 && !WriteAll(m_Scratch.data(), out))
            {
                LOG_ERROR("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
                return false;
            }
            consumed += in;
            produced += out;
            if (in == 0 && out == 0)
                break;
        }
    }
    m_UncompressedTotal += size;
    m_DataSize += produced;
    m_Current.uncompressedSize += uint32_t(size);
    m_Current.compressedSize += uint32_t(produced);
    if (final && m_Current.uncompressedSize > 0)
    {
        m_Blocks.push_back(m_Current);
        m_Current.uncompressedSize = m_Current.compressedSize = 0;
    }
    return true;
}

bool ArchiveStorageWriter::AddData(const uint8_t* data, uint64_t size)
{
    if (!m_BlockBegun)
    {
        LOG_ERROR("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    if (m_Current.IsStreamed())
    {
        if (!m_Pending.empty())
        {
            LOG_ERROR("Compression buffer must not be used for the streamed block!");
            return false;
        }
        // A streamed block holds at most 4 GiB - 1: a longer stream closes it
        // and goes on in a new one.
        while (size > 0)
        {
            const uint64_t room = kMaxStreamedBlockSize - m_Current.uncompressedSize;
            const uint64_t take = std::min(size, room);
            if (!StreamOut(data, take, take == room))
                return false;
            data += take;
            size -= take;
        }
        return true;
    }
    while (size > 0)
    {
        const uint64_t take = std::min<uint64_t>(size, m_BlockSize - m_Pending.size());
        if (m_Pending.empty() && take == m_BlockSize)
        {
            // A whole block straight from the caller's bytes.
            if (!WriteChunk(data, take))
                return false;
        }
        else
        {
            m_Pending.insert(m_Pending.end(), data, data + take);
            if (m_Pending.size() == m_BlockSize)
            {
                const bool written = WriteChunk(m_Pending.data(), m_Pending.size());
                m_Pending.resize_uninitialized(0);
                if (!written)
                    return false;
            }
        }
        data += take;
        size -= take;
    }
    return true;
}

bool ArchiveStorageWriter::EndBlock(bool final)
{
    if (!m_BlockBegun)
    {
        LOG_ERROR("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    m_BlockBegun = false;
    bool ok;
    if (!m_Current.IsStreamed())
    {
        ok = m_Pending.empty() || WriteChunk(m_Pending.data(), m_Pending.size());
    }
    else
    {
        ok = StreamOut(m_Pending.data(), m_Pending.size(), final);
        if (ok && m_Compressor != nullptr && final)
            EndCompressorStream();
    }
    m_Pending.resize_uninitialized(0);
    return ok;
}

bool ArchiveStorageWriter::AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size)
{
    const core::string key(path, kMemFile);
    if (m_NodeNames.find(key) != m_NodeNames.end())
    {
        LOG_ERROR("Node '%s' already exists in the archive", path);
        return false;
    }
    const uint64_t end = size > UINT64_MAX - offset ? UINT64_MAX : offset + size;
    for (const ArchiveNode& node : m_Nodes)
    {
        const uint64_t nodeEnd = node.size > UINT64_MAX - node.offset ? UINT64_MAX : node.offset + node.size;
        if (node.offset < end && offset < nodeEnd)
        {
            LOG_ERROR("Node '%s' overlaps with existing node '%s' in the archive", path, node.path.c_str());
            return false;
        }
    }
    ArchiveNode node;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    node.path = key;
    m_Nodes.push_back(node);
    m_NodeNames[key] = m_Nodes.size() - 1;
    return true;
}

bool ArchiveStorageWriter::WriteBlockTable()
{
    const uint64_t tableSize = GetBlockTableSize(m_Blocks.size(), m_Nodes);
    if (tableSize > kArchiveMaxBlockTableSize)
        return false;
    dynamic_array<uint8_t> table(kMemTempAlloc);
    AppendBlockTable(m_ReservedBytes, m_Blocks, m_Nodes, table);
    if (!WriteAll(table.data(), table.size()))
        return false;
    m_Header.flags = (m_Header.flags & ~uint32_t(0x7f)) | ArchiveFlag_DirectoryWithBlockTable;
    m_Header.compressedBlockTableSize = m_Header.uncompressedBlockTableSize = uint32_t(tableSize);
    m_Header.totalSize = m_Header.GetHeaderLength() + tableSize + m_DataSize;
    return true;
}

bool ArchiveStorageWriter::Finish(uint32_t* crcOut)
{
    if (!EndBlock(true))
    {
        LOG_ERROR("Unable to process final block of to archive file: '%s'", m_Path.c_str());
        return false;
    }
    core::string temporary(m_Path);
    temporary.append(".tmp");
    if (!TableAtEnd())
    {
        if (!m_File.Close())
        {
            LOG_ERROR("Failed to close temporary archive file: '%s'", temporary.c_str());
            return false;
        }
        if (!m_File.Open(m_Path.c_str(), FileMode::Write))
        {
            LOG_ERROR("Unable to open final archive file for writing: %s", m_Path.c_str());
            return false;
        }
        if (!ReserveHeader())
            return false;
        m_Crc = CRC32End(m_Crc);
    }
    if (!WriteBlockTable())
    {
        LOG_ERROR("Unable to write directory to archive file: '%s'", m_Path.c_str());
        return false;
    }
    const uint64_t tableSize = m_Header.compressedBlockTableSize;
    if (!TableAtEnd())
    {
        FileAccessor source;
        if (!source.Open(temporary.c_str(), FileMode::Read))
        {
            LOG_ERROR("Unable to open temporary archive file for reading: '%s'", temporary.c_str());
            return false;
        }
        dynamic_array<uint8_t> chunk(kMemTempAlloc);
        chunk.resize_uninitialized(kTemporaryCopyChunkSize);
        uint64_t copied = 0;
        for (;;)
        {
            uint64_t got = 0;
            if (!source.Read(kTemporaryCopyChunkSize, chunk.data(), &got) || got == 0)
                break;
            if (!WriteAll(chunk.data(), got))
                break;
            copied += got;
        }
        if (copied != m_DataSize)
        {
            LOG_ERROR("Copying data failed when creating archive file: '%s'", m_Path.c_str());
            return false;
        }
        source.Close();
        DeleteFileOrDirectory(temporary.c_str(), false);
    }
    uint64_t written = 0;
    dynamic_array<uint8_t> header(kMemTempAlloc);
    AppendArchiveHeader(m_Header, header);
    if (!m_File.Seek(0, SeekOrigin::Begin))
    {
        LOG_ERROR("Unable to seek archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (!m_File.Write(header.size(), header.data(), &written) || written != header.size())
    {
        LOG_ERROR("Unable to write header to archive file: '%s'", m_Path.c_str());
        return false;
    }
    const uint64_t expected = m_Header.GetHeaderLength() + m_DataSize + tableSize;
    const uint64_t actual = m_File.Size();
    if (actual != expected)
    {
        LOG_ERROR("Mismatching archive size: '%s'. Expected %llu, got %llu", m_Path.c_str(),
                  (unsigned long long)expected, (unsigned long long)actual);
        return false;
    }
    if (!m_File.Close())
    {
        LOG_ERROR("Failed to close archive file: '%s'", m_Path.c_str());
        return false;
    }
    m_DataOffset = m_Header.GetHeaderLength() + tableSize;
    if (crcOut != nullptr)
        *crcOut = m_Crc;
    return true;
}
