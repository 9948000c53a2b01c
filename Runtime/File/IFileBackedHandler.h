#pragma once

// A handler whose open entries hold an IFile (entry.handle): the reads,
// writes, seeks and length changes of an open entry go to that file, and
// answer false (or 0) while the entry is not open. Writes honour the file
// layer's fault-injection switch. Opening, closing and sizes stay with the
// handler, which alone knows what an open file means to its nodes.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/File/FileSystemHandler.h"

class IFile;

class IFileBackedHandler : public FileSystemHandler
{
public:
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Seek(FileEntry& entry, int64_t offset, SeekOrigin origin) override;
    int64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;

protected:
    // The entry's open file; null when it is not open.
    static IFile* OpenFile(const FileEntry& entry) { return static_cast<IFile*>(entry.handle); }
    // The last step of Open: a file that reports open becomes the entry's
    // handle (owner and ioHandler this); any other is deleted (it was made
    // under `label`) and the entry gets lastError Unknown.
    bool AdoptOpenFile(FileEntry& entry, IFile* file, MemLabelId label);
};
