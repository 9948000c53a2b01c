#include "Runtime/Shaders/PrismelState.h"

#include <cmath>
#include <cstring>

#include <xxhash.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/PrismelProgram.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace Prismel
{
namespace
{
StateValue FromStored(const SerializedShaderFloatValue& stored)
{
    StateValue v;
    v.name = stored.name;
    v.value = stored.name == -1 ? stored.val : 0.0f;
    return v;
}

void FromStored(StencilGroup& group, const SerializedStencilOp& stored)
{
    group.comp = FromStored(stored.comp);
    group.pass = FromStored(stored.pass);
    group.fail = FromStored(stored.fail);
    group.zFail = FromStored(stored.zFail);
}

bool IsLiteral(const StateValue& v, float value)
{
    return v.name == -1 && v.value == value;
}

bool IsRegisteredName(int32_t name)
{
    return name >= 0 && name <= 0x3FFFFFFF;
}
} // namespace

int32_t SaturateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return int32_t(value);
}

int32_t ClampStateInt(float value, int32_t low, int32_t high)
{
    const int32_t v = SaturateToInt(value);
    return v < low ? low : v > high ? high : v;
}

bool StencilGroup::IsDefault() const
{
    return IsLiteral(comp, 8.0f) && IsLiteral(pass, 0.0f) && IsLiteral(fail, 0.0f) && IsLiteral(zFail, 0.0f);
}

void ShaderState::Build(const SerializedShaderState& stored, int32_t lightModeValue)
{
    separateBlend = stored.rtSeparateBlend;
    const int targets = separateBlend ? 8 : 1;
    for (int i = 0; i < targets; ++i)
    {
        const SerializedShaderRTBlendState& from = stored.rtBlend[i];
        BlendTarget& to = blend[i];
        to.srcBlend = FromStored(from.srcBlend);
        to.destBlend = FromStored(from.destBlend);
        to.srcBlendAlpha = FromStored(from.srcBlendAlpha);
        to.destBlendAlpha = FromStored(from.destBlendAlpha);
        to.blendOp = FromStored(from.blendOp);
        to.blendOpAlpha = FromStored(from.blendOpAlpha);
        to.colMask = FromStored(from.colMask);
    }
    zClip = FromStored(stored.zClip);
    zTest = FromStored(stored.zTest);
    zWrite = FromStored(stored.zWrite);
    culling = FromStored(stored.culling);
    offsetFactor = FromStored(stored.offsetFactor);
    offsetUnits = FromStored(stored.offsetUnits);
    alphaToMask = FromStored(stored.alphaToMask);
    stencilReadMask = FromStored(stored.stencilReadMask);
    stencilWriteMask = FromStored(stored.stencilWriteMask);
    stencilRef = FromStored(stored.stencilRef);
    FromStored(stencilOp, stored.stencilOp);
    FromStored(stencilOpFront, stored.stencilOpFront);
    FromStored(stencilOpBack, stored.stencilOpBack);
    programID = stored.gpuProgramID;
    if (IsLiteral(offsetFactor, 1.0f) && IsLiteral(offsetUnits, 1.0f) &&
        lightModeValue == ShaderTags::GetPassTypeValue(ShaderTags::kPassShadowCaster))
    {
        offsetFactor.value = 0.0f;
        offsetUnits.value = 0.0f;
    }
}

float ShaderState::Read(const StateValue& v, const ShaderPropertySheet* first, const ShaderPropertySheet* second) const
{
    if (v.name == -1)
        return v.value;
    const ShaderPropertyValue found = PropertySheetPair::FindFloat(first, second, v.name, nullptr);
    float value = 0.0f;
    if (found.data != nullptr)
        std::memcpy(&value, found.data, sizeof(value));
    return value;
}

