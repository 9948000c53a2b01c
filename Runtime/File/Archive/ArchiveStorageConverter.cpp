#include "Runtime/File/Archive/ArchiveStorageConverter.h"

#include <sched.h>

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/Archive/ArchiveStorageReader.h"
#include "Runtime/File/Archive/ArchiveStorageWriter.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/IFileAdapter.h"
#include "Runtime/File/MemoryFile.h"
#include "Runtime/File/RingBufferMemoryFileData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Compression/Compression.h"

namespace
{
// The shortest start that can hold a signature and a version.
constexpr uint64_t kMinHeaderProbe = 13;
// Input bytes one copy step moves; also the piece size of an uncompressed
// streamed block.
constexpr uint64_t kInputChunkSize = 65536;

// Reads of the input that never wait: only the bytes there now.
class AvailableInput : public ArchiveInput
{
public:
    AvailableInput(MemoryFile& file, RingBufferMemoryFileData& data) : m_File(file), m_Data(data) {}
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        *bytesRead = 0;
        const uint64_t available = m_Data.DataSize();
        if (position >= available)
            return position == available;
        return m_File.ReadAt(position, std::min(size, available - position), buffer, bytesRead);
    }
    uint64_t Size() override { return m_Data.DataSize(); }

private:
    MemoryFile& m_File;
    RingBufferMemoryFileData& m_Data;
};

bool CodecMatches(uint32_t blockCodec, uint32_t wanted)
{
    if (wanted == kCompressionLZ4)
        return blockCodec == kCompressionLZ4 || blockCodec == kCompressionLZ4Alternate;
    return blockCodec == wanted;
}
} // namespace

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_Buffer(kMemFile), m_Threaded(threaded)
{
    m_Input = BRUME_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    m_Input->SetBlocking(threaded);
    m_InputFile = BRUME_NEW(MemoryFile, kMemFile)(kMemFile, m_Input, FileMode::Read);
    m_Thread.SetName("ArchiveConverter");
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    m_Input->SetBlocking(false);
    if (m_ThreadStarted)
        m_Thread.WaitForExit(true);
    BRUME_DELETE(m_CopyFile, kMemFile);
    BRUME_DELETE(m_Writer, kMemFile);
    if (ArchiveStorageReader* source = m_Source.load())
    {
        source->ReleaseFile();
        source->Release();
    }
    BRUME_DELETE(m_InputFile, kMemFile);
    m_Input->Release();
}

uint64_t ArchiveStorageConverter::InputBlockLimit(uint32_t blockSize, uint32_t largestBlockEstimate)
{
    const uint64_t larger = std::max<uint64_t>(blockSize, 3ull * largestBlockEstimate);
    return larger * 2 / RingBufferMemoryFileData::kBlockSize + 2;
}

int32_t ArchiveStorageConverter::AddInput(const void* data, uint64_t size)
{
    if (size > 0 && m_Input->WriteData(0, size, data) != size)
        return -1;
    const uint64_t received = m_Received.fetch_add(size) + size;
    // Before the header is read nothing bounds the input but this.
    if (m_Source.load() == nullptr && received > kArchiveConverterMaxHeaderInput)
    {
        m_Failed = true;
        return -1;
    }
    if (!m_Threaded)
        return ProcessPass();
    if (m_Failed)
        return -1;
    if (!m_ThreadStarted)
    {
        m_ThreadStarted = true;
        m_Thread.Run(&ArchiveStorageConverter::WorkerEntry, this);
    }
    return 0;
}

void* ArchiveStorageConverter::WorkerEntry(void* self)
{
    ArchiveStorageConverter& converter = *static_cast<ArchiveStorageConverter*>(self);
    while (!converter.m_Thread.IsQuitSignaled())
    {
        const int32_t result = converter.ProcessPass();
        if (result < 0)
        {
            // Nothing reads the input any more: a producer waiting for room,
            // now or later in the same write, gets a short write instead.
            converter.m_Input->SetBlocking(false);
            break;
        }
        if (result == 0)
            Thread::Sleep(0.001);
        else
            sched_yield();
    }
    return nullptr;
}

