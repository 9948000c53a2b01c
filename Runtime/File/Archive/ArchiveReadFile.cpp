#include "Runtime/File/Archive/ArchiveReadFile.h"

#include <algorithm>

#include "Runtime/File/Archive/ArchiveStorageReader.h"

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node) : m_Reader(reader), m_Node(node)
{
    m_Reader->AddRef();
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Close()
{
    if (m_Reader == nullptr)
        return true;
    m_Reader->ReleaseFile();
    m_Reader->Release();
    m_Reader = nullptr;
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    *bytesRead = 0;
    if (m_Reader == nullptr || position > m_Node->size)
        return false;
    const uint64_t count = std::min(size, m_Node->size - position);
    m_Position = position;
    // Reading at the node's end succeeds with nothing, wherever the node lies.
    if (count == 0)
        return true;
    const bool ok = m_Reader->Read(m_Node->offset + position, count, buffer, bytesRead);
    if (ok)
        m_Position = position + *bytesRead;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::WriteAt(uint64_t, uint64_t, const void*, uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    return false;
}

bool ArchiveReadFile::Write(uint64_t, const void*, uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    return false;
}

bool ArchiveReadFile::Seek(int64_t offset, SeekOrigin origin)
{
    uint64_t target;
    switch (origin)
    {
        case SeekOrigin::Begin:
            target = uint64_t(offset);
            break;
        case SeekOrigin::Current:
            target = m_Position + uint64_t(offset);
            break;
        case SeekOrigin::End:
            target = m_Node->size - uint64_t(offset);
            break;
        default:
            return false;
    }
    // Negative targets wrap to huge values and are refused with the rest.
    if (target >= m_Node->size)
        return false;
    m_Position = target;
    return true;
}

uint64_t ArchiveReadFile::Size()
{
    return m_Node->size;
}
