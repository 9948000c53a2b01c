#pragma once
// The handler ("ArchiveRedirect") through which files inside loaded bundles
// are reached under "archive:/". It routes: an entry attached to it is handed
// on to the archive file system holding every loaded bundle's archive, so
// later operations go straight there. It mounts itself into the virtual file
// system with the first bundle and unmounts itself with the last.
#include "Runtime/Containers/basic_string.h"
#include "Runtime/File/FileSystemHandler.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    AssetBundleFileSystem(MemLabelId label, const char* root);
    ~AssetBundleFileSystem() override;

    // The process-wide instance (made on first use, not mounted yet).
    static AssetBundleFileSystem& Get();

    // The reader stays owned by the caller, who keeps it alive while added.
    bool AddArchive(ArchiveStorageReader* reader);
    void RemoveArchive(ArchiveStorageReader* reader);
    bool IsMounted() const { return m_Mounted; }

    bool Open(FileEntry&, FileMode, uint32_t) override { return false; }
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry&) override { return false; }
    bool Seek(FileEntry&, int64_t, SeekOrigin) override { return false; }
    int64_t Position(FileEntry&) override { return 0; }
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry&) override { return 0; }

    bool CanHandlePath(const char* path) override { return IsAbsolutePath(path); }
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void DetachEntry(FileEntry&) override {}
    const char* GetName() override { return "ArchiveRedirect"; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Lock(FileEntry& entry, LockKind) override { return NotSupported(entry); }
    bool GetStorageLocation(FileEntry& entry, core::string& filePath, uint64_t* offset, uint64_t* size) override;
    bool Enumerate(FileEntry&, FileList&, bool, uint64_t*, uint32_t) override { return false; }
    bool Exists(FileEntry&) override { return false; }

private:
    void UnmountIfIdle();

    MemLabelId m_Label;
    core::string m_Root;
    ArchiveFileSystem* m_Archives = nullptr;
    bool m_Mounted = false;
};
