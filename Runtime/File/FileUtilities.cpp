#include "Runtime/File/FileUtilities.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileList.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// An entry for the absolute form of a path.
struct AbsoluteEntry
{
    explicit AbsoluteEntry(const char* path) : absolute(PathToAbsolutePath(path)), entry(absolute.c_str()) {}
    core::string absolute;
    FileEntry entry;
};

bool SameHandler(const FileEntry& a, const FileEntry& b)
{
    return a.owner == b.owner && a.ioHandler == b.ioHandler;
}

// Copies between two handlers through open files.
bool StreamCopy(FileEntry& source, FileEntry& target)
{
    FileAccessor input;
    FileAccessor output;
    if (!input.Open(source, FileMode::Read))
    {
        source.lastError = input.GetEntry().lastError;
        return false;
    }
    if (!output.Open(target, FileMode::Write))
    {
        target.lastError = output.GetEntry().lastError;
        return false;
    }

    if (!CopyFileContents(input, output))
    {
        source.lastError = input.GetEntry().lastError;
        target.lastError = output.GetEntry().lastError;
        output.Close();
        return false;
    }
    return output.Close();
}

// Removes what a failed move copied; the data still lies at the source.
void RemoveCopiedTarget(FileEntry& source, FileEntry& target, bool recursive)
{
    if (target.owner != nullptr && !target.Exists())
        return;
    if (target.owner == nullptr || !target.owner->Delete(target, recursive))
        LOG_ERROR("Unable to cleanup copied data after failed file move operation from '%s' to '%s'.", source.path, target.path);
}

bool MoveByCopy(FileEntry& source, FileEntry& target, uint32_t options)
{
    if (!CopyFileOrDirectory(source, target, options))
    {
        RemoveCopiedTarget(source, target, true);
        return false;
    }

    if (!source.IsDirectory())
    {
        if (source.owner->Delete(source, false))
            return true;
        RemoveCopiedTarget(source, target, false);
        return false;
    }

    // A folder is renamed aside first, so a failed delete leaves the source
    // path free for the rollback; handlers that cannot rename delete in place.
    core::string asidePath = AppendPathNameExtension(source.path, "tmp");
    FileEntry aside(asidePath.c_str());
    FileEntry* toDelete = &aside;
    if (!SameHandler(aside, source))
    {
        source.lastError = FileError::CrossDevice;
        toDelete = &source;
    }
    else if (!source.owner->Move(source, aside))
    {
        if (source.lastError != FileError::CrossDevice && source.lastError != FileError::NotSupported)
        {
            RemoveCopiedTarget(source, target, true);
            return false;
        }
        toDelete = &source;
    }
    if (toDelete->Delete(true))
        return true;

    // Part of the source is gone: bring back every file missing at the source
    // place, with its contents, then drop the copy so the target place is as
    // it was.
    source.lastError = toDelete->lastError;
    if (CopyFileOrDirectory(target, source, FileCopyOptions::kSkipExistingFiles))
    {
        RemoveCopiedTarget(source, target, true);
        return false;
    }
    LOG_ERROR("Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'",
              source.path, target.path, target.path);
    return false;
}
} // namespace

// Before the file systems start (or in a tool without them) there is nothing
// to resolve against: the path stays as it is, and only "/..." is absolute.
core::string PathToAbsolutePath(const char* path)
{
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    return fileSystem != nullptr ? fileSystem->ToAbsolutePath(path) : core::string(path);
}

bool IsAbsoluteFilePath(const char* path)
{
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    if (fileSystem == nullptr)
        return path[0] == '/';
    return fileSystem->IsAbsolutePath(path);
}

bool IsDirectoryCreated(const char* path)
{
    AbsoluteEntry file(path);
    return file.entry.IsDirectory() && file.entry.Exists();
}

bool IsFileCreated(const char* path)
{
    AbsoluteEntry file(path);
    return !file.entry.IsDirectory() && file.entry.Exists();
}

bool IsFileOrDirectoryCreated(const char* path)
{
    if (path == nullptr || path[0] == 0)
        return false;
    AbsoluteEntry file(path);
    return file.entry.Exists();
}