int32_t ArchiveStorageConverter::ReadSourceHeader()
{
    if (m_BytesNeeded == 0)
    {
        if (m_Input->DataSize() < kMinHeaderProbe)
            return 1;
        AvailableInput probe(*m_InputFile, *m_Input);
        ArchiveLayout header;
        const ArchiveReadResult result = ReadArchiveHeaderFields(probe, 0, header);
        if (result == kArchiveInvalid)
            return -1;
        if (result != kArchiveReadSuccess)
            return 1;
        if (header.kind == ArchiveKind::LegacyWeb || header.kind == ArchiveKind::LegacyRaw)
            m_BytesNeeded = header.dataStart;
        else if (header.header.flags & ArchiveFlag_BlockTableAtEnd)
            m_BytesNeeded = header.header.totalSize; // 0: unknown, parsed again next pass
        else
            m_BytesNeeded = header.headerLength + header.header.compressedBlockTableSize;
        if (m_BytesNeeded > kArchiveConverterMaxHeaderInput)
            return -1;
        if (m_BytesNeeded == 0)
            return 1;
    }
    if (m_Input->DataSize() < m_BytesNeeded)
        return 1;

    ArchiveStorageReader* source = BRUME_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    // The adapter entry is used up when the reader closes it: one per attempt.
    const FileEntry entry = IFileAdapter::CreateEntry(m_InputFile, kMemFile, false);
    const int32_t result = source->ReadHeader(entry, 0, true);
    if (result != kArchiveReadSuccess)
    {
        source->Release();
        return result;
    }
    m_Consumed = m_InputFile->Position();
    m_Processed = 0;
    m_Total = source->GetUncompressedSize();
    m_Source.store(source);
    return 0;
}

uint64_t ArchiveStorageConverter::ConsumedPosition()
{
    ArchiveStorageReader* source = m_Source.load();
    const uint64_t position = m_InputFile->Position();
    const ArchiveLayout& layout = source->GetLayout();
    const int64_t block = layout.FindBlock(m_Processed);
    // A block that is not streamed is read again from its start when it did
    // not arrive whole; a streamed one keeps its decoder state.
    if (block < 0 || layout.blocks[size_t(block)].IsStreamed())
        return position;
    return std::min(position, layout.dataStart + layout.compressedEnds[size_t(block)]);
}

int32_t ArchiveStorageConverter::Copy()
{
    m_Buffer.resize_uninitialized(kInputChunkSize);
    while (m_Processed < m_Total)
    {
        uint64_t got = 0;
        const uint64_t want = std::min<uint64_t>(kInputChunkSize, m_Total - m_Processed);
        if (!m_InputFile->ReadAt(m_Processed, want, m_Buffer.data(), &got))
            return -1;
        if (got == 0)
            return 1;
        uint64_t written = 0;
        if (!m_CopyFile->Write(got, m_Buffer.data(), &written) || written != got)
            return -1;
        m_Processed += got;
        m_Consumed = m_Processed;
        m_Input->ReleaseUpTo(m_Consumed);
    }
    return 0;
}

int32_t ArchiveStorageConverter::Convert()
{
    ArchiveStorageReader* source = m_Source.load();
    m_Buffer.resize_uninitialized(m_BlockSize);
    while (m_Processed < m_Total)
    {
        uint64_t got = 0;
        const uint64_t want = std::min<uint64_t>(m_BlockSize, m_Total - m_Processed);
        if (!source->Read(m_Processed, want, m_Buffer.data(), &got))
            return -1;
        if (got == 0)
            return 1;
        if (!m_Writer->AddData(m_Buffer.data(), got))
            return -1;
        m_Processed += got;
        m_Consumed = ConsumedPosition();
        m_Input->ReleaseUpTo(m_Consumed);
    }
    return 0;
}

int32_t ArchiveStorageConverter::ProcessPass()
{
    // An error is final: later passes and Finish fail too.
    if (m_Failed)
        return -1;
    const int32_t result = RunPass();
    if (result < 0)
        m_Failed = true;
    return result;
}

int32_t ArchiveStorageConverter::RunPass()
{
    if (m_Source.load() == nullptr)
    {
        const int32_t result = ReadSourceHeader();
        if (result != 0)
            return result;
        if (!m_HeaderReported)
        {
            m_HeaderReported = true;
            if (m_Listener != nullptr && !m_Listener->OnHeaderRead(*this, *m_Source.load()))
                return -1;
        }
    }
    if (!ReportDirectory())
        return -1;
    int32_t result = -1;
    if (m_CopyFile != nullptr)
        result = Copy();
    else if (m_Writer != nullptr)
        result = Convert();
    // A "BrumeWeb" directory shows up while its stream is read.
    if (result >= 0 && !ReportDirectory())
        return -1;
    return result;
}

