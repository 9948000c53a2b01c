#include "Runtime/Utilities/Hash128.h"

#include <cstring>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Utilities/StringUtility.h"

core::string Hash128ToString(const Hash128& hash)
{
    char text[32];
    BytesToHex(hash.u32, sizeof(hash.u32), text);
    return core::string(text, sizeof(text));
}

Hash128 StringToHash128(const char* text)
{
    Hash128 hash;
    const size_t length = strlen(text);
    if (length < 2)
        return hash;
    size_t bytes = length / 2;
    if (bytes > sizeof(hash.u32))
        bytes = sizeof(hash.u32);
    HexToBytes(text, bytes, hash.u32);
    return hash;
}

uint32_t Hash128Fold(const Hash128& hash)
{
    return hash.u32[0] ^ hash.u32[1] ^ hash.u32[2] ^ hash.u32[3];
}