bool CreateDirectory(const char* path)
{
    AbsoluteEntry folder(path);
    FileEntry& entry = folder.entry;
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateDirectory())
        return true;
    if (entry.lastError == FileError::AlreadyExists && entry.IsDirectory())
        return true;
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    ConsolePrintf("CreateDirectory '%s' failed: %s (current dir: %s)\n", folder.absolute.c_str(),
                  fileSystem->GetLastErrorMessage().c_str(), fileSystem->GetCurrentDirectory().c_str());
    return false;
}

bool CreateDirectoryRecursive(const char* path)
{
    if (path == nullptr || path[0] == 0)
        return false;
    core::string absolute = PathToAbsolutePath(path);
    core::string parent = DeleteLastPathNameComponent(absolute.c_str(), "/");
    if (!parent.empty() && parent != absolute && !IsDirectoryCreated(parent.c_str()) &&
        !CreateDirectoryRecursive(parent.c_str()))
        return false;
    return CreateDirectory(absolute.c_str());
}

bool CreateDirectoryIfMissing(const char* path, bool recursive)
{
    AbsoluteEntry folder(path);
    if (folder.entry.Exists())
        return folder.entry.IsDirectory();
    if (recursive)
        return CreateDirectoryRecursive(folder.absolute.c_str());
    return folder.entry.CreateDirectory();
}

bool CreateFile(const char* path)
{
    AbsoluteEntry file(path);
    if (file.entry.Exists())
        return !file.entry.IsDirectory();
    return file.entry.CreateAsFile();
}

bool DeleteFileOrDirectory(const char* path, bool recursive)
{
    AbsoluteEntry file(path);
    return file.entry.Exists() && file.entry.Delete(recursive);
}

bool DeleteFileOrDirectoryRecursive(const char* path)
{
    return GetVirtualFileSystem()->Delete(PathToAbsolutePath(path).c_str(), true);
}

uint64_t GetFileLength(const char* path)
{
    AbsoluteEntry file(path);
    return file.entry.Size();
}

bool SetFileFlags(const char* path, uint32_t mask, uint32_t value)
{
    AbsoluteEntry file(path);
    return file.entry.SetFileFlags(mask, value);
}

bool IsFileLocked(const char* path)
{
    FileEntry entry(path);
    return entry.IsLocked();
}

bool ReadAllBytes(const char* path, core::string& out)
{
    AbsoluteEntry file(path);
    uint64_t size = file.entry.Size();
    FileAccessor accessor;
    if (!accessor.Open(file.entry, FileMode::Read))
        return false;
    out.resize(size_t(size));
    uint64_t bytesRead = 0;
    bool ok = size == 0 || (accessor.Read(size, out.data(), &bytesRead) && bytesRead == size);
    accessor.Close();
    if (!ok)
    {
        out.clear();
        out.shrink_to_fit();
    }
    return ok;
}

bool WriteBytesToFile(const void* data, uint64_t size, const char* path)
{
    AbsoluteEntry file(path);
    FileAccessor accessor;
    if (!accessor.Open(file.entry, FileMode::Write))
        return false;
    uint64_t written = 0;
    bool ok = accessor.Write(size, data, &written) && written == size;
    accessor.Close();
    return ok;
}

bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor accessor;
    if (!accessor.Open(path, FileMode::Read))
        return false;
    uint64_t bytesRead = 0;
    bool ok = accessor.ReadAt(position, size, buffer, &bytesRead);
    accessor.Close();
    return ok;
}

bool GetFolderContentsAtPath(const char* path, uint32_t filter, std::set<core::string>& out, FolderNaming naming,
                             const char* base)
{
    core::string absolute = PathToAbsolutePath(path);
    FileList list;
    GetVirtualFileSystem()->Enumerate(absolute.c_str(), list, false, filter);
    core::string current = GetCurrentDirectory();
    const char* anchor = naming == FolderNaming::RelativeToBase ? base : current.c_str();
    size_t anchorLength = strlen(anchor);
    for (size_t i = 0; i < list.size(); ++i)
    {
        const char* item = list[i].path;
        if (naming == FolderNaming::FullPath)
            out.insert(core::string(item));
        else
            out.insert(core::string(SkipPathPrefix(item, anchor, anchorLength, true)));
    }
    return true;
}

