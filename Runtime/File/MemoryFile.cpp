#include "Runtime/File/MemoryFile.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/IFileAdapter.h"
#include "Runtime/File/MemoryFileData.h"

MemoryFile::MemoryFile(MemLabelId label, MemoryFileData* data, FileMode mode) : m_Data(data), m_Mode(mode), m_Label(label)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data = BRUME_NEW(MultiBlocksMemoryFileData, label)(label, MultiBlocksMemoryFileData::kDefaultBlockSize);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = nullptr;
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    *bytesRead = 0;
    if (m_Data == nullptr || (m_Mode != FileMode::Read && m_Mode != FileMode::ReadWrite))
        return false;
    uint64_t count = m_Data->ReadData(position, size, buffer);
    *bytesRead = count;
    if (count > 0)
    {
        m_Position = position + count;
        return true;
    }
    return position <= m_Data->DataSize();
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    if (m_Data == nullptr || m_Mode == FileMode::Read)
        return false;
    uint64_t count = m_Data->WriteData(position, size, data);
    m_Position = position + count;
    *bytesWritten = count;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, SeekOrigin origin)
{
    uint64_t size = Size();
    uint64_t target;
    // Unsigned arithmetic: a target before the start wraps above the size.
    switch (origin)
    {
        case SeekOrigin::Begin: target = uint64_t(offset); break;
        case SeekOrigin::Current: target = m_Position + uint64_t(offset); break;
        case SeekOrigin::End: target = size - uint64_t(offset); break;
        default: return false;
    }
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (m_Data == nullptr || m_Mode == FileMode::Read)
        return false;
    m_Data->SetDataSize(length);
    return true;
}

uint64_t MemoryFile::Size()
{
    return m_Data != nullptr ? m_Data->DataSize() : 0;
}

FileEntry CreateMemoryFileEntry(MemLabelId label, FileMode mode, void* buffer, uint64_t length, bool takeOwnership)
{
    SingleBlockMemoryFileData* data = BRUME_NEW(SingleBlockMemoryFileData, label)(label, buffer, length, takeOwnership);
    MemoryFile* file = BRUME_NEW(MemoryFile, label)(label, data, mode);
    data->Release();
    return IFileAdapter::CreateEntry(file, label, true);
}
