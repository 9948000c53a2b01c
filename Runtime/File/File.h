#pragma once

// One file read or written over time: an entry and an open accessor, with the
// position advanced by every read and write made through it.

#include <cstdint>

#include "Runtime/File/FileEntry.h"

class FileAccessor;

// File::Open options.
namespace FileOpenOptions
{
// A busy file is tried five times, 0.2 s apart.
constexpr uint32_t kRetryWhenBusy = 2;
} // namespace FileOpenOptions

class File
{
public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const FileEntry& entry, FileMode mode, uint32_t options = 0);
    // The path is made absolute first.
    bool Open(const char* path, FileMode mode, uint32_t options = 0);
    // Logs "Closing file <path>" when the close fails.
    bool Close();
    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }

    // Bytes read.
    uint64_t Read(void* buffer, uint64_t size);
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size);
    // True only when every byte was written.
    bool Write(const void* buffer, uint64_t size);
    // The entry's advisory lock; held until Lock(Release) or Close.
    bool Lock(LockKind kind);
    uint64_t GetLength();
    uint64_t GetPosition() const { return m_Position; }

private:
    // Frees the entry (and the file of a lock taken through it) and the
    // accessor, which must be closed already.
    void Release();

    FileEntry* m_Entry = nullptr;
    FileAccessor* m_Accessor = nullptr;
    uint64_t m_Position = 0;
};
