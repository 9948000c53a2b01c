#include "Runtime/Shaders/ParsedShader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/PrismelPassRules.h"
#include "Runtime/Shaders/PrismelProgram.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace Prismel
{
namespace
{
int32_t g_GlobalMaximumLOD = 0x7FFFFFFF;

core::string UpperCase(const core::string& text)
{
    core::string upper(text);
    for (size_t i = 0; i < upper.size(); ++i)
        upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
    return upper;
}

bool TagIs(const ShaderTagMap& tags, int32_t tag, const char* value)
{
    const int32_t found = ShaderTags::FindTag(tags, tag);
    return found != 0 && found == ShaderTags::GetTagId(value);
}

bool TagTextContains(const ShaderTagMap& tags, int32_t tag, const char* word)
{
    const int32_t value = ShaderTags::FindTag(tags, tag);
    return value != 0 && std::strstr(UpperCase(ShaderTags::GetTagName(value)).c_str(), word) != nullptr;
}

const char* NameOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetName() : "Unknown";
}

// The QUEUE tag of `tags` into `value`; an undefined queue logs and leaves it.
void ReadQueueTag(const ShaderTagMap& tags, const Shader* shader, int32_t& value)
{
    const int32_t tag = ShaderTags::FindTag(tags, ShaderTags::kQueue);
    if (tag == 0)
        return;
    const core::string text = ShaderTags::GetTagName(tag);
    if (!ParseQueue(text.c_str(), value))
        LOG_ERROR_OBJ(shader != nullptr ? shader->GetInstanceID() : 0, "Shader %s uses undefined Queue: '%s'",
                      NameOf(shader), text.c_str());
}
} // namespace

int32_t GetGlobalMaximumLOD()
{
    return g_GlobalMaximumLOD;
}

void SetGlobalMaximumLOD(int32_t lod)
{
    g_GlobalMaximumLOD = lod;
}

int RenderPathGroup(ShaderTags::PassType type)
{
    switch (type)
    {
    case ShaderTags::kPassVertex: return 0;
    case ShaderTags::kPassVertexLM:
    case ShaderTags::kPassVertexLMRGBM: return 1;
    case ShaderTags::kPassForwardBase:
    case ShaderTags::kPassForwardAdd: return 2;
    case ShaderTags::kPassPrepassBase:
    case ShaderTags::kPassPrepassFinal: return 3;
    case ShaderTags::kPassDeferred: return 4;
    case ShaderTags::kPassMotionVectors: return 5;
    default: return 6;
    }
}

// ---------------------------------------------------------------- passes

Pass::Pass(Kind passKind) : name(kMemShader), kind(passKind), propertyIds(kMemShader)
{
}

Pass::~Pass()
{
    for (Program*& program : programs)
        if (program != nullptr)
            program->Release();
}

void Pass::Release()
{
    if (--m_RefCount == 0)
        BRUME_DELETE(this, kMemShader);
}

void Pass::AttachProgram(int stage, Program* program)
{
    if (program == nullptr)
        return;
    if (program->HasSubPrograms())
    {
        state.CollectFailedKeywords(*program);
        program->Retain();
        programs[stage] = program;
        program->UpdateShadowVariantFlag();
    }
    else
        state.invalid = true;
}

void Pass::ComputeTypeAndFlags()
{
    type = ShaderTags::PassTypeFromTags(ShaderTags::kPassAlways, tags);
    requirements = 0;
    if (TagTextContains(tags, ShaderTags::kRequireOptions, "SOFTVEGETATION"))
        requirements |= 1;
    if (TagTextContains(tags, ShaderTags::kPassFlags, "ONLYDIRECTIONAL"))
        requirements |= 2;
}

