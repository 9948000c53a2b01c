#pragma once
// The runtime form of a shader, built from its stored description: subshaders
// (best first), passes shared by reference between subshaders, each normal
// pass with its render state and stage programs. Unsupported passes and
// subshaders are removed, the fallback shader's subshaders are appended, and
// the active subshader and the subshader of each render path are chosen by
// level of detail.
#include <cstdint>
#include <utility>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Shaders/PrismelState.h"
#include "Runtime/Shaders/ShaderTags.h"

class Shader;
class ShaderPropertySheet;
class GfxDevice;
struct GraphicsCaps;
struct SerializedShader;
struct SerializedSubProgram;

namespace Prismel
{
class Program;
class SubProgram;

class Pass
{
public:
    enum Kind : int32_t
    {
        kNormal = 0,
        kUsePass = 1,
        kGrab = 2,
    };
    explicit Pass(Kind kind);
    void Retain() { ++m_RefCount; }
    // Deletes the pass with its last reference.
    void Release();
    // Light-mode type from the tags, and the requirement bits.
    void ComputeTypeAndFlags();
    bool IsSupported(const char* shaderName, const GraphicsCaps& caps) const;
    void AttachProgram(int stage, Program* program);

    ShaderState state;
    Program* programs[6] = {};
    core::string name;
    Kind kind;
    ShaderTags::PassType type = ShaderTags::kPassAlways;
    uint8_t requirements = 0; // bit 0 SOFTVEGETATION, bit 1 ONLYDIRECTIONAL
    ShaderTagMap tags;
    int32_t grabTextureName = -1;
    dynamic_array<int32_t> propertyIds; // sorted, each once
    bool hasInstancingVariant = false;
    bool hasProceduralInstancingVariant = false;

    // Through Release only.
    ~Pass();

private:
    int32_t m_RefCount = 1;
};

// Render-path group of a pass type: 0-5, or 6 for none.
int RenderPathGroup(ShaderTags::PassType type);

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // A copy listing the same passes (one more reference each).
    static SubShader* CopyFromFallback(const SubShader& source);
    // Appends every pass of that name (any letter case), each referenced once more.
    void FindPassesByName(const char* passName, dynamic_array<Pass*>& out) const;
    // False when the subshader cannot be used at all.
    bool RemoveUnsupportedPasses(const char* shaderName, const GraphicsCaps& caps);
    void ComputeTagFlags(const Shader* shader);
    int FindShadowCasterPass() const;
    void RemovePass(size_t index);

    dynamic_array<Pass*> passes;
    dynamic_array<int16_t> lightModeIndex;
    ShaderTagMap tags;
    int32_t lod = 0;
    int32_t renderPathMask = 0;
    bool fromFallback = false;
    bool hasForwardAdd = false;
    bool forwardBaseOnlyDirectional = false;
    bool forwardAddShadows = false;
    bool litPath = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t queue = -1;
};

class ParsedShader
{
public:
    ParsedShader();
    ~ParsedShader();
    ParsedShader(const ParsedShader&) = delete;
    ParsedShader& operator=(const ParsedShader&) = delete;

    void AttachFallback(dynamic_array<int32_t>& referenced, bool onlyListed);
    void FinishPreparation(dynamic_array<int32_t>& referenced, bool onlyListed, const GraphicsCaps& caps);
    void RemoveUnsupportedSubShaders(const GraphicsCaps& caps);
    // Every pass gets the device states of the render-state key (kept once made).
    void PrepareStateCaches(GfxDevice* device, int32_t key, const ShaderPropertySheet* material,
                            const ShaderPropertySheet* global);
    void ComputeActiveSubShader(const Shader* shader);
    void SetMaximumLOD(const Shader* shader, int32_t lod);
    // The value of the tag in the active subshader, or the first subshader holding it; 0 when absent.
    int32_t GetTag(int32_t tag, bool activeOnly) const;
    int32_t GetSubShaderQueue(int index) const;
    const char* FindDependency(const char* dependencyName) const;
    // A new sheet with the declared properties' default values.
    ShaderPropertySheet* CreatePropertySheet(MemLabelId label) const;

    // Declared properties with their defaults (flag byte 1); counted.
    ShaderPropertySheet* defaultProperties = nullptr;
    dynamic_array<SubShader*> subShaders;
    dynamic_array<SubShader*> removedSubShaders;
    int32_t renderPathSubShader[6];
    int32_t activeSubShader = 0;
    int32_t queue = 2000;
    int32_t maximumLOD = -1;
    bool ignoreProjector = false;
    int32_t batchingMode = 0;
    bool litPath = false;
    dynamic_array<int32_t> stateProperties;
    core::string name;
    core::string customEditorName;
    core::string fallbackName;
    dynamic_array<std::pair<core::string, core::string>> dependencies;
};

// The largest positive int until lowered.
int32_t GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int32_t lod);

enum CreateFlags : uint32_t
{
    // Look shaders up only among the referenced list (neither cleared nor extended).
    kCreateOnlyListed = 1,
};

// The runtime form of a description, or null (with the console line unless
// the description silences it) when no subshader suits the device.
ParsedShader* CreateParsedShader(const SerializedShader& form, dynamic_array<int32_t>& referenced, uint32_t flags,
                                 Shader* shader);
// Whether the device runs programs of that type (0 always; without a real device every type).
bool IsGpuProgramTypeSupported(int32_t type, GfxDevice* device, const GraphicsCaps& caps);
// The variant of a stored sub-program for this device, or null (tier,
// requirements, program type, texture and random-write limits).
SubProgram* CreateSubProgram(const SerializedSubProgram& stored, dynamic_array<int32_t>* passNames, Shader* shader,
                             GfxDevice* device, const GraphicsCaps& caps);
} // namespace Prismel
