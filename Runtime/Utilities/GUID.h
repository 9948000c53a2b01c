#pragma once

#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"

// A globally unique identifier: four 32-bit words; equal when all four are.
struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }
};

// 16 random bytes from the operating system (a version-4 UUID): getrandom,
// else /dev/urandom, else bytes mixed from the clocks, the process id and a
// counter (still unique, no longer unpredictable).
GUID CreateGUID();
// 32 lower-case hex characters: each word as 8 digits, most significant first.
core::string GUIDToString(const GUID& guid);