bool ArchiveStorageConverter::ReportDirectory()
{
    ArchiveStorageReader* source = m_Source.load();
    if (m_DirectoryReported || !source->IsDirectoryComplete())
        return true;
    m_DirectoryReported = true;
    return m_Listener == nullptr || m_Listener->OnDirectoryRead(*this, *source);
}

bool ArchiveStorageConverter::Begin(const char* path, uint32_t codec, uint32_t blockSize)
{
    ArchiveStorageReader* source = m_Source.load();
    if (source == nullptr || m_CopyFile != nullptr || m_Writer != nullptr)
        return false;
    if (NeedsConversion(source->GetBlocks(), codec))
    {
        m_BlockSize = codec == kCompressionNone ? 0xFFFFFFFFu : blockSize;
        m_Writer = BRUME_NEW(ArchiveStorageWriter, kMemFile)();
        if (!m_Writer->Create(path, false) || !m_Writer->BeginBlock(codec == kCompressionNone, codec, 1, m_BlockSize))
        {
            BRUME_DELETE(m_Writer, kMemFile);
            m_Writer = nullptr;
            return false;
        }
        // One streamed block is fed in pieces; the working buffer stays small.
        if (codec == kCompressionNone)
            m_BlockSize = uint32_t(kInputChunkSize);
        if (m_Threaded)
        {
            m_Input->SetUnlimited(false);
            m_Input->RaiseMaxBlocks(InputBlockLimit(blockSize, source->GetLargestBlockEstimate()));
        }
        return true;
    }
    m_CopyFile = BRUME_NEW(FileAccessor, kMemFile)();
    if (!m_CopyFile->Open(path, FileMode::Write))
    {
        LOG_ERROR("Unable to open archive file for writing: '%s'", path);
        BRUME_DELETE(m_CopyFile, kMemFile);
        m_CopyFile = nullptr;
        return false;
    }
    m_Total = source->GetHeader().totalSize;
    return true;
}

bool ArchiveStorageConverter::Finish(uint32_t* crcOut)
{
    m_Input->EndOfInput();
    m_Input->SetBlocking(false);
    if (m_ThreadStarted)
    {
        m_Thread.WaitForExit(true);
        m_ThreadStarted = false;
    }
    if (ProcessPass() != 0)
        return false;
    if (m_CopyFile != nullptr)
    {
        const bool closed = m_CopyFile->Close();
        BRUME_DELETE(m_CopyFile, kMemFile);
        m_CopyFile = nullptr;
        if (!closed)
        {
            LOG_ERROR("Failed to close archive file after conversion");
            return false;
        }
        if (crcOut != nullptr)
            *crcOut = 0;
        return true;
    }
    if (m_Writer != nullptr)
    {
        ArchiveStorageReader* source = m_Source.load();
        if (!source->IsDirectoryComplete())
            return false;
        for (const ArchiveNode& node : source->GetNodes())
        {
            if (!m_Writer->AddNode(node.path.c_str(), node.flags, node.offset, node.size))
                return false;
        }
        return m_Writer->Finish(crcOut);
    }
    return true;
}

void ArchiveStorageConverter::SetThreadPriority(ThreadPriority priority)
{
    m_Thread.SetPriority(priority);
}

const dynamic_array<ArchiveNode>* ArchiveStorageConverter::GetSourceNodes() const
{
    ArchiveStorageReader* source = m_Source.load();
    return source != nullptr && source->IsDirectoryComplete() ? &source->GetNodes() : nullptr;
}

bool ArchiveStorageConverter::NeedsConversion(const dynamic_array<ArchiveBlock>& blocks, uint32_t codec)
{
    for (const ArchiveBlock& block : blocks)
    {
        if ((block.IsStreamed() && block.GetCompression() != kCompressionNone) ||
            !CodecMatches(block.GetCompression(), codec))
            return true;
    }
    return false;
}

uint64_t ArchiveStorageConverter::GetSourceTotalSize() const
{
    ArchiveStorageReader* source = m_Source.load();
    return source != nullptr ? source->GetHeader().totalSize : 0;
}

uint64_t ArchiveStorageConverter::GetExpectedOutputSize() const
{
    ArchiveStorageReader* source = m_Source.load();
    if (source == nullptr)
        return 0;
    return m_Total + ArchiveHeader().GetHeaderLength() + GetBlockTableSize(source->GetBlocks().size(), source->GetNodes());
}

float ArchiveStorageConverter::GetProgress() const
{
    const uint64_t total = m_Total;
    if (m_Source.load() == nullptr || total == 0)
        return 0.0f;
    return float(double(m_Processed) / double(total));
}
