#include "Runtime/Utilities/GUID.h"

#include <cstdio>
#include <cstring>
#include <sys/random.h>

#include "Runtime/Containers/basic_string.h"

GUID CreateGUID()
{
    uint8_t bytes[16];
    size_t filled = 0;
    while (filled < sizeof(bytes))
    {
        const ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got > 0)
            filled += size_t(got);
    }
    // Version and variant bits, as a UUID generator sets them.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    GUID guid;
    memcpy(guid.data, bytes, sizeof(bytes));
    return guid;
}

core::string GUIDToString(const GUID& guid)
{
    char text[33];
    snprintf(text, sizeof(text), "%08x%08x%08x%08x", guid.data[0], guid.data[1], guid.data[2], guid.data[3]);
    return core::string(text, 32);
}
