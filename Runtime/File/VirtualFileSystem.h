#pragma once

// The process-wide router: a path belongs to the newest mounted handler that
// claims it, else to the root handler (the local disk). Routing and mounting
// may run on any thread.

#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/metal/ReadWriteLock.h"
#include "Runtime/Threads/Mutex.h"

class ArchiveFileSystem;
class FileSystemHandler;
class HandlerChain;
class LocalFileSystemHandler;
class MemoryFileSystem;
class FileList;
struct MemLabelId;

class VirtualFileSystem
{
public:
    // Made by the runtime start-up before anything reads a file (file memory
    // label); destroyed at the very end of shutdown. Creating it creates the
    // local handler (root) and the memory file system (not mounted).
    static void Create();
    static void Destroy();

    // Mounted handlers newest first; the first whose CanHandlePath is true,
    // else root. Never null while the file system exists.
    FileSystemHandler* FindHandler(const char* path);
    // False for null or an already mounted handler. A handler must stay alive
    // while entries that name it exist.
    bool Mount(FileSystemHandler* handler);
    // Keeps the order of the rest; false when not mounted.
    bool Unmount(FileSystemHandler* handler);

    core::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);

    // Mounted while at least one user holds it.
    MemoryFileSystem* AcquireMemoryFileSystem();
    void ReleaseMemoryFileSystem();

    bool Delete(const char* path, bool recursive);
    bool Enumerate(const char* path, FileList& list, bool recursive, uint32_t filter);

    // The folder relative local paths are completed with. Set during start-up
    // before other threads use files (no lock). A path longer than the
    // engine's path limit is refused and the folder stays as it was.
    core::string SetCurrentDirectory(const char* path);
    core::string GetCurrentDirectory();

    LocalFileSystemHandler* GetLocalFileSystem() { return m_Local; }
    core::string GetApplicationPath();
    core::string GetApplicationFolder();
    core::string GetLastErrorMessage();
    bool GetAvailableDiskSpace(const char* path, uint64_t* bytes);

    // Mounts the player data archive when the file exists. The first call
    // makes the root a chain that asks the archive before the local disk; a
    // failed mount leaves that chain in place.
    bool InstallPlayerDataArchive(const char* dataFolder, const char* archivePath);

private:
    VirtualFileSystem();
    ~VirtualFileSystem();
    template<typename T>
    friend void BrumeDeleteWithLabel(T* ptr, MemLabelId label);

    FileSystemHandler* m_Root;
    LocalFileSystemHandler* m_Local;
    MemoryFileSystem* m_Memory;
    ArchiveFileSystem* m_PlayerData = nullptr; // owned
    HandlerChain* m_RootChain = nullptr;       // owned; the root once player data is installed
    dynamic_array<FileSystemHandler*> m_Mounted;
    ReadWriteLock m_Lock; // guards m_Mounted and m_Root
    Mutex m_MemoryLock;
    int m_MemoryMountCount = 0;
};

// Null before Create and after Destroy.
VirtualFileSystem* GetVirtualFileSystem();
