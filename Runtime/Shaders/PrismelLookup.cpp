#include "Runtime/Shaders/PrismelLookup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DefaultTextureRecords.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace Prismel
{
namespace
{
const float kZero[4] = {};
const Matrix4x4f& IdentityMatrix()
{
    static const Matrix4x4f identity = [] {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }();
    return identity;
}
const uint32_t kNoBuffer = 0;

BuiltinShaderValueBlock* Builtins()
{
    GfxDevice* device = GetGfxDevicePointer();
    return device != nullptr ? &device->GetBuiltinParamValues() : nullptr;
}

bool IsRegistered(int32_t name)
{
    return name >= 0 && name <= 0x3FFFFFFF;
}

// A builtin name answers from the device whatever the requested type.
bool LookupBuiltin(int32_t name, ShaderPropertyValueRef& out)
{
    BuiltinShaderValueBlock* block = Builtins();
    if (block == nullptr)
        return false;
    const uint32_t tag = uint32_t(name) & kBuiltinTagMask;
    const int index = int(uint32_t(name) & ~kBuiltinTagMask);
    if (tag == kBuiltinVectorTag && index < kBuiltinVectorCount)
    {
        out.value = &block->vectors[index];
        out.count = std::max<int>(1, GetBuiltinVectorCount(index));
    }
    else if (tag == kBuiltinMatrixTag && index < kBuiltinMatrixCount)
    {
        out.value = &block->matrices[index];
        out.count = std::max<int>(1, GetBuiltinMatrixCount(index));
    }
    else if (tag == kBuiltinTextureTag && index < kBuiltinTextureCount)
    {
        out.value = &block->textures[index];
        out.count = 1;
    }
    else
        return false;
    out.location = index;
    out.source = kSourceBuiltin;
    return true;
}

ShaderPropertyValueRef LookupValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name,
                                   int type, const void* fallback)
{
    ShaderPropertyValueRef out;
    out.value = fallback;
    if (name == -1)
    {
        out.source = kSourceNoName;
        return out;
    }
    if (!IsRegistered(name))
    {
        LookupBuiltin(name, out);
        return out;
    }
    const ShaderPropertySheet* sheets[2] = {local, global};
    for (int k = 0; k < 2; ++k)
    {
        const ShaderPropertySheet* sheet = sheets[k];
        if (sheet == nullptr || sheet->GetPropertyCount() == 0)
            continue;
        const int index = sheet->FindProperty(name, type);
        if (index < 0)
            continue;
        if (type == kShaderPropBuffer && *reinterpret_cast<const uint32_t*>(sheet->GetValuePointer(index)) == 0)
            continue;
        out.value = sheet->GetValuePointer(index);
        out.location = int32_t(sheet->GetValueOffset(index));
        out.count = sheet->GetElementCount(index);
        out.source = k == 0 ? kSourceLocal : kSourceGlobal;
        return out;
    }
    return out;
}

bool DimensionMatches(int actual, int wanted)
{
    return wanted == 1 || actual == wanted;
}

// Step 3 of the texture lookup on one sheet; source says where the answer came from.
const void* FindTexture(const ShaderPropertySheet* sheet, int32_t name, int dimension, int32_t& location,
                        int32_t& source, int32_t sheetSource)
{
    if (sheet == nullptr || sheet->GetPropertyCount() == 0)
        return nullptr;
    const int index = sheet->FindProperty(name, kShaderPropTexture);
    if (index < 0)
        return nullptr;
    const ShaderTextureValue* record = sheet->GetTextureValue(index);
    if (record->textureID != 0 && DimensionMatches(record->dimension, dimension))
    {
        location = int32_t(sheet->GetValueOffset(index));
        source = sheetSource;
        return record;
    }
    if (ShaderPropertyName::IsBuiltin(record->defaultName))
        if (const BuiltinTextureEntry* slot = GetBuiltinTexture(record->defaultName, dimension))
        {
            location = int32_t(uint32_t(record->defaultName) & ~kBuiltinTagMask);
            source = kSourceBuiltin;
            return slot;
        }
    return nullptr;
}
} // namespace

ShaderPropertyValueRef LookupFloat(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name)
{
    return LookupValue(local, global, name, kShaderPropFloat, kZero);
}

ShaderPropertyValueRef LookupVector(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name)
{
    return LookupValue(local, global, name, kShaderPropVector, kZero);
}

