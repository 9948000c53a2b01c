#pragma once

// An open file: forwards reads and writes to the handler that opened it.
// Destroying an open accessor closes it.

#include <cstdint>

#include "Runtime/File/FileEntry.h"

class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // False when the entry has no ioHandler.
    bool Open(const FileEntry& entry, FileMode mode, uint32_t flags = 0);
    bool Open(const char* path, FileMode mode, uint32_t flags = 0);
    // True when not open.
    bool Close();

    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Seek(int64_t offset, SeekOrigin origin);
    int64_t Position();
    bool SetLength(uint64_t length);
    uint64_t Size();

    bool IsOpen() const { return m_IsOpen; }
    FileEntry& GetEntry() { return m_Entry; }
    const FileEntry& GetEntry() const { return m_Entry; }

private:
    FileEntry m_Entry;
    bool m_IsOpen = false;
};

// Copies every byte of `source` (open for reading) to `target` (open for
// writing) through a buffer of at most 64 KiB.
bool CopyFileContents(FileAccessor& source, FileAccessor& target);
