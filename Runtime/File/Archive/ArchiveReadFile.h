#pragma once

// An open node of an archive: a read-only window onto the node's bytes. Holds
// a reference to the reader and one acquisition of its file until closed.

#include <atomic>
#include <cstdint>

#include "Runtime/File/IFile.h"

class ArchiveStorageReader;
struct ArchiveNode;

class ArchiveReadFile : public IFile
{
public:
    // Takes a reference to `reader`; `node` is one of its nodes. The caller
    // acquires the reader's file for this read file (Close gives it back).
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node);
    ~ArchiveReadFile() override;

    bool IsOpen() override { return m_Reader != nullptr; }
    bool Close() override;
    // False (0 bytes) when position is past the node's end.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t* bytesWritten) override;
    bool Write(uint64_t, const void*, uint64_t* bytesWritten) override;
    // Only targets inside the node: seeking to its end is refused.
    bool Seek(int64_t offset, SeekOrigin origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() override;

    const ArchiveNode* GetNode() const { return m_Node; }

private:
    ArchiveStorageReader* m_Reader;
    const ArchiveNode* m_Node;
    // Atomic: positional reads may come from several threads at once.
    std::atomic<uint64_t> m_Position{0};
};
