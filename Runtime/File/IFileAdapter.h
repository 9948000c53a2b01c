#pragma once

// Lets an IFile stand in as an open entry: the entry's ioHandler is the
// adapter, which forwards to the stream. Closing the entry frees the adapter
// (and the stream, when the adapter owns it), so such an entry is closed
// exactly once.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/File/FileSystemHandler.h"

class IFile;

class IFileAdapter : public FileAccessorHandler
{
public:
    // An entry without path or owner whose I/O goes to `stream`. The adapter
    // is allocated under the stream's label.
    static FileEntry CreateEntry(IFile* stream, MemLabelId streamLabel, bool ownsStream);

    // Succeeds when the stream reports itself open.
    bool Open(FileEntry& entry, FileMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // Frees the adapter (and an owned stream); clears handle and ioHandler.
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, SeekOrigin origin) override;
    int64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

private:
    IFileAdapter(IFile* stream, MemLabelId streamLabel, bool ownsStream);
    template<typename T>
    friend void BrumeDeleteWithLabel(T* ptr, MemLabelId label);

    IFile* m_Stream; // owned when m_OwnsStream
    MemLabelId m_StreamLabel;
    bool m_OwnsStream;
};