ShaderPropertyValueRef LookupMatrix(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name)
{
    return LookupValue(local, global, name, kShaderPropMatrix, &IdentityMatrix());
}

ShaderPropertyValueRef LookupBuffer(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name)
{
    return LookupValue(local, global, name, kShaderPropBuffer, &kNoBuffer);
}

const BuiltinTextureEntry* GetBuiltinTexture(int32_t builtinName, int dimension)
{
    if ((uint32_t(builtinName) & kBuiltinTagMask) != kBuiltinTextureTag)
        return nullptr;
    const int index = int(uint32_t(builtinName) & ~kBuiltinTagMask);
    BuiltinShaderValueBlock* block = Builtins();
    if (block == nullptr || index >= kBuiltinTextureCount)
        return nullptr;
    const BuiltinTextureEntry& slot = block->textures[index];
    return slot.words[0] != 0 && DimensionMatches(slot.words[1], dimension) ? &slot : nullptr;
}

const void* FindTextureInSheet(const ShaderPropertySheet* sheet, int32_t name, int dimension)
{
    int32_t location = -1, source = kSourceNotFound;
    return FindTexture(sheet, name, dimension, location, source, kSourceLocal);
}

ShaderPropertyValueRef LookupTexture(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name,
                                     int dimension, bool commonDefault)
{
    ShaderPropertyValueRef out;
    if (name != -1 && ShaderPropertyName::IsBuiltin(name))
    {
        if (const BuiltinTextureEntry* slot = GetBuiltinTexture(name, dimension))
        {
            out.value = slot;
            out.location = int32_t(uint32_t(name) & ~kBuiltinTagMask);
            out.source = kSourceBuiltin;
            return out;
        }
    }
    else if (name != -1)
    {
        if ((out.value = FindTexture(local, name, dimension, out.location, out.source, kSourceLocal)) != nullptr)
            return out;
        if ((out.value = FindTexture(global, name, dimension, out.location, out.source, kSourceGlobal)) != nullptr)
            return out;
    }
    out.value = &GetDefaultTextureRecord(dimension, commonDefault);
    out.location = -1;
    out.source = kSourceNotFound;
    return out;
}

void BindTextureChecked(const ShaderTextureValue& record, int bindingValue, int samplerIndex, bool samplerMultisampled,
                        CheckedTextureBinding& out)
{
    out = CheckedTextureBinding();
    out.bindingValue = bindingValue;
    out.samplerIndex = samplerIndex;
    if (record.multisampled != (samplerMultisampled ? 1 : 0))
    {
        if (samplerMultisampled)
            LOG_ERROR("A non-multisampled texture being bound to a multisampled sampler. Disabling in order to avoid "
                      "undefined behavior. Please enable the bindMS flag on the texture.");
        else
            LOG_ERROR("A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid "
                      "undefined behavior. Please use Texture2DMS in the shader.");
        out.multisampled = record.multisampled;
        out.texture = GetDefaultTextureID(record.dimension);
        return;
    }
    out.multisampled = samplerMultisampled ? 1 : 0;
    out.texture = record.textureID != 0 ? TextureID(uint32_t(record.textureID)) : GetDefaultTextureID(record.dimension);
}

void SetBuiltinTimeValues(float t)
{
    BuiltinShaderValueBlock* block = Builtins();
    if (block == nullptr)
        return;
    TimeManager* time = GetTimeManagerPtr();
    if (t < 0.0f)
        t = time != nullptr ? float(time->GetCurTime()) : 0.0f;
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float dt = std::clamp(delta, 0.005f, 0.2f);
    const float sdt = std::clamp(time != nullptr ? time->GetSmoothDeltaTime() : 0.0f, 0.005f, 0.2f);
    const float last = t - delta;
    const float pi = 3.1415927f;
    struct Value
    {
        const char* name;
        Vector4f value;
    };
    const Value values[] = {
        {"_Time", Vector4f(t / 20.0f, t, 2.0f * t, 3.0f * t)},
        {"_LastTime", Vector4f(last / 20.0f, last, 2.0f * last, 3.0f * last)},
        {"_SinTime", Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t))},
        {"_CosTime", Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t))},
        {"_PiTime", Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi),
                             std::fmod(4.0f * t, pi))},
        {"brume_DeltaTime", Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt)},
    };
    for (const Value& v : values)
    {
        int index = -1;
        if (FindBuiltinVector(v.name, index))
            block->vectors[index] = v.value;
    }
    block->dirty = 1;
}
} // namespace Prismel
