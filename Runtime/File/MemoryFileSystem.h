#pragma once

// Files and folders that exist only in memory, under one root ("mem:/" for
// the virtual file system's own instance). Paths are case-insensitive; the
// spelling used when a node was made is kept for listings. Node bookkeeping
// is serialised by one mutex; reads and writes of open files go through the
// files' own stores.

#include "Runtime/File/IFileBackedHandler.h"
#include "Runtime/Threads/Mutex.h"

class MemoryFileSystem : public IFileBackedHandler
{
public:
    // A trailing '/' of the root is dropped.
    explicit MemoryFileSystem(const char* root);
    ~MemoryFileSystem() override;

    // Read: the file must not be open for writing (a folder opens as an empty
    // file). Write, ReadWrite, Append: creates the file when missing; fails
    // for a folder or a file already open for writing.
    bool Open(FileEntry& entry, FileMode mode, uint32_t flags) override;
    bool Close(FileEntry& entry) override;
    uint64_t Size(FileEntry& entry) override;

    // The root anywhere in the path.
    bool CanHandlePath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void DetachEntry(FileEntry&) override {}
    const char* GetName() override { return "Memory"; }
    bool GetParentDirectory(const char* path, core::string& out) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsFlag4Set(FileEntry& entry) override;
    bool IsSymbolicLink(FileEntry&) override { return false; }
    uint64_t GetLastModified(FileEntry& entry) override;
    // A file open for writing.
    bool IsLocked(FileEntry& entry) override;
    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool ResolveRealPath(const char*, FileEntry&) override { return false; }
    bool Lock(FileEntry& entry, LockKind kind) override;
    // Shares the bytes; the first write through either file copies them.
    bool Copy(FileEntry& from, FileEntry& to) override;
    // Moves a file or a whole folder under the new name.
    bool Move(FileEntry& from, FileEntry& to) override;
    bool GetStorageLocation(FileEntry&, core::string&, uint64_t*, uint64_t*) override { return false; }
    bool Enumerate(FileEntry& folder, FileList& out, bool recursive, uint64_t* totalSize, uint32_t filter) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;

    const core::string& GetRoot() const { return m_Root; }

private:
    struct Nodes;

    Mutex m_Mutex;
    Nodes* m_Nodes;
    core::string m_Root;
};
