#include "Runtime/File/LocalFileSystemPosix.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileFaultInjection.h"
#include "Runtime/File/FileList.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
constexpr mode_t kCreatedFilePermissions = 0666;
constexpr mode_t kCreatedFolderPermissions = 0755;
constexpr mode_t kUserConfigPermissions = 0700;

template<typename Call>
auto RetryOnInterrupt(Call&& call)
{
    for (;;)
    {
        auto result = call();
        if (result == -1 && errno == EINTR)
            continue;
        return result;
    }
}

int Descriptor(const FileEntry& entry)
{
    return entry.handle != nullptr ? *static_cast<int*>(entry.handle) : -1;
}

int OpenFlagsForMode(FileMode mode)
{
    switch (mode)
    {
        case FileMode::Write: return O_WRONLY | O_CREAT | O_TRUNC;
        case FileMode::ReadWrite: return O_RDWR;
        case FileMode::Append: return O_WRONLY | O_CREAT | O_APPEND;
        default: return O_RDONLY;
    }
}

bool Fail(FileEntry& entry, int error)
{
    entry.lastError = LocalFileSystemPosix::ErrorFromErrno(error);
    return false;
}

bool InjectedFailure(FileEntry& entry, FileOperation operation)
{
    if (!FileOperationShouldFail(operation))
        return false;
    entry.lastError = FileError::Unknown;
    return true;
}
} // namespace

FileError LocalFileSystemPosix::ErrorFromErrno(int error)
{
    switch (error)
    {
        case 0: return FileError::None;
        case EPERM:
        case EACCES: return FileError::AccessDenied;
        case ENOENT: return FileError::NotFound;
        case EEXIST: return FileError::AlreadyExists;
        case EXDEV: return FileError::CrossDevice;
        default: return FileError::Unknown;
    }
}

LocalFileSystemPosix::LocalFileSystemPosix() : m_Home(kMemFile)
{
}

LocalFileSystemPosix::~LocalFileSystemPosix() = default;

bool LocalFileSystemPosix::Open(FileEntry& entry, FileMode mode, uint32_t)
{
    int descriptor = -1;
    int error = 0;
    if (FileOperationShouldFail(FileOperation::Open))
        error = EIO;
    else
    {
        descriptor = RetryOnInterrupt([&] { return open(entry.path, OpenFlagsForMode(mode) | O_CLOEXEC, kCreatedFilePermissions); });
        if (descriptor == -1 && mode == FileMode::ReadWrite)
            descriptor = RetryOnInterrupt([&] { return open(entry.path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, kCreatedFilePermissions); });
        error = descriptor == -1 ? errno : 0;
        if (descriptor != -1 && mode == FileMode::Append)
            RetryOnInterrupt([&] { return lseek(descriptor, 0, SEEK_END); });
    }

    // The handle exists (holding -1) after a failed open too; Close frees it.
    int* handle = static_cast<int*>(entry.handle);
    if (handle == nullptr)
        handle = static_cast<int*>(BRUME_MALLOC(kMemFile, sizeof(int)));
    *handle = descriptor;
    entry.handle = handle;
    entry.owner = this;
    entry.ioHandler = this;
    entry.lastError = ErrorFromErrno(error);
    return entry.lastError == FileError::None;
}

namespace
{
// Reads until the size is reached or the file ends: read() and pread() may
// deliver less than asked (signals, large requests). position < 0 reads at
// the descriptor's offset.
bool ReadFully(FileEntry& entry, int descriptor, int64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    *bytesRead = 0;
    uint64_t total = 0;
    while (total < size)
    {
        char* at = static_cast<char*>(buffer) + total;
        const size_t want = size_t(size - total);
        const ssize_t count = position < 0
                                  ? RetryOnInterrupt([&] { return read(descriptor, at, want); })
                                  : RetryOnInterrupt([&] { return pread(descriptor, at, want, off_t(uint64_t(position) + total)); });
        if (count < 0)
            return Fail(entry, errno);
        if (count == 0)
            break;
        total += uint64_t(count);
    }
    // Nothing read: the end of the file (or an empty request) fails.
    if (total == 0)
        return Fail(entry, 0);
    *bytesRead = total;
    return true;
}
} // namespace

// A positional read (pread) does not go through the descriptor's offset, so
// threads sharing one open file (an archive's readers) need no lock around
// it. The offset still ends after the bytes read, as Read continues there.
bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    *bytesRead = 0;
    const int descriptor = Descriptor(entry);
    if (descriptor == -1 || position > uint64_t(INT64_MAX) || size > uint64_t(INT64_MAX) - position)
        return false;
    if (InjectedFailure(entry, FileOperation::Read))
        return false;
    if (!ReadFully(entry, descriptor, int64_t(position), size, buffer, bytesRead))
        return false;
    RetryOnInterrupt([&] { return lseek(descriptor, off_t(position + *bytesRead), SEEK_SET); });
    return true;
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    *bytesRead = 0;
    int descriptor = Descriptor(entry);
    if (descriptor == -1)
        return false;
    if (InjectedFailure(entry, FileOperation::Read))
        return false;
    return ReadFully(entry, descriptor, -1, size, buffer, bytesRead);
}

bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (!Seek(entry, int64_t(position), SeekOrigin::Begin))
    {
        *bytesWritten = 0;
        return false;
    }
    return Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    *bytesWritten = 0;
    int descriptor = Descriptor(entry);
    if (descriptor == -1)
        return false;
    if (InjectedFailure(entry, FileOperation::Write))
        return false;
    uint64_t total = 0;
    while (total < size)
    {
        ssize_t count = RetryOnInterrupt([&] { return write(descriptor, static_cast<const char*>(data) + total, size_t(size - total)); });
        if (count < 0)
            return Fail(entry, errno);
        total += uint64_t(count);
    }
    *bytesWritten = total;
    return true;
}

bool LocalFileSystemPosix::Close(FileEntry& entry)
{
    if (entry.handle == nullptr)
        return true;
    int descriptor = Descriptor(entry);
    BRUME_FREE(kMemFile, entry.handle);
    entry.handle = nullptr;
    if (descriptor == -1)
        return true;
    entry.lastError = FileError::None;
    // Retrying close() after EINTR may close a descriptor another thread just
    // got (Linux frees it either way), so it is called once.
    if (close(descriptor) == 0 || errno == EINTR)
        return true;
    return Fail(entry, errno);
}

bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, SeekOrigin origin)
{
    int descriptor = Descriptor(entry);
    if (descriptor == -1)
        return false;
    int whence = origin == SeekOrigin::Current ? SEEK_CUR : origin == SeekOrigin::End ? SEEK_END : SEEK_SET;
    off_t result = RetryOnInterrupt([&] { return lseek(descriptor, off_t(offset), whence); });
    return result >= 0;
}

int64_t LocalFileSystemPosix::Position(FileEntry& entry)
{
    int descriptor = Descriptor(entry);
    if (descriptor == -1)
        return 0;
    return int64_t(RetryOnInterrupt([&] { return lseek(descriptor, 0, SEEK_CUR); }));
}

bool LocalFileSystemPosix::SetLength(FileEntry& entry, uint64_t length)
{
    return truncate(entry.path, off_t(length)) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileEntry& entry)
{
    struct stat info;
    if (stat(entry.path, &info) != 0)
        return 0;
    return uint64_t(info.st_size);
}

