#pragma once

// Several handlers asked as one, newest first. The chain does not own them.

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/FileSystemHandler.h"

class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain();
    ~HandlerChain() override;

    void Push(FileSystemHandler* handler) { m_Handlers.push_back(handler); }
    size_t Count() const { return m_Handlers.size(); }
    FileSystemHandler* Get(size_t i) const { return m_Handlers[i]; }

    // The first member that opens the entry takes it: later I/O and the final
    // DetachEntry bypass the chain.
    bool Open(FileEntry& entry, FileMode mode, uint32_t flags) override;
    // An entry no member opened has nothing to read or close.
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry&) override { return true; }
    bool Seek(FileEntry&, int64_t, SeekOrigin) override { return false; }
    int64_t Position(FileEntry&) override { return 0; }
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry& entry) override;

    bool CanHandlePath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void DetachEntry(FileEntry&) override {}
    const char* GetName() override { return "Chain"; }
    bool GetParentDirectory(const char* path, core::string& out) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsFlag4Set(FileEntry& entry) override;
    bool IsSymbolicLink(FileEntry& entry) override;
    uint64_t GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool ResolveRealPath(const char* path, FileEntry& out) override;
    bool Lock(FileEntry& entry, LockKind kind) override;
    bool Copy(FileEntry& from, FileEntry& to) override;
    bool Move(FileEntry& from, FileEntry& to) override;
    bool GetStorageLocation(FileEntry& entry, core::string& filePath, uint64_t* offset, uint64_t* size) override;
    // Every member, into the same list; true when any member succeeded.
    bool Enumerate(FileEntry& folder, FileList& out, bool recursive, uint64_t* totalSize, uint32_t filter) override;
    bool Touch(FileEntry&) override { return false; }
    bool Exists(FileEntry& entry) override;

private:
    // The newest member whose Exists is true, or null.
    FileSystemHandler* FindExisting(FileEntry& entry);

    dynamic_array<FileSystemHandler*> m_Handlers;
};
