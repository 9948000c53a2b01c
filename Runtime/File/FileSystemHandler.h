#pragma once

// The handler interface every file system implements (local disk, archives,
// memory files, the asset catalogue, chains of handlers). Operations never
// throw: they answer false (or 0, or an empty string) and leave the reason in
// the entry's lastError.

#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/File/FileEntry.h"

class FileList;

// File operations on an open entry.
class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() = default;

    // On success entry.handle is set and entry.owner/ioHandler point at the
    // opening handler.
    virtual bool Open(FileEntry& entry, FileMode mode, uint32_t flags) = 0;
    virtual bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    // Frees the handle; true when the entry is not open.
    virtual bool Close(FileEntry& entry) = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t Position(FileEntry& entry) = 0;
    virtual bool SetLength(FileEntry& entry, uint64_t length) = 0;
    // 0 when unknown.
    virtual uint64_t Size(FileEntry& entry) = 0;
};

// Date-time ticks (100 ns since 0001-01-01) of the Unix epoch.
constexpr uint64_t kDateTimeTicksAtUnixEpoch = 621355968000000000ULL;
constexpr uint64_t kDateTimeTicksPerSecond = 10000000ULL;
inline uint64_t UnixSecondsToDateTimeTicks(int64_t seconds)
{
    return uint64_t(seconds) * kDateTimeTicksPerSecond + kDateTimeTicksAtUnixEpoch;
}

// Path operations. The defaults below refuse: the "not supported" ones set
// lastError NotSupported and answer false (or 0).
class FileSystemHandler : public FileAccessorHandler
{
public:
    // Whether this handler claims the path when mounted.
    virtual bool CanHandlePath(const char* path) = 0;
    virtual core::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    // Called whenever an entry comes to belong to this handler; sets
    // entry.owner and entry.ioHandler.
    virtual void AttachEntry(FileEntry& entry) = 0;
    // Called when an entry is destroyed or re-assigned.
    virtual void DetachEntry(FileEntry& entry) = 0;
    // Handler name for messages.
    virtual const char* GetName() = 0;

    virtual bool GetParentDirectory(const char* path, core::string& out);
    // Points into the argument; null when the handler does not say.
    virtual const char* GetLastPathComponent(const char* path);
    virtual bool IsDirectory(FileEntry& entry) = 0;
    virtual bool IsFlag4Set(FileEntry& entry);
    virtual bool IsSymbolicLink(FileEntry& entry);
    virtual bool IsReadOnly(FileEntry& entry);
    // Date-time ticks; 0 when unknown.
    virtual uint64_t GetLastModified(FileEntry& entry);
    // Whether another holder has the file locked.
    virtual bool IsLocked(FileEntry& entry);
    // New flags = value | (old & ~mask). Default: false without an error.
    virtual bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value);
    // Creates an empty file; false when the path exists. Default: false
    // without an error.
    virtual bool CreateAsFile(FileEntry& entry);
    // One folder; lastError AlreadyExists when it exists.
    virtual bool CreateDirectory(FileEntry& entry) = 0;
    // A file, or a folder (with its contents when recursive).
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    bool DeleteRecursive(FileEntry& entry) { return Delete(entry, true); }
    // Resolves links and relative parts into `out`.
    virtual bool ResolveRealPath(const char* path, FileEntry& out);
    virtual bool Lock(FileEntry& entry, LockKind kind);
    virtual bool SetReadOnly(FileEntry& entry, bool readOnly);
    // Inside this handler only; lastError on `from` for a move.
    virtual bool Copy(FileEntry& from, FileEntry& to);
    virtual bool Move(FileEntry& from, FileEntry& to);
    // Where the entry's bytes lie in a real file.
    virtual bool GetStorageLocation(FileEntry& entry, core::string& filePath, uint64_t* offset, uint64_t* size);
    // Appends the folder's children to `out`. The filter bits are the
    // FileListFilter values (FileList.h).
    virtual bool Enumerate(FileEntry& folder, FileList& out, bool recursive, uint64_t* totalSize, uint32_t filter) = 0;
    // Sets the modification time to now.
    virtual bool Touch(FileEntry& entry);
    virtual bool Exists(FileEntry& entry) = 0;
    // Whether ToAbsolutePath may complete a relative path.
    virtual bool CanResolveRelativePath(const char* path);
    // Local handler: a copy of the path; others: empty.
    virtual core::string TranslatePath(const core::string& path);

protected:
    // After the last '/', else after the last '\\', else the whole path.
    static const char* AfterLastSeparator(const char* path);
    static bool NotSupported(FileEntry& entry)
    {
        entry.lastError = FileError::NotSupported;
        return false;
    }
};
