#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// The CRC-32 of IEEE 802.3 (reflected polynomial 0x04C11DB7), computed by
// zlib. Begin, Update over any number of pieces, then End.
inline uint32_t CRC32Begin()
{
    return 0xFFFFFFFFu;
}
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t count);
inline uint32_t CRC32End(uint32_t crc)
{
    return ~crc;
}
// Begin, Update and End over one buffer.
uint32_t ComputeCRC32(const void* bytes, size_t count);

// Every UTF-16 unit is below 128.
bool IsAsciiUTF16(const char16_t* units, size_t count);

// 0 for null; the CRC-32 of the string's UTF-8 form (for pure ASCII taken
// directly from the units' low bytes).
uint32_t ScriptingStringCRC32(ScriptingStringPtr string);