void ShaderState::Evaluate(const ShaderPropertySheet* first, const ShaderPropertySheet* second, BlendDescription& out,
                           GfxDepthState& depth, GfxRasterState& raster, GfxStencilState& stencil) const
{
    auto read = [&](const StateValue& v) { return Read(v, first, second); };
    out = BlendDescription();
    const int targets = separateBlend ? 8 : 1;
    for (int i = 0; i < targets; ++i)
    {
        const BlendTarget& from = blend[i];
        GfxBlendState& to = out.targets[i];
        to.renderTargetWriteMask = uint8_t(ClampStateInt(read(from.colMask), 0, 15));
        to.srcBlend = uint8_t(ClampStateInt(read(from.srcBlend), 0, 10));
        to.dstBlend = uint8_t(ClampStateInt(read(from.destBlend), 0, 10));
        to.srcBlendAlpha = uint8_t(ClampStateInt(read(from.srcBlendAlpha), 0, 10));
        to.dstBlendAlpha = uint8_t(ClampStateInt(read(from.destBlendAlpha), 0, 10));
        to.blendOp = uint8_t(ClampStateInt(read(from.blendOp), 0, 35));
        to.blendOpAlpha = uint8_t(ClampStateInt(read(from.blendOpAlpha), 0, 35));
    }
    out.separate = separateBlend;
    out.alphaToMask = read(alphaToMask) != 0.0f;
    out.targets[0].alphaToMask = out.alphaToMask;

    depth.depthWrite = read(zWrite) != 0.0f;
    depth.depthFunc = uint8_t(ClampStateInt(read(zTest), 0, 8));

    raster.cullMode = ClampStateInt(read(culling), 0, 2);
    raster.depthBias = float(SaturateToInt(read(offsetUnits)));
    raster.slopeScaledDepthBias = read(offsetFactor);
    raster.depthClip = ClampStateInt(read(zClip), 0, 1) != 0;

    stencil = GfxStencilState();
    // The masks keep the low byte of the saturated value: 256.0 gives 0.
    stencil.readMask = uint8_t(uint32_t(SaturateToInt(read(stencilReadMask))) & 0xFF);
    stencil.writeMask = uint8_t(uint32_t(SaturateToInt(read(stencilWriteMask))) & 0xFF);
    const StencilGroup* front = &stencilOpFront;
    const StencilGroup* back = &stencilOpBack;
    if (!stencilOp.IsDefault())
    {
        front = raster.cullMode == 1 ? &stencilOpFront : &stencilOp;
        back = raster.cullMode == 2 ? &stencilOpBack : &stencilOp;
    }
    if (!front->IsDefault())
    {
        stencil.stencilFuncFront = uint8_t(ClampStateInt(read(front->comp), 0, 8));
        stencil.stencilPassOpFront = uint8_t(ClampStateInt(read(front->pass), 0, 7));
        stencil.stencilFailOpFront = uint8_t(ClampStateInt(read(front->fail), 0, 7));
        stencil.stencilZFailOpFront = uint8_t(ClampStateInt(read(front->zFail), 0, 7));
        stencil.stencilEnable = true;
    }
    if (!back->IsDefault())
    {
        stencil.stencilFuncBack = uint8_t(ClampStateInt(read(back->comp), 0, 8));
        stencil.stencilPassOpBack = uint8_t(ClampStateInt(read(back->pass), 0, 7));
        stencil.stencilFailOpBack = uint8_t(ClampStateInt(read(back->fail), 0, 7));
        stencil.stencilZFailOpBack = uint8_t(ClampStateInt(read(back->zFail), 0, 7));
        stencil.stencilEnable = true;
    }
}

bool ShaderState::IsBlendSupported(const GraphicsCaps& caps, const BlendDescription& description) const
{
    if (invalid)
        return false;
    if (description.separate && !caps.hasBlendPerRenderTarget)
        return false;
    const int targets = description.separate ? 8 : 1;
    for (int i = 0; i < targets; ++i)
    {
        const int colour = description.targets[i].blendOp;
        const int alpha = description.targets[i].blendOpAlpha;
        if ((colour == 3 || colour == 4 || alpha == 3 || alpha == 4) && !caps.hasBlendMinMax)
            return false;
        if (colour >= 5 && colour <= 20 && !caps.hasBlendLogicOps)
            return false;
        if (colour >= 21 && (alpha != colour || !caps.hasBlendAdvanced))
            return false;
        if (alpha >= 21 && alpha != colour)
            return false;
    }
    return true;
}

