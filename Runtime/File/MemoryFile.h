#pragma once

// A file whose bytes live in a MemoryFileData. Several memory files may share
// one store, each with its own position and mode; one MemoryFile object is
// used by one thread at a time.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/File/IFile.h"

class MemoryFileData;

class MemoryFile : public IFile
{
public:
    // Takes its own reference to `data`; without data it makes a store of
    // 8192-byte blocks under `label`.
    MemoryFile(MemLabelId label, MemoryFileData* data, FileMode mode);
    ~MemoryFile() override;

    bool IsOpen() override { return m_Data != nullptr; }
    // Gives the store up.
    bool Close() override;
    // Needs mode Read or ReadWrite. Reading at the end succeeds with 0 bytes;
    // beyond it fails.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    // Needs a mode other than Read.
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // End counts back from the size: Seek(1, End) is one before the end. A
    // target beyond the size fails.
    bool Seek(int64_t offset, SeekOrigin origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;

    MemoryFileData* GetData() const { return m_Data; }
    FileMode GetMode() const { return m_Mode; }

private:
    MemoryFileData* m_Data;
    FileMode m_Mode;
    MemLabelId m_Label;
    // Atomic: positional reads may come from several threads at once.
    std::atomic<uint64_t> m_Position{0};
};

// An open entry over a caller's buffer (see SingleBlockMemoryFileData): a
// memory file in `mode`, wrapped in an adapter that owns it. Close it once.
FileEntry CreateMemoryFileEntry(MemLabelId label, FileMode mode, void* buffer, uint64_t length, bool takeOwnership);
