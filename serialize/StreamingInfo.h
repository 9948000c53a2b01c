#pragma once
// Where the out-of-file data of a resource lives: a byte range of a
// companion file.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;
};
