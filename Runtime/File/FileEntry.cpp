#include "Runtime/File/FileEntry.h"

#include <cstring>

#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/File/VirtualFileSystem.h"

bool CopyPathBounded(char (&destination)[kPathBufferSize], const char* source)
{
    size_t length = source != nullptr ? strnlen(source, kPathBufferSize) : 0;
    if (length > kMaxPathLength)
    {
        destination[0] = 0;
        return false;
    }
    memcpy(destination, source, length);
    destination[length] = 0;
    return true;
}

FileEntry::FileEntry()
{
    Clear();
}

FileEntry::FileEntry(const char* newPath)
{
    Clear();
    SetPath(newPath);
}

FileEntry::FileEntry(const core::string& newPath) : FileEntry(newPath.c_str())
{
}

FileEntry::FileEntry(const FileEntry& other)
{
    Clear();
    Assign(other);
}

FileEntry& FileEntry::operator=(const FileEntry& other)
{
    Assign(other);
    return *this;
}

FileEntry::~FileEntry()
{
    Destroy();
}

void FileEntry::Clear()
{
    path[0] = 0;
    owner = nullptr;
    ioHandler = nullptr;
    handle = nullptr;
    lastError = FileError::None;
}

void FileEntry::Destroy()
{
    if (owner != nullptr)
        owner->DetachEntry(*this);
    Clear();
}

bool FileEntry::SetPath(const char* newPath)
{
    Destroy();
    if (!CopyPathBounded(path, newPath))
    {
        lastError = FileError::Unknown;
        return false;
    }
    for (char* c = path; *c != 0; ++c)
    {
        if (*c == '\\')
            *c = '/';
    }
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    FileSystemHandler* handler = fileSystem != nullptr ? fileSystem->FindHandler(path) : nullptr;
    if (handler != nullptr)
        handler->AttachEntry(*this);
    return true;
}

void FileEntry::Assign(const FileEntry& other)
{
    if (this == &other)
        return;
    if (owner != nullptr)
        owner->DetachEntry(*this);
    memcpy(path, other.path, strnlen(other.path, kMaxPathLength) + 1);
    path[kMaxPathLength] = 0;
    owner = other.owner;
    ioHandler = other.ioHandler;
    handle = nullptr;
    lastError = FileError::None;
    if (owner != nullptr)
        owner->AttachEntry(*this);
}

bool FileEntry::Exists()
{
    return owner != nullptr && owner->Exists(*this);
}

bool FileEntry::IsDirectory()
{
    return owner != nullptr && owner->IsDirectory(*this);
}

bool FileEntry::IsExistingDirectory()
{
    return owner != nullptr && owner->IsDirectory(*this) && owner->Exists(*this);
}

bool FileEntry::CreateDirectory()
{
    return owner != nullptr && owner->CreateDirectory(*this);
}

bool FileEntry::CreateAsFile()
{
    return owner != nullptr && owner->CreateAsFile(*this);
}

bool FileEntry::Delete(bool recursive)
{
    return owner != nullptr && owner->Delete(*this, recursive);
}

bool FileEntry::SetFileFlags(uint32_t mask, uint32_t value)
{
    return owner != nullptr && owner->SetFileFlags(*this, mask, value);
}

bool FileEntry::IsLocked()
{
    return owner != nullptr && owner->IsLocked(*this);
}

bool FileEntry::GetStorageLocation(core::string& filePath, uint64_t* offset, uint64_t* size)
{
    return owner != nullptr && owner->GetStorageLocation(*this, filePath, offset, size);
}

uint64_t FileEntry::Size()
{
    return ioHandler != nullptr ? ioHandler->Size(*this) : 0;
}

bool FileEntry::Lock(LockKind kind)
{
    return owner != nullptr && owner->Lock(*this, kind);
}