const core::string& LocalFileSystemPosix::GetHomeFolder()
{
    Mutex::AutoLock lock(m_HomeLock);
    if (!m_HomeKnown)
    {
        const char* home = getenv("HOME");
        if (home == nullptr)
        {
            struct passwd* user = getpwuid(getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        m_Home.assign(home != nullptr ? home : "");
        m_HomeKnown = true;
    }
    return m_Home;
}

core::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return core::string(path, kMemFile);
    if (path != nullptr && path[0] == '~')
    {
        core::string result(GetHomeFolder(), kMemFile);
        result.append(path + 1);
        return result;
    }
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    core::string current = fileSystem != nullptr ? fileSystem->GetCurrentDirectory() : core::string();
    return PathAppendComponent(current.c_str(), path != nullptr ? path : "");
}

bool LocalFileSystemPosix::IsAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

void LocalFileSystemPosix::AttachEntry(FileEntry& entry)
{
    entry.owner = this;
    entry.ioHandler = this;
}

bool LocalFileSystemPosix::GetParentDirectory(const char* path, core::string& out)
{
    core::string copy(path, kMemFile);
    for (char& c : copy)
    {
        if (c == '\\')
            c = '/';
    }
    size_t end = copy.size();
    while (end > 0 && copy[end - 1] == '/')
        --end;
    copy.resize(end);
    size_t slash = copy.rfind('/');
    if (slash == core::string::npos)
        return false;
    out.assign(copy.c_str(), slash);
    return true;
}

const char* LocalFileSystemPosix::GetLastPathComponent(const char* path)
{
    return AfterLastSeparator(path);
}

bool LocalFileSystemPosix::IsDirectory(FileEntry& entry)
{
    struct stat info;
    return stat(entry.path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::IsSymbolicLink(FileEntry& entry)
{
    struct stat info;
    return lstat(entry.path, &info) == 0 && S_ISLNK(info.st_mode);
}

bool LocalFileSystemPosix::IsReadOnly(FileEntry& entry)
{
    struct stat info;
    return lstat(entry.path, &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

uint64_t LocalFileSystemPosix::GetLastModified(FileEntry& entry)
{
    struct stat info;
    if (stat(entry.path, &info) != 0)
        return 0;
    return UnixSecondsToDateTimeTicks(info.st_mtime);
}

bool LocalFileSystemPosix::IsLocked(FileEntry& entry)
{
    if (IsDirectory(entry) && Exists(entry))
    {
        FileList children;
        Enumerate(entry, children, false, nullptr, 0);
        for (size_t i = 0; i < children.size(); ++i)
        {
            FileEntry child(children[i].path);
            if (child.IsLocked())
                return true;
        }
        return false;
    }
    if (!Exists(entry))
        return false;

    FileEntry probe(entry);
    if (!Open(probe, FileMode::Read, 0))
    {
        Close(probe);
        return true;
    }
    int descriptor = Descriptor(probe);
    bool taken = RetryOnInterrupt([&] { return flock(descriptor, LOCK_EX | LOCK_NB); }) == 0;
    RetryOnInterrupt([&] { return flock(descriptor, LOCK_UN | LOCK_NB); });
    Close(probe);
    return !taken;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntry& entry)
{
    if (Exists(entry))
        return false;
    int descriptor = RetryOnInterrupt([&] { return open(entry.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kCreatedFilePermissions); });
    if (descriptor == -1)
        return Fail(entry, errno);
    close(descriptor);
    return true;
}

bool LocalFileSystemPosix::CreateDirectory(FileEntry& entry)
{
    if (InjectedFailure(entry, FileOperation::CreateDirectory))
        return false;
    int result = mkdir(entry.path, kCreatedFolderPermissions);
    entry.lastError = ErrorFromErrno(result == 0 ? 0 : errno);
    return result == 0;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive)
{
    if (InjectedFailure(entry, FileOperation::Delete))
        return false;
    if (IsDirectory(entry))
    {
        bool isLink = IsSymbolicLink(entry);
        if (!isLink)
        {
            if (recursive)
            {
                FileList children;
                Enumerate(entry, children, false, nullptr, 0);
                for (size_t i = 0; i < children.size(); ++i)
                {
                    FileEntry child(children[i].path);
                    if (child.owner != nullptr)
                        child.owner->Delete(child, true);
                }
            }
            if (rmdir(entry.path) == 0)
                return true;
            return Fail(entry, errno);
        }
    }
    if (unlink(entry.path) == 0)
        return true;
    return Fail(entry, errno);
}

bool LocalFileSystemPosix::ResolveRealPath(const char* path, FileEntry& out)
{
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr)
        return Fail(out, errno);
    return out.SetPath(resolved);
}

bool LocalFileSystemPosix::Lock(FileEntry& entry, LockKind kind)
{
    if (kind == LockKind::Release)
    {
        int descriptor = Descriptor(entry);
        if (descriptor == -1)
            return false;
        if (RetryOnInterrupt([&] { return flock(descriptor, LOCK_UN); }) != 0)
            return Fail(entry, errno);
        return Close(entry);
    }
    if (Descriptor(entry) == -1)
    {
        if (!Open(entry, FileMode::ReadWrite, 1))
        {
            Close(entry);
            return false;
        }
    }
    int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int descriptor = Descriptor(entry);
    if (RetryOnInterrupt([&] { return flock(descriptor, operation); }) == 0)
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::SetReadOnly(FileEntry& entry, bool readOnly)
{
    struct stat info;
    if (lstat(entry.path, &info) != 0)
        return Fail(entry, errno);
    mode_t mode = readOnly ? (info.st_mode & ~mode_t(0222)) : (info.st_mode | S_IWUSR);
    if (chmod(entry.path, mode & 07777) != 0)
        return Fail(entry, errno);
    return true;
}

bool LocalFileSystemPosix::Copy(FileEntry& from, FileEntry& to)
{
    FileAccessor source;
    FileAccessor target;
    if (!source.Open(from, FileMode::Read) || !target.Open(to, FileMode::Write))
        return false;

    if (!CopyFileContents(source, target))
    {
        from.lastError = source.GetEntry().lastError;
        to.lastError = target.GetEntry().lastError;
        return false;
    }

    struct stat info;
    if (stat(from.path, &info) != 0)
        return Fail(from, errno);
    if (chmod(to.path, info.st_mode & 07777) != 0)
        return Fail(to, errno);
    return true;
}

bool LocalFileSystemPosix::Move(FileEntry& from, FileEntry& to)
{
    if (InjectedFailure(from, FileOperation::Move))
        return false;
    core::string source = ToAbsolutePath(from.path);
    core::string target = ToAbsolutePath(to.path);
    int result = rename(source.c_str(), target.c_str());
    from.lastError = ErrorFromErrno(result == 0 ? 0 : errno);
    return result == 0;
}

bool LocalFileSystemPosix::GetStorageLocation(FileEntry& entry, core::string& filePath, uint64_t* offset, uint64_t* size)
{
    if (!Exists(entry))
        return false;
    filePath.assign(entry.path);
    *offset = 0;
    *size = entry.owner != nullptr ? entry.owner->Size(entry) : Size(entry);
    return true;
}

bool LocalFileSystemPosix::Enumerate(FileEntry& folder, FileList& out, bool recursive, uint64_t* totalSize, uint32_t filter)
{
    DIR* directory = opendir(folder.path);
    if (directory == nullptr)
        return Fail(folder, errno);

    char fullPath[kPathBufferSize];
    size_t prefixLength = strlen(folder.path);
    memcpy(fullPath, folder.path, prefixLength);
    if (prefixLength == 0 || fullPath[prefixLength - 1] != '/')
        fullPath[prefixLength++] = '/';

    bool ok = true;
    while (struct dirent* child = readdir(directory))
    {
        const char* name = child->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        size_t nameLength = strlen(name);
        if (prefixLength + nameLength > kMaxPathLength)
        {
            folder.lastError = FileError::Unknown;
            ok = false;
            break;
        }
        memcpy(fullPath + prefixLength, name, nameLength + 1);

        // A dangling link cannot be followed: it is listed as the link.
        struct stat info;
        bool known = stat(fullPath, &info) == 0 || lstat(fullPath, &info) == 0;
        if (!known)
            continue;
        bool isDirectory = S_ISDIR(info.st_mode);
        if (FileListFilterSkips(filter, name, isDirectory))
            continue;

        if (filter & FileListFilter::kSizeOnly)
        {
            if (!isDirectory)
            {
                if (totalSize != nullptr)
                    *totalSize += uint64_t(info.st_size);
                continue;
            }
        }
        else
        {
            FileListItem& item = out.Add();
            memcpy(item.path, fullPath, prefixLength + nameLength + 1);
            item.isDirectory = isDirectory;
            item.isSymbolicLink = S_ISLNK(info.st_mode);
            item.isHidden = name[0] == '.';
            item.lastModified = UnixSecondsToDateTimeTicks(info.st_mtime);
        }
        if (isDirectory && recursive)
        {
            FileEntry childFolder;
            memcpy(childFolder.path, fullPath, prefixLength + nameLength + 1);
            if (!Enumerate(childFolder, out, true, totalSize, filter))
            {
                folder.lastError = childFolder.lastError;
                ok = false;
                break;
            }
        }
    }
    closedir(directory);
    return ok;
}

bool LocalFileSystemPosix::Touch(FileEntry& entry)
{
    return utime(entry.path, nullptr) == 0;
}

bool LocalFileSystemPosix::Exists(FileEntry& entry)
{
    return access(entry.path, F_OK) == 0;
}

core::string LocalFileSystemPosix::GetApplicationPath()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return core::string(path, length > 0 ? size_t(length) : 0, kMemFile);
}

core::string LocalFileSystemPosix::GetApplicationFolder()
{
    return DeleteLastPathNameComponent(GetApplicationPath().c_str(), "/");
}

core::string LocalFileSystemPosix::GetManagedPath()
{
    return PathAppendComponent(GetDataPath().c_str(), "Managed");
}

core::string LocalFileSystemPosix::GetDataPath()
{
    return PathAppendComponent(GetApplicationFolder().c_str(), "Data");
}

core::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    return GetApplicationPath();
}

core::string LocalFileSystemPosix::GetCachesPath()
{
    core::string caches = PathAppendComponent(GetUserLibraryPath().c_str(), "Caches");
    if (!caches.empty())
        ::CreateDirectory(caches.c_str());
    return caches;
}

core::string LocalFileSystemPosix::GetUserLibraryPath()
{
    return GetUserConfigPath();
}

core::string LocalFileSystemPosix::GetUserConfigPath()
{
    const char* home = getenv("HOME");
    core::string config = PathAppendComponent(home != nullptr ? home : "", ".config/brume3d");
    if (home != nullptr && home[0] != 0 && access(config.c_str(), F_OK) != 0)
    {
        ConsolePrintf("Creating user config folder: %s\n", config.c_str());
        mkdir(config.c_str(), kUserConfigPermissions);
    }
    return config;
}

bool LocalFileSystemPosix::GetAvailableDiskSpace(const char* path, uint64_t* bytes)
{
    struct statvfs info;
    if (statvfs(path, &info) != 0)
    {
        ConsolePrintf("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    *bytes = uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
    return true;
}
