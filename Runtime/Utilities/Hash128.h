#pragma once

#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"

// A 128-bit hash: four 32-bit words.
struct Hash128
{
    uint32_t u32[4] = {0, 0, 0, 0};

    void Clear() { u32[0] = u32[1] = u32[2] = u32[3] = 0; }
    bool operator==(const Hash128& other) const
    {
        return u32[0] == other.u32[0] && u32[1] == other.u32[1] && u32[2] == other.u32[2] && u32[3] == other.u32[3];
    }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
};

// 32 lower-case hex characters, byte by byte in memory order.
core::string Hash128ToString(const Hash128& hash);
// Pairs of hex digits fill the bytes in order (at most 16); texts shorter
// than two characters give zero.
Hash128 StringToHash128(const char* text);
// XOR of the four words.
uint32_t Hash128Fold(const Hash128& hash);