bool Pass::IsSupported(const char* shaderName, const GraphicsCaps& caps) const
{
    if (kind == kUsePass)
        return false;
    if (kind == kGrab)
        return caps.npotRenderTextureSupport > 0;
    if (type == ShaderTags::kPassNeverExecuted)
        return true;
    if (programs[1] == nullptr)
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Pass '%s' has no vertex shader\n", shaderName, name.c_str());
        return false;
    }
    if (programs[2] == nullptr)
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Pass '%s' has no fragment shader\n", shaderName, name.c_str());
        return false;
    }
    BlendDescription blend;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
    state.Evaluate(nullptr, nullptr, blend, depth, raster, stencil);
    return state.IsBlendSupported(caps, blend);
}

// ---------------------------------------------------------------- subshaders

SubShader::~SubShader()
{
    for (Pass* pass : passes)
        pass->Release();
}

SubShader* SubShader::CopyFromFallback(const SubShader& source)
{
    SubShader* copy = BRUME_NEW(SubShader, kMemShader)();
    for (Pass* pass : source.passes)
    {
        pass->Retain();
        copy->passes.push_back(pass);
    }
    copy->lightModeIndex = source.lightModeIndex;
    copy->tags = source.tags;
    copy->lod = source.lod;
    copy->castsShadows = source.castsShadows;
    copy->shadowCasterPass = source.shadowCasterPass;
    copy->queue = -1;
    copy->fromFallback = true;
    return copy;
}

void SubShader::FindPassesByName(const char* passName, dynamic_array<Pass*>& out) const
{
    const core::string wanted = UpperCase(core::string(passName));
    for (Pass* pass : passes)
        if (UpperCase(pass->name) == wanted)
        {
            pass->Retain();
            out.push_back(pass);
        }
}

void SubShader::RemovePass(size_t index)
{
    passes[index]->Release();
    passes.erase(passes.begin() + index);
}

int SubShader::FindShadowCasterPass() const
{
    const int32_t caster = ShaderTags::GetPassTypeValue(ShaderTags::kPassShadowCaster);
    for (size_t i = 0; i < passes.size(); ++i)
        if (ShaderTags::FindTag(passes[i]->tags, ShaderTags::kLightMode) == caster)
            return int(i);
    return -1;
}

bool SubShader::RemoveUnsupportedPasses(const char* shaderName, const GraphicsCaps& caps)
{
    dynamic_array<int> removedTypes(kMemTempAlloc);
    dynamic_array<int> removedGroups(kMemTempAlloc);
    for (size_t i = 0; i < passes.size();)
    {
        Pass* pass = passes[i];
        pass->ComputeTypeAndFlags();
        if (pass->IsSupported(shaderName, caps))
        {
            ++i;
            continue;
        }
        const int32_t lightMode = ShaderTags::FindTag(pass->tags, ShaderTags::kLightMode);
        if (lightMode == 0 || lightMode == ShaderTags::kVertex || lightMode == ShaderTags::kVertexLM ||
            lightMode == ShaderTags::kVertexLMRGBM)
            return false;
        removedTypes.push_back(pass->type);
        const int group = RenderPathGroup(pass->type);
        if (group < 6)
            removedGroups.push_back(group);
        RemovePass(i);
    }
    if (!removedTypes.empty())
    {
        for (size_t i = 0; i < passes.size();)
        {
            const int type = passes[i]->type;
            const int group = RenderPathGroup(passes[i]->type);
            bool drop = false;
            for (int t : removedTypes)
                drop |= t == type;
            for (int g : removedGroups)
                drop |= g == group;
            if (drop)
                RemovePass(i);
            else
                ++i;
        }
        if (shadowCasterPass >= 0)
            shadowCasterPass = FindShadowCasterPass();
    }
    if (passes.size() == 1 && passes[0]->kind == Pass::kGrab)
        RemovePass(0);
    if (passes.empty())
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - All passes removed\n", shaderName);
        return false;
    }
    return true;
}

