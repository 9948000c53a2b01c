#include "Runtime/File/VirtualFileSystem.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/Archive/ArchiveFileSystem.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileList.h"
#include "Runtime/File/HandlerChain.h"
#include "Runtime/File/LocalFileSystemiPhone.h"
#include "Runtime/File/MemoryFileSystem.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
VirtualFileSystem* s_FileSystem = nullptr;
// Completes relative local paths; set during start-up, before other threads
// use files.
char s_CurrentDirectory[kPathBufferSize];
} // namespace

VirtualFileSystem* GetVirtualFileSystem()
{
    return s_FileSystem;
}

void VirtualFileSystem::Create()
{
    if (s_FileSystem == nullptr)
        s_FileSystem = BRUME_NEW(VirtualFileSystem, kMemFile)();
}

void VirtualFileSystem::Destroy()
{
    BRUME_DELETE(s_FileSystem, kMemFile);
    s_FileSystem = nullptr;
}

VirtualFileSystem::VirtualFileSystem() : m_Mounted(kMemFile)
{
    m_Local = BRUME_NEW(LocalFileSystemiPhone, kMemFile)();
    m_Root = m_Local;
    m_Memory = BRUME_NEW(MemoryFileSystem, kMemFile)("mem:/");
}

VirtualFileSystem::~VirtualFileSystem()
{
    // The archive readers hold entries owned by the chain.
    BRUME_DELETE(m_PlayerData, kMemFile);
    BRUME_DELETE(m_RootChain, kMemFile);
    BRUME_DELETE(m_Memory, kMemFile);
    BRUME_DELETE(m_Local, kMemFile);
}

FileSystemHandler* VirtualFileSystem::FindHandler(const char* path)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    for (size_t i = m_Mounted.size(); i-- > 0;)
    {
        if (m_Mounted[i]->CanHandlePath(path))
            return m_Mounted[i];
    }
    return m_Root;
}

bool VirtualFileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    for (FileSystemHandler* mounted : m_Mounted)
    {
        if (mounted == handler)
            return false;
    }
    m_Mounted.push_back(handler);
    return true;
}

bool VirtualFileSystem::Unmount(FileSystemHandler* handler)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    for (size_t i = 0; i < m_Mounted.size(); ++i)
    {
        if (m_Mounted[i] == handler)
        {
            m_Mounted.erase(m_Mounted.begin() + i);
            return true;
        }
    }
    return false;
}

core::string VirtualFileSystem::ToAbsolutePath(const char* path)
{
    {
        ReadWriteLock::AutoReadLock lock(m_Lock);
        for (size_t i = m_Mounted.size(); i-- > 0;)
        {
            FileSystemHandler* handler = m_Mounted[i];
            if (handler->IsAbsolutePath(path))
                return core::string(path, kMemFile);
            if (handler->CanResolveRelativePath(path))
                return handler->ToAbsolutePath(path);
        }
    }
    return m_Local->ToAbsolutePath(path);
}

bool VirtualFileSystem::IsAbsolutePath(const char* path)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    for (FileSystemHandler* handler : m_Mounted)
    {
        if (handler->IsAbsolutePath(path))
            return true;
    }
    return m_Local->IsAbsolutePath(path);
}

MemoryFileSystem* VirtualFileSystem::AcquireMemoryFileSystem()
{
    Mutex::AutoLock lock(m_MemoryLock);
    if (m_MemoryMountCount++ == 0)
        Mount(m_Memory);
    return m_Memory;
}

void VirtualFileSystem::ReleaseMemoryFileSystem()
{
    Mutex::AutoLock lock(m_MemoryLock);
    if (m_MemoryMountCount == 0)
        return;
    if (--m_MemoryMountCount == 0)
        Unmount(m_Memory);
}

bool VirtualFileSystem::Delete(const char* path, bool recursive)
{
    FileEntry entry(path);
    return entry.owner != nullptr && entry.owner->Delete(entry, recursive);
}

bool VirtualFileSystem::Enumerate(const char* path, FileList& list, bool recursive, uint32_t filter)
{
    FileSystemHandler* handler = FindHandler(path);
    FileEntry entry;
    if (!CopyPathBounded(entry.path, path))
        return false;
    handler->AttachEntry(entry);
    uint64_t totalSize = 0;
    return entry.owner->Enumerate(entry, list, recursive, &totalSize, filter);
}

core::string VirtualFileSystem::SetCurrentDirectory(const char* path)
{
    core::string previous(s_CurrentDirectory, kMemFile);
    if (strnlen(path, kPathBufferSize) > kMaxPathLength)
    {
        LOG_ERROR("Current directory path is longer than %d characters: %.64s...", int(kMaxPathLength), path);
        return previous;
    }
    CopyPathBounded(s_CurrentDirectory, path);
    return previous;
}

core::string VirtualFileSystem::GetCurrentDirectory()
{
    return core::string(s_CurrentDirectory, kMemFile);
}

core::string VirtualFileSystem::GetApplicationPath()
{
    return m_Local->GetApplicationPath();
}

core::string VirtualFileSystem::GetApplicationFolder()
{
    return m_Local->GetApplicationFolder();
}

core::string VirtualFileSystem::GetLastErrorMessage()
{
    return m_Local->GetLastErrorMessage();
}

bool VirtualFileSystem::GetAvailableDiskSpace(const char* path, uint64_t* bytes)
{
    return m_Local->GetAvailableDiskSpace(path, bytes);
}

bool VirtualFileSystem::InstallPlayerDataArchive(const char* dataFolder, const char* archivePath)
{
    FileEntry archive(archivePath);
    if (archive.owner == nullptr || !archive.Exists())
        return false;
    ConsolePrintf("Loading player data from %s\n", archivePath);
    {
        ReadWriteLock::AutoWriteLock lock(m_Lock);
        if (m_PlayerData == nullptr)
        {
            m_PlayerData = BRUME_NEW(ArchiveFileSystem, kMemFile)(kMemFile, dataFolder);
            m_RootChain = BRUME_NEW(HandlerChain, kMemFile)();
            m_RootChain->Push(m_Local);
            m_RootChain->Push(m_PlayerData);
            m_Root = m_RootChain;
        }
    }
    if (!m_PlayerData->MountArchive(archivePath))
    {
        ConsolePrintf("Failed to install Player data archive: %s!\n", archivePath);
        return false;
    }
    return true;
}
