#include "Runtime/File/IFileAdapter.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/IFile.h"

IFileAdapter::IFileAdapter(IFile* stream, MemLabelId streamLabel, bool ownsStream)
    : m_Stream(stream), m_StreamLabel(streamLabel), m_OwnsStream(ownsStream)
{
}

FileEntry IFileAdapter::CreateEntry(IFile* stream, MemLabelId streamLabel, bool ownsStream)
{
    FileEntry entry;
    entry.ioHandler = BRUME_NEW(IFileAdapter, streamLabel)(stream, streamLabel, ownsStream);
    return entry;
}

bool IFileAdapter::Open(FileEntry& entry, FileMode, uint32_t)
{
    if (!m_Stream->IsOpen())
        return false;
    entry.handle = m_Stream;
    return true;
}

bool IFileAdapter::ReadAt(FileEntry&, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Stream->ReadAt(position, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FileEntry&, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Stream->Read(size, buffer, bytesRead);
}

bool IFileAdapter::WriteAt(FileEntry&, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_Stream->WriteAt(position, size, data, bytesWritten);
}

bool IFileAdapter::Write(FileEntry&, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_Stream->Write(size, data, bytesWritten);
}

bool IFileAdapter::Close(FileEntry& entry)
{
    bool result = true;
    if (m_OwnsStream)
    {
        result = m_Stream->Close();
        BRUME_DELETE(m_Stream, m_StreamLabel);
    }
    entry.handle = nullptr;
    entry.ioHandler = nullptr;
    BRUME_DELETE(this, m_StreamLabel);
    return result;
}

bool IFileAdapter::Seek(FileEntry&, int64_t offset, SeekOrigin origin)
{
    return m_Stream->Seek(offset, origin);
}

int64_t IFileAdapter::Position(FileEntry&)
{
    return int64_t(m_Stream->Position());
}

bool IFileAdapter::SetLength(FileEntry&, uint64_t length)
{
    return m_Stream->SetLength(length);
}

uint64_t IFileAdapter::Size(FileEntry&)
{
    return m_Stream->Size();
}
