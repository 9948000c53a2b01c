#pragma once

// The handler that shows the nodes of mounted archives as files under a root
// path. Node lookups, mounting and unmounting take the handler's mutex; reads
// of an open node go straight to its archive reader.

#include <cstdint>
#include <map>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/File/IFileBackedHandler.h"
#include "Runtime/Threads/Mutex.h"

class ArchiveStorageReader;
struct ArchiveNode;

class ArchiveFileSystem : public IFileBackedHandler
{
public:
    // A trailing '/' of root is dropped.
    ArchiveFileSystem(MemLabelId label, const char* root);
    ~ArchiveFileSystem() override;

    // Reads the archive's header and mounts its nodes under mountPoint
    // (prefixed as is). False when the archive cannot be read or the path is
    // mounted already.
    bool MountArchive(const char* archivePath, const char* mountPoint = nullptr);
    // Mount and unmount a reader someone else owns and keeps alive.
    bool AddReader(ArchiveStorageReader* reader);
    bool RemoveReader(ArchiveStorageReader* reader);
    bool HasReaders();

    bool Open(FileEntry& entry, FileMode mode, uint32_t flags) override;
    bool Close(FileEntry& entry) override;
    uint64_t Size(FileEntry& entry) override;

    bool CanHandlePath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void DetachEntry(FileEntry&) override {}
    const char* GetName() override { return "Archive"; }
    bool GetParentDirectory(const char* path, core::string& out) override;
    // The whole path: archive paths are not split here.
    const char* GetLastPathComponent(const char* path) override { return path; }
    bool IsDirectory(FileEntry& entry) override;
    bool IsFlag4Set(FileEntry&) override { return false; }
    bool IsSymbolicLink(FileEntry&) override { return false; }
    uint64_t GetLastModified(FileEntry&) override { return 0; }
    bool IsLocked(FileEntry&) override { return false; }
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool ResolveRealPath(const char*, FileEntry&) override { return false; }
    bool Lock(FileEntry&, LockKind) override { return false; }
    bool Copy(FileEntry&, FileEntry&) override { return false; }
    bool GetStorageLocation(FileEntry& entry, core::string& filePath, uint64_t* offset, uint64_t* size) override;
    bool Enumerate(FileEntry& folder, FileList& out, bool recursive, uint64_t* totalSize, uint32_t filter) override;
    bool Touch(FileEntry&) override { return false; }
    bool Exists(FileEntry& entry) override;

private:
    struct NodeRef
    {
        ArchiveStorageReader* reader;
        const ArchiveNode* node;
    };
    typedef std::map<core::string, NodeRef> NodeMap;

    // Past the root or a mounted archive's folder at the start of the path;
    // null when neither begins it. Call with the mutex held (it walks the
    // readers).
    const char* SkipArchivePrefix(const char* path);
    // The node key of a path. Call with the mutex held.
    core::string ResolveKey(const char* path);
    bool StartsWithArchivePrefix(const char* path);
    // Null when the path names no node. Call with the mutex held.
    const NodeRef* FindNode(const char* path);
    void InsertNodes(ArchiveStorageReader* reader);

    MemLabelId m_Label;
    core::string m_Root;
    dynamic_array<ArchiveStorageReader*> m_MountedReaders;
    // Readers this handler mounted itself; one reference each.
    core::hash_map<core::string, ArchiveStorageReader*> m_ReadersByPath;
    // Keys compare as byte strings, so a folder's children follow it.
    NodeMap m_Nodes;
    Mutex m_Mutex;
};
