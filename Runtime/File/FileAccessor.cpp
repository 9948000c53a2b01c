#include "Runtime/File/FileAccessor.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileSystemHandler.h"

FileAccessor::FileAccessor() = default;

FileAccessor::~FileAccessor()
{
    if (m_IsOpen)
        Close();
}

bool FileAccessor::Open(const FileEntry& entry, FileMode mode, uint32_t flags)
{
    m_Entry.Assign(entry);
    m_Entry.handle = nullptr;
    m_IsOpen = true;
    if (m_Entry.ioHandler == nullptr)
        return false;
    return m_Entry.ioHandler->Open(m_Entry, mode, flags);
}

bool FileAccessor::Open(const char* path, FileMode mode, uint32_t flags)
{
    FileEntry entry(path);
    return Open(entry, mode, flags);
}

bool FileAccessor::Close()
{
    if (!m_IsOpen)
        return true;
    m_IsOpen = false;
    if (m_Entry.ioHandler == nullptr)
        return true;
    return m_Entry.ioHandler->Close(m_Entry);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Entry.ioHandler != nullptr && m_Entry.ioHandler->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Entry.ioHandler != nullptr && m_Entry.ioHandler->ReadAt(m_Entry, position, size, buffer, bytesRead);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_Entry.ioHandler != nullptr && m_Entry.ioHandler->Write(m_Entry, size, data, bytesWritten);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_Entry.ioHandler != nullptr && m_Entry.ioHandler->WriteAt(m_Entry, position, size, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, SeekOrigin origin)
{
    return m_Entry.ioHandler != nullptr && m_Entry.ioHandler->Seek(m_Entry, offset, origin);
}

int64_t FileAccessor::Position()
{
    return m_Entry.ioHandler != nullptr ? m_Entry.ioHandler->Position(m_Entry) : 0;
}

bool FileAccessor::SetLength(uint64_t length)
{
    return m_Entry.ioHandler != nullptr && m_Entry.ioHandler->SetLength(m_Entry, length);
}

uint64_t FileAccessor::Size()
{
    return m_Entry.ioHandler != nullptr ? m_Entry.ioHandler->Size(m_Entry) : 0;
}

bool CopyFileContents(FileAccessor& source, FileAccessor& target)
{
    const uint64_t kBufferSize = 65536;
    uint64_t size = source.Size();
    if (size == 0)
        return true;
    size_t bufferSize = size_t(size < kBufferSize ? size : kBufferSize);
    void* buffer = BRUME_MALLOC(kMemTempAlloc, bufferSize);
    uint64_t written = 0;
    bool ok = true;
    while (ok && written < size)
    {
        uint64_t chunk = size - written < bufferSize ? size - written : bufferSize;
        uint64_t got = 0;
        uint64_t put = 0;
        // A source that ends before its size (cut short, or shrinking while
        // copied) delivers nothing more: that is a failed copy, not a wait.
        ok = source.Read(chunk, buffer, &got) && got > 0 && target.Write(got, buffer, &put) && put == got;
        written += put;
    }
    BRUME_FREE(kMemTempAlloc, buffer);
    return ok;
}
