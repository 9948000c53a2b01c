#include "Runtime/Utilities/CRC32.h"

#include <zlib.h>

uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t count)
{
    // zlib works on the finished value: it inverts on the way in and out.
    return ~uint32_t(crc32_z(~crc, static_cast<const Bytef*>(bytes), count));
}

uint32_t ComputeCRC32(const void* bytes, size_t count)
{
    return CRC32End(CRC32Update(CRC32Begin(), bytes, count));
}

bool IsAsciiUTF16(const char16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (units[i] >= 128)
            return false;
    return true;
}
