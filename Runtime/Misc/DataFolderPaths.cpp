#include "Runtime/Misc/DataFolderPaths.h"

#include "PlatformDependent/iPhonePlayer/PlatformPaths.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
core::string ExistingFolderOrEmpty(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return core::string();
    if (IsDirectoryCreated(path) || CreateDirectoryRecursive(path))
        return core::string(path);
    return core::string();
}
}

core::string GetAppDataPath()
{
    VirtualFileSystem* files = GetVirtualFileSystem();
    LocalFileSystemHandler* local = files != nullptr ? files->GetLocalFileSystem() : nullptr;
    const core::string contents = local != nullptr ? local->GetApplicationContentsPath() : core::string();
    return PathAppendComponent(contents.c_str(), "Data");
}

core::string GetStreamingAssetsPath()
{
    return PathAppendComponent(GetAppDataPath().c_str(), "Raw");
}

core::string GetPersistentDataPathApplicationSpecific()
{
    return ExistingFolderOrEmpty(GetDocumentsFolderPath());
}

core::string GetTemporaryCachePath()
{
    return ExistingFolderOrEmpty(GetCachesFolderPath());
}

core::string GetSharedFolderName()
{
    return core::string("Shared");
}
