#pragma once

// The local handler over the POSIX file calls. Every path no mounted handler
// claims ends here. Per-file state lives in the caller's entry (the handle is
// a heap int holding the descriptor), so calls from several threads are safe.

#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/Threads/Mutex.h"

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();
    ~LocalFileSystemPosix() override;

    bool Open(FileEntry& entry, FileMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, SeekOrigin origin) override;
    int64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

    bool CanHandlePath(const char*) override { return true; }
    // Absolute paths unchanged; "~" is the home folder; anything else is
    // joined to the current directory.
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void DetachEntry(FileEntry&) override {}
    const char* GetName() override { return "Local"; }
    bool GetParentDirectory(const char* path, core::string& out) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsFlag4Set(FileEntry&) override { return false; }
    bool IsSymbolicLink(FileEntry& entry) override;
    bool IsReadOnly(FileEntry& entry) override;
    uint64_t GetLastModified(FileEntry& entry) override;
    // Tries to take an exclusive lock; a folder is locked when any direct
    // child is.
    bool IsLocked(FileEntry& entry) override;
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return true; }
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    // A symbolic link to a folder is removed as a link, its target untouched.
    bool Delete(FileEntry& entry, bool recursive) override;
    bool ResolveRealPath(const char* path, FileEntry& out) override;
    // Opens the entry (ReadWrite) when needed and keeps it open while it
    // holds the lock; Release unlocks and closes.
    bool Lock(FileEntry& entry, LockKind kind) override;
    bool SetReadOnly(FileEntry& entry, bool readOnly) override;
    // Contents and permission bits.
    bool Copy(FileEntry& from, FileEntry& to) override;
    bool Move(FileEntry& from, FileEntry& to) override;
    bool GetStorageLocation(FileEntry& entry, core::string& filePath, uint64_t* offset, uint64_t* size) override;
    // Fails (false) when a child's path would exceed the path limit, so no
    // caller acts on a partial listing without knowing.
    bool Enumerate(FileEntry& folder, FileList& out, bool recursive, uint64_t* totalSize, uint32_t filter) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;
    bool CanResolveRelativePath(const char*) override { return true; }
    core::string TranslatePath(const core::string& path) override { return path; }

    core::string GetApplicationPath() override;
    core::string GetApplicationFolder() override;
    core::string GetManagedPath() override;
    core::string GetDataPath() override;
    core::string GetApplicationContentsPath() override;
    core::string GetCachesPath() override;
    core::string GetUserLibraryPath() override;
    core::string GetUserConfigPath() override;
    core::string GetLastErrorMessage() override { return core::string(); }
    bool GetAvailableDiskSpace(const char* path, uint64_t* bytes) override;

    // errno to FileError: EPERM/EACCES AccessDenied, ENOENT NotFound, EEXIST
    // AlreadyExists, EXDEV CrossDevice, 0 None, anything else Unknown.
    static FileError ErrorFromErrno(int error);

private:
    const core::string& GetHomeFolder();

    Mutex m_HomeLock;
    core::string m_Home;
    bool m_HomeKnown = false;
};
