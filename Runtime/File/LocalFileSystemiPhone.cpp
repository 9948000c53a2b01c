#include "Runtime/File/LocalFileSystemiPhone.h"

#include "PlatformDependent/iPhonePlayer/PlatformPaths.h"

namespace
{
core::string PathOrEmpty(const char* path)
{
    return core::string(path != nullptr ? path : "", kMemFile);
}
} // namespace

bool LocalFileSystemiPhone::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    const uint32_t backupBits = FileFlags::kExcludeFromBackup | FileFlags::kForceExcludeFromBackup;
    if ((mask & backupBits) == 0)
        return true;
    bool exclude = (value & backupBits) != 0;
    if ((mask & FileFlags::kForceExcludeFromBackup) || exclude)
        return SetExcludedFromBackup(entry.path, exclude);
    // Clearing bit 1 alone leaves an existing exclusion in place.
    return true;
}

core::string LocalFileSystemiPhone::GetApplicationPath()
{
    return PathOrEmpty(BundlePath());
}

core::string LocalFileSystemiPhone::GetApplicationFolder()
{
    return PathOrEmpty(BundlePath());
}

core::string LocalFileSystemiPhone::GetCachesPath()
{
    return PathOrEmpty(GetCachesFolderPath());
}

core::string LocalFileSystemiPhone::GetUserLibraryPath()
{
    return PathOrEmpty(LibraryPath());
}
