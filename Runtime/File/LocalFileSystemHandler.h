#pragma once

// The handler of the device's own files, with the application's special
// folders and free disk space on top of the path operations.

#include <cstdint>

#include "Runtime/File/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual core::string GetApplicationPath() = 0;
    virtual core::string GetApplicationFolder() = 0;
    virtual core::string GetManagedPath() = 0;
    virtual core::string GetDataPath() = 0;
    virtual core::string GetApplicationContentsPath() = 0;
    virtual core::string GetCachesPath() = 0;
    virtual core::string GetUserLibraryPath() = 0;
    virtual core::string GetUserConfigPath() = 0;
    virtual core::string GetLastErrorMessage() = 0;
    virtual bool GetAvailableDiskSpace(const char* path, uint64_t* bytes) = 0;
};