bool GetFolderContentsAtPath(const char* path, std::set<core::string>& out)
{
    return GetFolderContentsAtPath(path, 0, out);
}

core::string GetCurrentDirectory()
{
    return GetVirtualFileSystem()->GetCurrentDirectory();
}

void SetCurrentDirectory(const char* path)
{
    GetVirtualFileSystem()->SetCurrentDirectory(path);
}

void ResetCurrentDirectory()
{
    GetVirtualFileSystem()->SetCurrentDirectory("");
}

core::string GetApplicationPath()
{
    return GetVirtualFileSystem()->GetApplicationPath();
}

core::string GetApplicationFolder()
{
    return GetVirtualFileSystem()->GetApplicationFolder();
}

core::string CreateTemporaryCacheDirectory(const char* base, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        core::string candidate(base);
        candidate.append(GUIDToString(CreateGUID()));
        FileEntry entry(candidate.c_str());
        if (entry.Exists())
        {
            LOG_WARNING("Temporary cache directory '%s' exists", candidate.c_str());
            continue;
        }
        if (entry.CreateDirectory())
            return candidate;
        LOG_WARNING("Failed to create temporary cache directory '%s'", candidate.c_str());
    }
    return core::string();
}

bool CopyFileOrDirectory(FileEntry& source, FileEntry& target, uint32_t options)
{
    if (source.owner == nullptr || target.owner == nullptr)
        return false;
    if (options & FileCopyOptions::kReplaceTarget)
        target.owner->Delete(target, true);

    if (source.IsDirectory())
    {
        FileList children;
        uint64_t totalSize = 0;
        if (!source.owner->Enumerate(source, children, false, &totalSize, 0))
            return false;
        target.owner->CreateDirectory(target);
        for (size_t i = 0; i < children.size(); ++i)
        {
            FileEntry child(children[i].path);
            core::string destinationPath(target.path);
            destinationPath.append("/");
            destinationPath.append(GetLastPathNameComponent(children[i].path));
            // An over-long destination leaves the entry without owner: the
            // copy fails rather than writing to a cut path.
            FileEntry destination(destinationPath.c_str());
            if (!CopyFileOrDirectory(child, destination, options))
                return false;
        }
        return true;
    }

    if ((options & FileCopyOptions::kSkipExistingFiles) && target.Exists())
        return true;
    if (SameHandler(source, target))
        return source.owner->Copy(source, target);
    return StreamCopy(source, target);
}

bool MoveFileOrDirectory(FileEntry& source, FileEntry& target, uint32_t options)
{
    if (source.owner == nullptr || target.owner == nullptr)
        return false;
    if (SameHandler(source, target))
    {
        if (source.owner->Move(source, target))
            return true;
        if (source.lastError != FileError::NotSupported && source.lastError != FileError::CrossDevice)
            return false;
    }
    else
        source.lastError = FileError::CrossDevice;

    FileEntry backup;
    bool hasBackup = false;
    if ((options & (FileCopyOptions::kReplaceTarget | FileCopyOptions::kBackupTarget)) == FileCopyOptions::kBackupTarget &&
        target.Exists())
    {
        core::string backupPath = AppendPathNameExtension(target.path, "bak");
        backup.SetPath(backupPath.c_str());
        if (!SameHandler(backup, target))
        {
            target.lastError = FileError::CrossDevice;
            return false;
        }
        if (!target.owner->Move(target, backup))
            return false;
        hasBackup = true;
        backup.SetFileFlags(FileFlags::kExcludeFromBackup | FileFlags::kFlag2 | FileFlags::kForceExcludeFromBackup,
                            FileFlags::kExcludeFromBackup | FileFlags::kFlag2);
    }

    if (MoveByCopy(source, target, options))
    {
        if (hasBackup && !backup.Delete(true))
            LOG_ERROR("Unable to delete backup after file move operation from '%s' to '%s'.", source.path, target.path);
        return true;
    }
    if (!hasBackup)
        return false;
    if (backup.owner->Move(backup, target))
        return false;
    LOG_ERROR("Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'",
              source.path, target.path, backup.path);
    return false;
}