void SubShader::ComputeTagFlags(const Shader* shader)
{
    renderPathMask = 0;
    hasForwardAdd = forwardBaseOnlyDirectional = forwardAddShadows = litPath = false;
    bool always = false;
    for (Pass* pass : passes)
    {
        const int group = RenderPathGroup(pass->type);
        if (group < 6)
            renderPathMask |= 1 << group;
        litPath = (renderPathMask & 0xD) != 0;
        if (pass->type == ShaderTags::kPassAlways)
            always = true;
        else if (pass->type == ShaderTags::kPassForwardBase && (pass->requirements & 2))
            forwardBaseOnlyDirectional = true;
        else if (pass->type == ShaderTags::kPassForwardAdd)
        {
            hasForwardAdd = true;
            bool shadows = pass->tags.count(ShaderTags::kShadowSupport) != 0;
            for (Program* program : pass->programs)
                shadows |= program != nullptr && program->HasShadowVariants();
            forwardAddShadows |= shadows;
        }
    }
    if (renderPathMask == 0 && always)
        renderPathMask = 5;
    shadowCasterPass = FindShadowCasterPass();
    if (TagIs(tags, ShaderTags::kForceNoShadowCasting, "true"))
        castsShadows = false;
    queue = -1;
    ReadQueueTag(tags, shader, queue);
}

// ---------------------------------------------------------------- parsed shaders

ParsedShader::ParsedShader()
    : subShaders(kMemShader), removedSubShaders(kMemShader), stateProperties(kMemShader), name(kMemShader),
      customEditorName(kMemShader), fallbackName(kMemShader), dependencies(kMemShader)
{
    for (int32_t& index : renderPathSubShader)
        index = -1;
}

ParsedShader::~ParsedShader()
{
    if (defaultProperties != nullptr)
        defaultProperties->Release();
    for (SubShader* sub : subShaders)
        BRUME_DELETE(sub, kMemShader);
    for (SubShader* sub : removedSubShaders)
        BRUME_DELETE(sub, kMemShader);
}

ShaderPropertySheet* ParsedShader::CreatePropertySheet(MemLabelId label) const
{
    if (defaultProperties == nullptr)
        return BRUME_NEW(ShaderPropertySheet, label)(label);
    return BRUME_NEW(ShaderPropertySheet, label)(label, *defaultProperties);
}

void ParsedShader::AttachFallback(dynamic_array<int32_t>& referenced, bool onlyListed)
{
    if (fallbackName.empty())
        return;
    Shader* fallback = FindShaderForShaderDependency(fallbackName.c_str(), referenced, onlyListed);
    if (fallback == nullptr)
    {
        ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", name.c_str(), fallbackName.c_str());
        return;
    }
    const ParsedShader* parsed = fallback->GetParsedShader();
    if (parsed == nullptr)
    {
        ConsolePrintf("Shader '%s': failed to set fallback shader '%s'\n", name.c_str(), fallbackName.c_str());
        return;
    }
    for (const SubShader* sub : parsed->subShaders)
        subShaders.push_back(SubShader::CopyFromFallback(*sub));
}

void ParsedShader::FinishPreparation(dynamic_array<int32_t>& referenced, bool onlyListed, const GraphicsCaps& caps)
{
    for (const std::pair<core::string, core::string>& dependency : dependencies)
        if (FindShaderForShaderDependency(dependency.second.c_str(), referenced, onlyListed) == nullptr)
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", name.c_str(),
                          dependency.first.c_str(), dependency.second.c_str());
    RemoveUnsupportedSubShaders(caps);
    stateProperties.clear();
    for (SubShader* sub : subShaders)
        for (Pass* pass : sub->passes)
        {
            dynamic_array<int32_t>& names = pass->state.stateProperties;
            pass->state.CollectStateProperties(defaultProperties, names, pass->state.dynamic);
            for (int32_t id : names)
                if (std::find(stateProperties.begin(), stateProperties.end(), id) == stateProperties.end())
                    stateProperties.push_back(id);
        }
}

void ParsedShader::PrepareStateCaches(GfxDevice* device, int32_t key, const ShaderPropertySheet* material,
                                      const ShaderPropertySheet* global)
{
    for (SubShader* sub : subShaders)
        for (Pass* pass : sub->passes)
            pass->state.AddStateCacheEntry(device, key, material, global);
}