void ShaderState::CollectStateProperties(const ShaderPropertySheet* defaults, dynamic_array<int32_t>& names,
                                         bool& dynamic) const
{
    names.clear();
    dynamic = false;
    auto visit = [&](const StateValue& v) {
        if (!IsRegisteredName(v.name))
            return;
        for (int32_t name : names)
            if (name == v.name)
                return;
        names.push_back(v.name);
        if (defaults == nullptr || defaults->FindProperty(v.name, kShaderPropFloat) < 0)
            dynamic = true;
    };
    const int targets = separateBlend ? 8 : 1;
    for (int i = 0; i < targets; ++i)
    {
        const BlendTarget& t = blend[i];
        for (const StateValue* v : {&t.srcBlend, &t.destBlend, &t.srcBlendAlpha, &t.destBlendAlpha, &t.colMask,
                                    &t.blendOp, &t.blendOpAlpha})
            visit(*v);
    }
    for (const StateValue* v : {&alphaToMask, &zWrite, &zTest, &culling, &offsetUnits, &offsetFactor, &zClip,
                                &stencilReadMask, &stencilWriteMask})
        visit(*v);
    for (const StencilGroup* g : {&stencilOp, &stencilOpFront, &stencilOpBack})
        for (const StateValue* v : {&g->comp, &g->pass, &g->fail, &g->zFail})
            visit(*v);
}
void ShaderState::CreateDeviceStates(GfxDevice* device, const ShaderPropertySheet* first,
                                     const ShaderPropertySheet* second, StateCacheEntry& out) const
{
    BlendDescription blendState;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
    Evaluate(first, second, blendState, depth, raster, stencil);
    if (device == nullptr)
        return;
    out.blend = device->CreateBlendState(blendState.targets[0]);
    out.depth = device->CreateDepthState(depth);
    out.raster = device->CreateRasterState(raster);
    out.stencil = device->CreateStencilState(stencil);
}

bool ShaderState::AddStateCacheEntry(GfxDevice* device, int32_t key, const ShaderPropertySheet* first,
                                     const ShaderPropertySheet* second)
{
    if (FindStateCacheEntry(key) != nullptr)
        return false;
    StateCacheEntry entry;
    entry.key = key;
    CreateDeviceStates(device, first, second, entry);
    if (stateCache.capacity() == stateCache.size())
        stateCache.reserve(stateCache.empty() ? 1 : stateCache.size() * 2);
    stateCache.push_back(entry);
    return true;
}

const StateCacheEntry* ShaderState::FindStateCacheEntry(int32_t key) const
{
    for (const StateCacheEntry& entry : stateCache)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

int32_t ComputeRenderStateKey(const dynamic_array<int32_t>& properties, const ShaderPropertySheet* material,
                              const ShaderPropertySheet* global)
{
    if (properties.empty())
        return 0;
    constexpr size_t kOnStack = 499;
    float stackValues[kOnStack];
    dynamic_array<float> heapValues(kMemTempAlloc);
    float* values = stackValues;
    if (properties.size() > kOnStack)
    {
        heapValues.resize_uninitialized(properties.size());
        values = heapValues.data();
    }
    for (size_t i = 0; i < properties.size(); ++i)
    {
        const ShaderPropertyValue found = PropertySheetPair::FindFloat(material, global, properties[i], nullptr);
        values[i] = 0.0f;
        if (found.data != nullptr)
            std::memcpy(&values[i], found.data, sizeof(float));
    }
    return int32_t(XXH32(values, properties.size() * sizeof(float), 0x8F37154Bu));
}
void ShaderState::CollectFailedKeywords(const Program& program)
{
    ReadWriteSpinLock::AutoWriteLock lock(failedLock);
    program.GetFailedKeywords(failedKeywords);
}

bool ShaderState::HasFailedVariants(Program* const programs[6]) const
{
    ReadWriteSpinLock::AutoReadLock lock(failedLock);
    if (failedKeywords.empty())
        return false;
    for (int stage = 0; stage < 6; ++stage)
        if (programs[stage] != nullptr && programs[stage]->HasVariantIn(failedKeywords))
            return true;
    return false;
}

void ShaderState::StripFailedVariants(Program* const programs[6])
{
    if (!HasFailedVariants(programs))
        return;
    dynamic_array<ShaderKeywordSet> failed(kMemTempAlloc);
    {
        ReadWriteSpinLock::AutoReadLock lock(failedLock);
        failed = failedKeywords;
    }
    for (int stage = 0; stage < 6; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        programs[stage]->RemoveVariants(failed);
        if (!programs[stage]->HasSubPrograms())
            invalid = true;
    }
}
} // namespace Prismel
