#pragma once

// The path record every file operation takes. It remembers which handler owns
// the path, so later operations go straight to that handler. Fixed size so
// entries live on the stack and in arrays without allocation.

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"

class FileSystemHandler;
class FileAccessorHandler;

// Longest path an entry holds; the field keeps one more byte for the zero.
constexpr size_t kMaxPathLength = 1039;
constexpr size_t kPathBufferSize = kMaxPathLength + 1;

// Reason of the last failed operation on an entry.
enum class FileError : uint32_t
{
    None = 0,
    NotFound = 1,
    AlreadyExists = 7,
    AccessDenied = 9,
    CrossDevice = 10,
    Unknown = 14,
    NotSupported = 15,
};

enum class FileMode : uint32_t
{
    Read = 0,
    Write = 1,     // create, truncate
    ReadWrite = 2, // the existing file; when that fails, create it truncating
    Append = 3,    // write, create, positioned at the end
};

enum class SeekOrigin : int32_t
{
    Begin = 1,
    Current = 2,
    End = 3,
};

// The values of the POSIX advisory lock; lock requests never wait.
enum class LockKind : uint32_t
{
    Shared = 1,
    Exclusive = 2,
    Release = 8,
};

// File flag bits (SetFileFlags): handlers keep what they can. Bits 1 and 8
// drive the exclude-from-backup attribute of the local handler.
namespace FileFlags
{
constexpr uint32_t kExcludeFromBackup = 1;
constexpr uint32_t kFlag2 = 2;
constexpr uint32_t kFlag4 = 4;
constexpr uint32_t kForceExcludeFromBackup = 8;
} // namespace FileFlags

struct FileEntry
{
    char path[kPathBufferSize];
    // Resolved the path; path operations and attach/detach go to it.
    FileSystemHandler* owner;
    // Performs open, read, write, seek and close; the owner unless the owner
    // hands the I/O to another object.
    FileAccessorHandler* ioHandler;
    // The handler's per-open state; null when not open.
    void* handle;
    FileError lastError;

    FileEntry();
    // An over-long path leaves the entry without an owner (see SetPath).
    explicit FileEntry(const char* path);
    explicit FileEntry(const core::string& path);
    FileEntry(const FileEntry& other);
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    // Empties the entry, copies the path ('\\' becomes '/') and lets the
    // routing pick the owner. A path longer than kMaxPathLength is refused:
    // the entry stays empty, without owner, lastError Unknown, and the result
    // is false (a cut path could name another file).
    bool SetPath(const char* path);
    // Copies path, owner and ioHandler; handle and lastError start afresh.
    void Assign(const FileEntry& other);
    // Path empty, every other field zero; the owner is not told.
    void Clear();
    // Tells the owner the entry goes away, then clears it.
    void Destroy();

    bool HasOwner() const { return owner != nullptr; }
    bool IsOpen() const { return handle != nullptr; }

    // Forwarders to the owner; false or 0 without one.
    bool Exists();
    bool IsDirectory();
    bool IsExistingDirectory();
    bool CreateDirectory();
    bool CreateAsFile();
    bool Delete(bool recursive);
    bool SetFileFlags(uint32_t mask, uint32_t value);
    bool IsLocked();
    bool GetStorageLocation(core::string& filePath, uint64_t* offset, uint64_t* size);
    // Goes to the ioHandler.
    uint64_t Size();

    // Advisory lock through the owner; the entry stays open while it holds
    // the lock, and Lock(Release) gives it up and closes.
    bool Lock(LockKind kind);
};

// Copies at most kMaxPathLength characters of `source`; false (and an empty
// destination) when the text does not fit.
bool CopyPathBounded(char (&destination)[kPathBufferSize], const char* source);
