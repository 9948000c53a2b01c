#pragma once
// The option bit and the field meta flags that only the JSON transfers give
// a meaning to. The transfer framework carries them without naming them.
#include <cstdint>

namespace JSONTransferFlags
{
enum : uint32_t
{
    // Transfer option: fields flagged OmittableField are neither read nor
    // written.
    OmitFlaggedFields = 0x2,

    // Field meta flags.
    // An unsigned byte that holds a boolean: written as false/true, and read
    // from true/false nodes and the texts "true"/"false".
    ByteIsBoolean = 0x100,
    OmittableField = 0x80000,
    // A 64-bit integer as 16 hexadecimal digits, bytes in memory order.
    Int64AsHexString = 0x1000000,
};
}
