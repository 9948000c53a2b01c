#include "Runtime/File/FileSystemHandler.h"

#include <cstring>

bool FileSystemHandler::GetParentDirectory(const char*, core::string&)
{
    return false;
}

const char* FileSystemHandler::GetLastPathComponent(const char*)
{
    return nullptr;
}

const char* FileSystemHandler::AfterLastSeparator(const char* path)
{
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool FileSystemHandler::IsFlag4Set(FileEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsSymbolicLink(FileEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsReadOnly(FileEntry& entry)
{
    return NotSupported(entry);
}

uint64_t FileSystemHandler::GetLastModified(FileEntry& entry)
{
    NotSupported(entry);
    return 0;
}

bool FileSystemHandler::IsLocked(FileEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::SetFileFlags(FileEntry&, uint32_t, uint32_t)
{
    return false;
}

bool FileSystemHandler::CreateAsFile(FileEntry&)
{
    return false;
}

bool FileSystemHandler::ResolveRealPath(const char*, FileEntry& out)
{
    return NotSupported(out);
}

bool FileSystemHandler::Lock(FileEntry& entry, LockKind)
{
    return NotSupported(entry);
}

bool FileSystemHandler::SetReadOnly(FileEntry& entry, bool)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Copy(FileEntry& from, FileEntry&)
{
    return NotSupported(from);
}

bool FileSystemHandler::Move(FileEntry& from, FileEntry&)
{
    return NotSupported(from);
}

bool FileSystemHandler::GetStorageLocation(FileEntry& entry, core::string&, uint64_t*, uint64_t*)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Touch(FileEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::CanResolveRelativePath(const char*)
{
    return false;
}

core::string FileSystemHandler::TranslatePath(const core::string&)
{
    return core::string();
}
