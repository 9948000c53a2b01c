#pragma once

// Read-only access to the data assets of the application's asset catalogue
// through the file-system chain: mounted with the prefix "res:", the path
// "res:data/level1" (or "res:/data/level1") opens the asset "data/level1".
// Every operation but open, read, seek, size and exists fails.

#include "Runtime/Containers/basic_string.h"
#include "Runtime/File/FileSystemHandler.h"

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix);

    bool Open(FileEntry& entry, FileMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    // Offsets count as unsigned 64-bit values: from the end, a positive offset
    // counts back. A target past the end fails and keeps the position; an
    // unknown origin rewinds to 0.
    bool Seek(FileEntry& entry, int64_t offset, SeekOrigin origin) override;
    int64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

    // Both: the path begins with the whole prefix.
    bool CanHandlePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void DetachEntry(FileEntry& entry) override;
    const char* GetName() override { return "AssetCatalog"; }
    bool IsDirectory(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool Enumerate(FileEntry& folder, FileList& out, bool recursive, uint64_t* totalSize, uint32_t filter) override;
    bool Lock(FileEntry& entry, LockKind kind) override;
    bool Exists(FileEntry& entry) override;

    // The asset a path names: the text after the prefix and any '/' that
    // follow it; false for a path that does not begin with the prefix.
    bool AssetName(const char* path, core::string& name) const;

private:
    core::string m_Prefix;
};
