#include "PlatformDependent/iPhonePlayer/PlatformPaths.h"

#include <link.h>
#include <sys/xattr.h>

#include "PlatformDependent/iPhonePlayer/StringConversions.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSSearchPath.h"

namespace
{
const char* UserFolder(NSSearchPathDirectory directory)
{
    const std::vector<NSString> paths = NSSearchPathForDirectoriesInUserDomain(directory);
    return NSStringToPermanentCString(paths.empty() ? NSString() : paths[0]);
}

int CollectImageName(dl_phdr_info* info, size_t, void* names)
{
    // The executable comes first and has no name.
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        static_cast<dynamic_array<core::string>*>(names)->emplace_back(info->dlpi_name, kMemPermanent);
    return 0;
}
} // namespace

const char* BundlePath()
{
    static const char* path = NSStringToPermanentCString(NSBundle::MainBundle().BundlePath());
    return path;
}

const char* GetDocumentsFolderPath()
{
    static const char* path = UserFolder(NSDocumentDirectory);
    return path;
}

const char* LibraryPath()
{
    static const char* path = UserFolder(NSLibraryDirectory);
    return path;
}

const char* GetCachesFolderPath()
{
    static const char* path = UserFolder(NSCachesDirectory);
    return path;
}

core::string ExecutablePath()
{
    return core::string(NSBundle::MainBundle().ExecutablePath().c_str());
}

core::string DocumentsPathString()
{
    return core::string(GetDocumentsFolderPath());
}

core::string CachesPathString()
{
    return core::string(GetCachesFolderPath());
}

const dynamic_array<core::string>& LoadedImageNames()
{
    static const dynamic_array<core::string>* names = [] {
        auto* list = new dynamic_array<core::string>(kMemPermanent);
        dl_iterate_phdr(CollectImageName, list);
        return list;
    }();
    return *names;
}

bool SetExcludedFromBackup(const char* path, bool excluded)
{
    if (excluded)
    {
        const unsigned char one = 1;
        return setxattr(path, kExcludedFromBackupAttribute, &one, 1, 0) == 0;
    }
    return removexattr(path, kExcludedFromBackupAttribute) == 0;
}
