#pragma once
// The flat byte stream of a GPU program's values that backends read to fill
// constant buffers, bind textures and random-write targets: per value list
// (global, then each constant buffer) headers of count << 16 | position with
// the values, 0xFFFF at the end; then the textures, the random-write pairs up
// to 0xFFFFFFFF, and the samplers.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

class ProgramParameterSet;
class ShaderPropertySheet;
struct BuiltinShaderValueBlock;

// Values resolved later: where they were written in the stream and where
// they came from.
struct ValuePatch
{
    uint64_t streamOffset;
    int32_t name;
    int32_t sourceIndex;
    int32_t word0;
    int32_t word1;
    uint16_t available;
    uint16_t elementCount;
};

struct ValuePatchLists
{
    enum Kind
    {
        kScalars,
        kVectors,
        kMatrices,
        kTextures,
        kBuffers,
        kKindCount
    };
    dynamic_array<ValuePatch> lists[kKindCount];
    uint32_t totals[kKindCount] = {};
};

// Appends the stream; values are looked up in the first sheet, then the
// second (built-ins in the device's values). patches may be null; usesDeferred
// is set when a texture comes from the deferred source.
void WriteParameterValuesTwoSheets(const ProgramParameterSet& params, const ShaderPropertySheet* first,
                                   const ShaderPropertySheet* second, const BuiltinShaderValueBlock* builtins,
                                   dynamic_array<uint8_t>& stream, uint64_t patchBase, ValuePatchLists* patches,
                                   bool& usesDeferred);
// Appends the stream from one sheet: entries the sheet lacks are left out.
void WriteParameterValuesOneSheet(const ProgramParameterSet& params, const ShaderPropertySheet& sheet,
                                  dynamic_array<uint8_t>& stream);
