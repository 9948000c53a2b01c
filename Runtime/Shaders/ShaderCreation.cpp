// Building a shader's runtime form from its stored description.
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/PrismelPassRules.h"
#include "Runtime/Shaders/PrismelProgram.h"
#include "Runtime/Shaders/PrismelProgramData.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/StereoConstantBuffers.h"

namespace Prismel
{
namespace
{
const char* MessageName(const Shader* shader)
{
    return shader != nullptr ? shader->GetName() : "<unknown shader>";
}

int32_t MessageID(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

// Constant-buffer sizes round up to 16 bytes; sizes come from shader data.
bool RoundConstantBufferSize(int32_t size, int32_t& rounded)
{
    if (size < 0)
        return false;
    const int64_t up = (int64_t(size) + 15) & ~int64_t(15);
    if (up > INT32_MAX)
        return false;
    rounded = int32_t(up);
    return true;
}

// 1: the per-instance block; 2: a stereo block of the expected size on Metal.
int ConstantBufferKind(const char* name, int32_t size, int32_t renderer, const Shader* shader)
{
    if (std::strncmp(name, "BrumeInstancing", 15) == 0)
        return 1;
    if (renderer != kGfxRendererMetal)
        return 0;
    const StereoConstantBufferNames& stereo = GetStereoConstantBufferNames();
    const struct
    {
        const char* name;
        const StereoConstantBufferInfo& info;
    } kChecked[] = {
        {"BrumeStereoGlobals", stereo.globals},
        {"BrumeStereoEyeIndex", stereo.eyeIndex},
        {"BrumeStereoEyeIndices", stereo.eyeBuffers[StereoConstantBufferNames::kEyeIndices]},
        {"BrumeDrawCallInfo", stereo.eyeBuffers[StereoConstantBufferNames::kDrawCallInfo]},
    };
    for (const auto& checked : kChecked)
    {
        if (std::strcmp(name, checked.name) != 0)
            continue;
        if (size == checked.info.size)
            return 2;
        LOG_WARNING_OBJ(MessageID(shader),
                        "Expected size of %s constant buffer is %i, but found %i in shader '%s'. Stereo rendering "
                        "may not work.",
                        checked.name, checked.info.size, size, MessageName(shader));
        return 0;
    }
    return 0;
}

void AddValueParameters(ProgramParameterSet& params, const dynamic_array<SerializedVectorParameter>& vectors,
                        const dynamic_array<SerializedMatrixParameter>& matrices, int constantBuffer,
                        int structNumber, dynamic_array<int32_t>* used)
{
    for (const SerializedVectorParameter& v : vectors)
        params.AddVectorParam(v.m_Name.c_str(), v.m_Index, v.m_ArraySize, v.m_Type, v.m_Dim, constantBuffer,
                              structNumber, used);
    for (const SerializedMatrixParameter& m : matrices)
        params.AddMatrixParam(m.m_Name.c_str(), m.m_Index, m.m_ArraySize, m.m_Type, m.m_RowCount, 4, constantBuffer,
                              structNumber, 0, used);
}

SubShader* BuildSubShader(const SerializedSubShader& stored, dynamic_array<int32_t>& referenced, uint32_t flags,
                          Shader* shader, GfxDevice* device, const GraphicsCaps& caps);

Pass* BuildPass(const SerializedPass& stored, Shader* shader, GfxDevice* device, const GraphicsCaps& caps)
{
    const int32_t lightMode = ShaderTags::FindTag(stored.m_State.m_Tags.tags, ShaderTags::kLightMode);
    if (!caps.supportsRenderPath3 && lightMode != 0 &&
        lightMode == ShaderTags::GetPassTypeValue(ShaderTags::kPassDeferred))
        return nullptr;
    Pass* pass = BRUME_NEW(Pass, kMemShader)(Pass::kNormal);
    pass->state.Build(stored.m_State, lightMode);
    const ShaderPropertySheet& global = GetGlobalShaderPassContext().properties;
    pass->state.AddStateCacheEntry(device, 0, &global, &global);
    const int32_t stencilRef = pass->state.stencilRef.name;
    if (stencilRef >= 0 && stencilRef <= 0x3FFFFFFF)
        pass->propertyIds.push_back(stencilRef);
    pass->tags = stored.m_State.m_Tags.tags;
    if (stored.m_State.lighting && pass->tags.count(ShaderTags::kLightMode) == 0)
        pass->tags[ShaderTags::kLightMode] = ShaderTags::kVertex;
    pass->hasInstancingVariant = stored.m_HasInstancingVariant;
    pass->hasProceduralInstancingVariant = stored.m_HasProceduralInstancingVariant;
    pass->name = stored.m_State.m_Name;
    for (int stage = 0; stage < 6; ++stage)
    {
        if ((stored.m_ProgramMask & (1u << stage)) == 0)
            continue;
        Program* program = BRUME_NEW(Program, kMemShader)(stage, stored.m_State.gpuProgramID);
        bool first = true;
        for (const SerializedSubProgram& sub : stored.m_Programs[stage].m_SubPrograms)
        {
            SubProgram* made = CreateSubProgram(sub, &pass->propertyIds, shader, device, caps);
            if (made == nullptr)
                continue;
            if (first)
                made->EnsureGpuProgram(device, &pass->propertyIds);
            first = false;
            program->AddSubProgram(made, device);
        }
        pass->AttachProgram(stage, program);
        program->Release();
    }
    pass->state.StripFailedVariants(pass->programs);
    return pass;
}

Pass* BuildGrabPass(const SerializedPass& stored)
{
    Pass* pass = BRUME_NEW(Pass, kMemShader)(Pass::kGrab);
    pass->name = stored.m_Name;
    pass->tags = stored.m_Tags.tags;
    if (!stored.m_TextureName.empty())
        pass->grabTextureName = ShaderPropertyName::IdFromString(stored.m_TextureName.c_str());
    return pass;
}

SubShader* BuildSubShader(const SerializedSubShader& stored, dynamic_array<int32_t>& referenced, uint32_t flags,
                          Shader* shader, GfxDevice* device, const GraphicsCaps& caps)
{
    SubShader* sub = BRUME_NEW(SubShader, kMemShader)();
    for (const SerializedPass& storedPass : stored.m_Passes)
    {
        if (storedPass.m_Type == SerializedPass::kTypeGrab)
            sub->passes.push_back(BuildGrabPass(storedPass));
        else if (storedPass.m_Type == SerializedPass::kTypeNormal)
        {
            if (Pass* pass = BuildPass(storedPass, shader, device, caps))
                sub->passes.push_back(pass);
        }
        else if (storedPass.m_Type == SerializedPass::kTypeUse)
        {
            const size_t before = sub->passes.size();
            const char* text = storedPass.m_UseName.c_str();
            const char* slash = std::strrchr(text, '/');
            if (slash != nullptr && slash != text)
            {
                const core::string shaderName(text, size_t(std::min<ptrdiff_t>(slash - text, 255)));
                Shader* used = FindShaderForShaderDependency(shaderName.c_str(), referenced,
                                                             (flags & kCreateOnlyListed) != 0);
                const ParsedShader* parsed = used != nullptr ? used->GetParsedShader() : nullptr;
                if (parsed != nullptr && !parsed->subShaders.empty())
                    parsed->subShaders[0]->FindPassesByName(slash + 1, sub->passes);
            }
            if (sub->passes.size() == before)
            {
                BRUME_DELETE(sub, kMemShader);
                return nullptr;
            }
        }
    }
    sub->tags = stored.m_Tags.tags;
    sub->lod = stored.m_LOD;
    dynamic_array<int32_t> values(kMemTempAlloc);
    const int32_t unlit = ShaderTags::GetPassTypeValue(ShaderTags::kPassSRPDefaultUnlit);
    for (const Pass* pass : sub->passes)
    {
        const ShaderTagMap::const_iterator it = pass->tags.find(ShaderTags::kLightMode);
        values.push_back(it != pass->tags.end() ? it->second : unlit);
    }
    BuildLightModeIndex(values, sub->lightModeIndex);
    return sub;
}
} // namespace

bool IsGpuProgramTypeSupported(int32_t type, GfxDevice* device, const GraphicsCaps& caps)
{
    if (type == 0)
        return true;
    const int32_t renderer = device != nullptr ? int32_t(device->GetRenderer()) : int32_t(kGfxRendererNull);
    if (renderer == kGfxRendererNull)
        return true;
    if (type >= 2 && type <= 8)
    {
        if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
            return false;
        for (int i = 0; i < caps.gles.supportedProgramTypeCount && i < 10; ++i)
            if (caps.gles.supportedProgramTypes[i] == type)
                return true;
        return false;
    }
    if (type == 23 || type == 24)
        return renderer == kGfxRendererMetal;
    return false;
}

SubProgram* CreateSubProgram(const SerializedSubProgram& stored, dynamic_array<int32_t>* passNames, Shader* shader,
                             GfxDevice* device, const GraphicsCaps& caps)
{
    if (stored.m_ShaderHardwareTier <= 2 && stored.m_ShaderHardwareTier != caps.activeTier)
        return nullptr;
    if ((uint32_t(stored.m_ShaderRequirements) & caps.shaderCaps) != uint32_t(stored.m_ShaderRequirements))
        return nullptr;
    const int32_t renderer = device != nullptr ? int32_t(device->GetRenderer()) : int32_t(kGfxRendererNull);
    if (stored.m_BlobIndex != SerializedSubProgram::kNoBlob)
    {
        if (stored.m_GpuProgramType != 0 && !IsGpuProgramTypeSupported(stored.m_GpuProgramType, device, caps))
            return nullptr;
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        if (shader != nullptr && shader->GetSubProgramData(stored.m_BlobIndex, data, size))
        {
            const int32_t type = GetSubProgramDataType(data, data + size);
            if (type != 0 && !IsGpuProgramTypeSupported(type, device, caps))
                return nullptr;
            if (SerializedSubProgram* decoded = ParseSubProgramData(data, data + size))
            {
                SubProgram* made = CreateSubProgram(*decoded, passNames, shader, device, caps);
                BRUME_DELETE(decoded, kMemShader);
                return made;
            }
            LOG_WARNING_OBJ(MessageID(shader), "Failed to load GpuProgram from binary shader data in '%s'.",
                            MessageName(shader));
        }
        else if (renderer != kGfxRendererNull)
            LOG_WARNING_OBJ(MessageID(shader), "Failed to find expected binary shader data in '%s'.",
                            MessageName(shader));
    }
    if (!IsGpuProgramTypeSupported(stored.m_GpuProgramType, device, caps))
        return nullptr;
    SubProgram* sub = BRUME_NEW(SubProgram, kMemShader)(MessageName(shader), stored.m_GpuProgramType,
                                                          stored.m_ProgramCode.data(), stored.m_ProgramCode.size(),
                                                          stored.m_KeywordSet);
    for (const ShaderBindChannel& channel : stored.m_Channels.m_Channels)
        if (channel.source >= 0 && channel.source < 14 && channel.target >= 13 && channel.target <= 28)
            sub->channelSlots[channel.source] = channel.target - 13;
    if (sub->vertexChannelMask == -1)
        sub->vertexChannelMask = stored.m_Channels.m_SourceMap;

    ProgramParameterSet& params = sub->GetHolder().m_Params;
    AddValueParameters(params, stored.m_VectorParams, stored.m_MatrixParams, -1, -1, passNames);
    int constantBufferIndex = 0;
    for (const SerializedConstantBuffer& cb : stored.m_ConstantBuffers)
    {
        int32_t size = 0;
        if (!RoundConstantBufferSize(cb.m_Size, size))
        {
            LOG_WARNING_OBJ(MessageID(shader), "Shader '%s' has a constant buffer '%s' of invalid size %d.",
                            MessageName(shader), cb.m_Name.c_str(), cb.m_Size);
            BRUME_DELETE(sub, kMemShader);
            return nullptr;
        }
        int binding = -1;
        for (const SerializedBufferBinding& b : stored.m_ConstantBufferBindings)
            if (b.m_Name == cb.m_Name)
                binding = b.m_Index;
        const int kind = ConstantBufferKind(cb.m_Name.c_str(), size, renderer, shader);
        ConstantBufferParameter& added = params.AddConstantBuffer(cb.m_Name.c_str(), binding, kind);
        added.size = size;
        added.instancing = kind == 1;
        AddValueParameters(params, cb.m_VectorParams, cb.m_MatrixParams, constantBufferIndex, -1, passNames);
        int structIndex = 0;
        for (const SerializedStructParameter& s : cb.m_StructParams)
        {
            params.AddStruct(constantBufferIndex, s.m_Name.c_str(), s.m_Index, s.m_ArraySize, s.m_StructSize);
            AddValueParameters(params, s.m_VectorMembers, s.m_MatrixMembers, constantBufferIndex, structIndex,
                               passNames);
            ++structIndex;
        }
        ++constantBufferIndex;
    }
    for (const SerializedTextureParameter& t : stored.m_TextureParams)
        params.AddTextureParam(t.m_Name.c_str(), t.m_Index, t.m_SamplerIndex, t.m_MultiSampled, t.m_Dim, passNames);
    if (int(params.m_Textures.size()) > caps.maxTexUnits)
    {
        LOG_WARNING_OBJ(MessageID(shader),
                        "Shader '%s' uses %d texture parameters, more than the %d supported by the current graphics "
                        "device.",
                        MessageName(shader), int(params.m_Textures.size()), caps.maxTexUnits);
        BRUME_DELETE(sub, kMemShader);
        return nullptr;
    }
    for (const SerializedUAVParameter& u : stored.m_UAVParams)
        params.AddRandomWriteParam(u.m_Name.c_str(), u.m_Index, passNames, u.m_OriginalIndex);
    if (int(params.m_RandomWrites.size()) > caps.maxRandomWrites)
    {
        LOG_WARNING_OBJ(MessageID(shader),
                        "Shader '%s' uses %d random write textures, more than the %d supported by the current "
                        "graphics device.",
                        MessageName(shader), int(params.m_RandomWrites.size()), caps.maxRandomWrites);
        BRUME_DELETE(sub, kMemShader);
        return nullptr;
    }
    for (const SerializedSamplerParameter& s : stored.m_Samplers)
        params.AddSamplerBinding(s.sampler, uint32_t(s.bindPoint));
    for (const SerializedBufferBinding& b : stored.m_BufferParams)
        params.AddBufferParam(b.m_Name.c_str(), b.m_Index, 1, passNames);
    params.MakeReady();
    return sub;
}

static ShaderPropertySheet* CreateDefaultProperties(const SerializedProperties& declared)
{
    enum
    {
        kColor = 0,
        kVector = 1,
        kFloat = 2,
        kRange = 3,
        kTexture = 4,
    };
    constexpr uint32_t kPropertyIsHDR = 0x10;
    constexpr uint32_t kPropertyIsGamma = 0x20;
    ShaderPropertySheet* sheet = BRUME_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    sheet->m_Flags = 1;
    for (const SerializedProperty& property : declared.m_Props)
    {
        const int32_t name = ShaderPropertyName::IdFromString(property.m_Name.c_str());
        const float* v = property.m_DefValue;
        const bool gamma = (property.m_Flags & kPropertyIsGamma) != 0;
        switch (property.m_Type)
        {
            case kColor:
            {
                const bool hdrOnly = (property.m_Flags & kPropertyIsHDR) != 0 && !gamma;
                sheet->SetVector(name, Vector4f(v[0], v[1], v[2], v[3]),
                                 hdrOnly ? 0 : ShaderPropertySheet::kAddColorTag);
                break;
            }
            case kVector:
                sheet->SetVector(name, Vector4f(v[0], v[1], v[2], v[3]), gamma ? ShaderPropertySheet::kAddColorTag : 0);
                break;
            case kFloat:
            case kRange:
                sheet->SetFloat(name, gamma ? ShaderPropertySheet::kAddColorTag : 0, v[0]);
                break;
            case kTexture:
                sheet->AddTextureProperty(name, &property.m_DefTexture);
                break;
            default:
                break;
        }
    }
    return sheet;
}

ParsedShader* CreateParsedShader(const SerializedShader& form, dynamic_array<int32_t>& referenced, uint32_t flags,
                                 Shader* shader)
{
    GfxDevice* device = GetUnderlyingGfxDevicePointer();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool onlyListed = (flags & kCreateOnlyListed) != 0;
    if (!onlyListed)
        referenced.clear();
    ParsedShader* parsed = BRUME_NEW(ParsedShader, kMemShader)();
    if (form.m_FallbackName != form.m_Name)
        parsed->fallbackName = form.m_FallbackName;
    parsed->name = form.m_Name;
    parsed->customEditorName = form.m_CustomEditorName;
    for (const SerializedShaderDependency& dependency : form.m_Dependencies)
        parsed->dependencies.push_back(std::make_pair(dependency.from, dependency.to));
    parsed->defaultProperties = CreateDefaultProperties(form.m_PropInfo);
    for (const SerializedSubShader& stored : form.m_SubShaders)
        if (SubShader* sub = BuildSubShader(stored, referenced, flags, shader, device, caps))
            parsed->subShaders.push_back(sub);
    parsed->AttachFallback(referenced, onlyListed);
    parsed->FinishPreparation(referenced, onlyListed, caps);
    if (parsed->subShaders.empty())
    {
        if (!form.m_DisableNoSubshadersMessage)
        {
            ConsolePrintf("ERROR: Shader ");
            ConsolePrintf("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)");
        }
        BRUME_DELETE(parsed, kMemShader);
        return nullptr;
    }
    return parsed;
}
} // namespace Prismel
