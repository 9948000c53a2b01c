#pragma once
// One entry of a shader's per-platform program data: a variant's compiled
// code and parameter layout, versioned by a date-like number. The decoder
// turns an entry into a stored sub-program that shader creation uses like
// one read from the stored description.
#include <cstdint>

struct SerializedSubProgram;

namespace Prismel
{
enum : uint32_t
{
    kProgramDataFirstVersion = 201609011,
    kProgramDataStructsVersion = 201703280,   // constant buffers list their structs
    kProgramDataMultisampleVersion = 201708220, // texture bindings carry a fourth value
    kProgramDataSamplerVersion = 201802150,   // ... holding dimension and multisampling
};

// A new sub-program (tier any, no requirements, no blob index), or null when
// the entry is older than the first version or any read passes `end`. The
// keyword names are registered. The caller deletes it with kMemShader.
SerializedSubProgram* ParseSubProgramData(const uint8_t* data, const uint8_t* end);
// The entry's program type; 0 when it is shorter than 8 bytes or too old.
int32_t GetSubProgramDataType(const uint8_t* data, const uint8_t* end);
} // namespace Prismel
