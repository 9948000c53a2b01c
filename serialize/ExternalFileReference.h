#pragma once
// How one serialized file names another (its external references).
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Utilities/GUID.h"

struct ExternalFileReference
{
    core::string pathName;
    GUID guid;
    int32_t type = 0;
};
