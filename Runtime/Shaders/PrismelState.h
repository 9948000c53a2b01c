#pragma once
// The render state of a normal pass: blending per render target, depth,
// raster and stencil values, each a literal or the name of a float
// property, evaluated into the device's state descriptions.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

class GfxDevice;
class ShaderPropertySheet;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;
struct GraphicsCaps;
struct SerializedShaderState;

namespace Prismel
{
class Program;

// A literal (name -1) or the float property of that name.
struct StateValue
{
    float value = 0.0f;
    int32_t name = -1;
};

// Truncation toward zero that saturates at the int range; NaN gives 0. A
// float outside the range would make the plain conversion undefined.
int32_t SaturateToInt(float value);
// The saturated value clamped to [low, high].
int32_t ClampStateInt(float value, int32_t low, int32_t high);

struct StencilGroup
{
    StateValue comp{8.0f}, pass, fail, zFail;
    // Comparison literal 8 and every operation literal 0.
    bool IsDefault() const;
};

struct BlendTarget
{
    StateValue srcBlend{1.0f}, destBlend{0.0f}, srcBlendAlpha{1.0f}, destBlendAlpha{0.0f};
    StateValue blendOp, blendOpAlpha, colMask{15.0f};
};

// The evaluated blend state: every render target, then the two flags.
struct BlendDescription
{
    GfxBlendState targets[8];
    bool separate = false;
    bool alphaToMask = false;
};

// The device states of one render-state key.
struct StateCacheEntry
{
    int32_t key = 0;
    DeviceBlendState* blend = nullptr;
    DeviceDepthState* depth = nullptr;
    DeviceRasterState* raster = nullptr;
    DeviceStencilState* stencil = nullptr;
};

// XXH32 (seed 0x8F37154B) of the listed properties' float bits, read from the
// material sheet, then the global sheet, else 0; 0 for an empty list.
int32_t ComputeRenderStateKey(const dynamic_array<int32_t>& properties, const ShaderPropertySheet* material,
                              const ShaderPropertySheet* global);

class ShaderState
{
public:
    // From a stored state: a value naming a property keeps no literal; only
    // target 0 unless the targets blend separately; a shadow caster's
    // literal depth bias of 1 and 1 becomes 0 and 0.
    void Build(const SerializedShaderState& stored, int32_t lightModeValue);

    // Values read from the first sheet, then the second, else 0.
    float Read(const StateValue& v, const ShaderPropertySheet* first, const ShaderPropertySheet* second) const;
    void Evaluate(const ShaderPropertySheet* first, const ShaderPropertySheet* second, BlendDescription& blend,
                  GfxDepthState& depth, GfxRasterState& raster, GfxStencilState& stencil) const;
    bool IsBlendSupported(const GraphicsCaps& caps, const BlendDescription& blend) const;
    // Registered property names the values use (each once); `dynamic` is set
    // when one of them is not a float of `defaults`.
    void CollectStateProperties(const ShaderPropertySheet* defaults, dynamic_array<int32_t>& names, bool& dynamic) const;

    // Evaluates every value and makes the four device states (none without a device).
    void CreateDeviceStates(GfxDevice* device, const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                            StateCacheEntry& out) const;
    // False, making nothing, when the key has an entry already.
    bool AddStateCacheEntry(GfxDevice* device, int32_t key, const ShaderPropertySheet* first,
                            const ShaderPropertySheet* second);
    const StateCacheEntry* FindStateCacheEntry(int32_t key) const;

    // Keyword sets whose stage variants failed, shared by the threads that
    // apply the pass (collected under the write side of the lock, read under
    // the read side).
    void CollectFailedKeywords(const Program& program);
    bool HasFailedVariants(Program* const programs[6]) const;
    // Removes those variants from every stage; a stage left without variants
    // makes the state invalid.
    void StripFailedVariants(Program* const programs[6]);

    dynamic_array<StateCacheEntry> stateCache;
    // Registered property names the values read, and whether one of them is
    // no float the shader declares (the states are then made per application).
    dynamic_array<int32_t> stateProperties;
    bool dynamic = false;

    BlendTarget blend[8];
    StateValue alphaToMask;
    bool separateBlend = false;
    StateValue zWrite, zTest, culling, offsetUnits, offsetFactor, zClip{1.0f};
    StateValue stencilReadMask{255.0f}, stencilWriteMask{255.0f}, stencilRef;
    StencilGroup stencilOp, stencilOpFront, stencilOpBack;
    int32_t programID = -1;
    bool invalid = false;
    dynamic_array<ShaderKeywordSet> failedKeywords;
    mutable ReadWriteSpinLock failedLock;
};
} // namespace Prismel
