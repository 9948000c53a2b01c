#pragma once
// Finding a shader value by property name: the local sheet, then the global
// sheet, then the device's builtin values, else a fixed default. Also the
// checked texture binding and the builtin time values.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderPropertySheet;
struct ShaderTextureValue;

namespace Prismel
{
enum LookupSource : int32_t
{
    kSourceLocal = 0,
    kSourceGlobal = 1,
    kSourceBuiltin = 2,
    kSourceNoName = 3,
    kSourceNotFound = 4,
};

struct ShaderPropertyValueRef
{
    const void* value = nullptr;
    int32_t location = -1; // byte offset in its sheet, or the builtin index
    int32_t count = 1;
    int32_t source = kSourceNotFound;
};

ShaderPropertyValueRef LookupFloat(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name);
ShaderPropertyValueRef LookupVector(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name);
ShaderPropertyValueRef LookupMatrix(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name);
// A handle of 0 does not count: the search goes on.
ShaderPropertyValueRef LookupBuffer(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name);
// Dimension 1 accepts any; nothing usable gives the default texture record of
// the dimension (the common record when commonDefault is set).
ShaderPropertyValueRef LookupTexture(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name,
                                     int dimension, bool commonDefault);
// The usable texture of that property in one sheet (or its builtin default), or null.
const void* FindTextureInSheet(const ShaderPropertySheet* sheet, int32_t name, int dimension);
// The device's builtin texture slot when it holds a texture of that dimension, else null.
const BuiltinTextureEntry* GetBuiltinTexture(int32_t builtinName, int dimension);

struct CheckedTextureBinding
{
    int32_t bindingValue = 0;
    int32_t samplerIndex = 0;
    int32_t multisampled = 0;
    TextureID texture;
};
// A texture whose multisampling does not match the sampler's is logged and
// replaced by the default texture of its dimension.
void BindTextureChecked(const ShaderTextureValue& record, int bindingValue, int samplerIndex, bool samplerMultisampled,
                        CheckedTextureBinding& out);

// _Time, _LastTime, _SinTime, _CosTime, _PiTime and brume_DeltaTime; a
// negative time means the time manager's current time.
void SetBuiltinTimeValues(float time);
} // namespace Prismel
