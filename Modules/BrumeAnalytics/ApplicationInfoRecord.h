#pragma once
// Seam until the analytics module lands: the application-information record
// the shell fills on first request. The real module replaces this file.

#include <cstdint>

#include "Runtime/Containers/basic_string.h"

struct ApplicationInfoRecord
{
    core::string bundleIdentifier;
    core::string version;
    core::string installerName;
    uint8_t installMode = 0; // 1 store, 2 developer, 3 ad hoc, 4 enterprise; 0 until computed
};

// One per process; never destroyed, so it outlives every static user.
inline ApplicationInfoRecord& GetApplicationInfoRecord()
{
    static ApplicationInfoRecord* record = new ApplicationInfoRecord();
    return *record;
}
