#pragma once

// The local handler the program creates: the POSIX one, with the application
// bundle and the sandbox's library folders, and file flags that drive the
// exclude-from-backup attribute.

#include "Runtime/File/LocalFileSystemPosix.h"

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    // Mask bits 1 and 8 select the backup exclusion; it is set when the
    // value has bit 1 or 8, removed when the mask has bit 8 and the value
    // neither. Other bits are accepted and ignored.
    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    core::string GetApplicationPath() override;
    core::string GetApplicationFolder() override;
    core::string GetCachesPath() override;
    core::string GetUserLibraryPath() override;
};