void ParsedShader::RemoveUnsupportedSubShaders(const GraphicsCaps& caps)
{
    for (size_t i = subShaders.size(); i-- > 0;)
        if (!subShaders[i]->RemoveUnsupportedPasses(name.c_str(), caps))
        {
            removedSubShaders.push_back(subShaders[i]);
            subShaders.erase(subShaders.begin() + i);
        }
    for (SubShader* sub : removedSubShaders)
        BRUME_DELETE(sub, kMemShader);
    removedSubShaders.clear();
}

void ParsedShader::ComputeActiveSubShader(const Shader* shader)
{
    litPath = false;
    for (SubShader* sub : subShaders)
    {
        sub->ComputeTagFlags(shader);
        litPath |= sub->litPath;
    }
    const int32_t limit = maximumLOD == -1 ? g_GlobalMaximumLOD : maximumLOD;
    auto eligible = [&](const SubShader* sub) {
        // No render pipeline is ever named, so a subshader asking for one never serves.
        return !sub->passes.empty() && sub->lod <= limit && ShaderTags::FindTag(sub->tags, ShaderTags::kRenderPipeline) == 0;
    };
    activeSubShader = 0;
    for (size_t i = 0; i < subShaders.size(); ++i)
        if (eligible(subShaders[i]))
        {
            activeSubShader = int32_t(i);
            break;
        }
    for (int g = 0; g < 6; ++g)
    {
        renderPathSubShader[g] = -1;
        for (size_t i = 0; i < subShaders.size(); ++i)
            if (eligible(subShaders[i]) && (subShaders[i]->renderPathMask & (1 << g)))
            {
                renderPathSubShader[g] = int32_t(i);
                break;
            }
        if (g == 1 || renderPathSubShader[g] < 0)
            continue;
        for (int k = 0; k < g; ++k)
            if (renderPathSubShader[k] >= 0 && renderPathSubShader[k] < renderPathSubShader[g])
            {
                renderPathSubShader[g] = -1;
                break;
            }
    }
    queue = 2000;
    ignoreProjector = false;
    batchingMode = 0;
    if (size_t(activeSubShader) < subShaders.size())
    {
        const ShaderTagMap& activeTags = subShaders[size_t(activeSubShader)]->tags;
        ReadQueueTag(activeTags, shader, queue);
        ignoreProjector = TagIs(activeTags, ShaderTags::kIgnoreProjector, "true");
        batchingMode = TagIs(activeTags, ShaderTags::kDisableBatching, "true")        ? 1
                       : TagIs(activeTags, ShaderTags::kDisableBatching, "LodFading") ? 2
                                                                                    : 0;
    }
}

void ParsedShader::SetMaximumLOD(const Shader* shader, int32_t lod)
{
    if (lod == maximumLOD)
        return;
    maximumLOD = lod;
    ComputeActiveSubShader(shader);
}

int32_t ParsedShader::GetTag(int32_t tag, bool activeOnly) const
{
    if (activeOnly)
        return size_t(activeSubShader) < subShaders.size()
                   ? ShaderTags::FindTag(subShaders[size_t(activeSubShader)]->tags, tag)
                   : 0;
    for (const SubShader* sub : subShaders)
        if (const int32_t value = ShaderTags::FindTag(sub->tags, tag))
            return value;
    return 0;
}

int32_t ParsedShader::GetSubShaderQueue(int index) const
{
    if (index < 0 || size_t(index) >= subShaders.size() || subShaders[size_t(index)]->queue == -1)
        return queue;
    return subShaders[size_t(index)]->queue;
}

const char* ParsedShader::FindDependency(const char* dependencyName) const
{
    for (const std::pair<core::string, core::string>& dependency : dependencies)
        if (dependency.first == dependencyName)
            return dependency.second.c_str();
    return nullptr;
}
} // namespace Prismel
