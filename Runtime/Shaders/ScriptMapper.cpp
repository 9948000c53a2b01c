#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/StoredStringMap.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(ScriptMapper, &GlobalGameManager::s_TypeRecord, "ScriptMapper", "", 94, false, nullptr,
                             nullptr, nullptr)

namespace
{
// Names that took "Legacy Shaders/" in front.
const char* const kLegacyPrefixed[] = {
    "Diffuse", "Bumped Specular", "Bumped Diffuse", "VertexLit", "Parallax Specular", "Parallax Diffuse", "Specular",
    "Diffuse Detail", "Decal", "Reflective/Bumped Diffuse", "Reflective/VertexLit", "Reflective/Parallax Specular",
    "Reflective/Parallax Diffuse", "Reflective/Specular", "Reflective/Diffuse", "Reflective/Bumped VertexLit",
    "Reflective/Bumped Specular", "Reflective/Bumped Unlit", "Self-Illumin/Bumped Diffuse",
    "Self-Illumin/Parallax Specular", "Self-Illumin/Parallax Diffuse", "Self-Illumin/Specular", "Self-Illumin/Diffuse",
    "Self-Illumin/Bumped Specular", "Self-Illumin/VertexLit", "Transparent/Bumped Diffuse", "Transparent/VertexLit",
    "Transparent/Parallax Specular", "Transparent/Parallax Diffuse", "Transparent/Specular", "Transparent/Diffuse",
    "Transparent/Bumped Specular", "Transparent/Cutout/VertexLit", "Transparent/Cutout/Soft Edge Unlit",
    "Transparent/Cutout/Specular", "Transparent/Cutout/Diffuse", "Transparent/Cutout/Bumped Specular",
    "Transparent/Cutout/Bumped Diffuse", "Lightmapped/VertexLit", "Lightmapped/Diffuse", "Lightmapped/Specular",
    "Lightmapped/Bumped Diffuse", "Lightmapped/Bumped Specular", "Diffuse Fast"};
constexpr size_t kLegacyPrefixedCount = sizeof(kLegacyPrefixed) / sizeof(kLegacyPrefixed[0]);
const char* const kLegacyRenamed[][2] = {
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
constexpr uint32_t kHideAndDontSave = 61;
// The transfer option under which the map moves only with m_PreloadShaders.
constexpr uint32_t kPreloadOnlyOption = 2;

struct NameToObjectMap
{
    static const char* GetTypeString() { return "NameToObjectMap"; }
    StoredStringMap<ShaderNameEntry> m_ObjectToName;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ObjectToName);
    }
};
} // namespace

template<class TransferFunction>
void ShaderNameEntry::Transfer(TransferFunction& transfer)
{
    TRANSFER(first);
    TRANSFER(second);
}

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    if (!transfer.HasOption(kPreloadOnlyOption) || m_PreloadShaders)
    {
        NameToObjectMap shaders;
        shaders.m_ObjectToName.pairs.swap(m_ObjectToName);
        transfer.Transfer(shaders, "m_Shaders");
        shaders.m_ObjectToName.pairs.swap(m_ObjectToName);
        if constexpr (TransferFunction::IsReading())
        {
            // By instance id; the first entry of a shader stays.
            std::stable_sort(m_ObjectToName.begin(), m_ObjectToName.end(),
                             [](const ShaderNameEntry& a, const ShaderNameEntry& b) {
                                 return a.first.GetInstanceID() < b.first.GetInstanceID();
                             });
            ShaderNameEntry* end = std::unique(m_ObjectToName.begin(), m_ObjectToName.end(),
                                               [](const ShaderNameEntry& a, const ShaderNameEntry& b) {
                                                   return a.first.GetInstanceID() == b.first.GetInstanceID();
                                               });
            m_ObjectToName.resize(size_t(end - m_ObjectToName.begin()));
            RebuildNameIndex();
        }
    }
    TRANSFER(m_PreloadShaders);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

void ScriptMapper::RebuildNameIndex()
{
    m_NameIndex.clear();
    for (const ShaderNameEntry& entry : m_ObjectToName)
        m_NameIndex.push_back(NameIndexEntry{entry.second, entry.first.GetInstanceID()});
    std::stable_sort(m_NameIndex.begin(), m_NameIndex.end(),
                     [](const NameIndexEntry& a, const NameIndexEntry& b) { return a.name < b.name; });
}

void ScriptMapper::AddShader(Shader* shader, const char* name)
{
    const int32_t id = shader != nullptr ? shader->GetInstanceID() : 0;
    ShaderNameEntry* at = std::lower_bound(m_ObjectToName.begin(), m_ObjectToName.end(), id,
                                           [](const ShaderNameEntry& e, int32_t key) { return e.first.GetInstanceID() < key; });
    if (at != m_ObjectToName.end() && at->first.GetInstanceID() == id)
        at->second = name;
    else
    {
        ShaderNameEntry entry;
        entry.first = PPtr<Shader>(id);
        entry.second = name;
        m_ObjectToName.insert(at, entry);
    }
    RebuildNameIndex();
}

const char* ScriptMapper::LookupLegacyName(const char* name)
{
    static const char* const* const kPrefixedTable = [] {
        static core::string* texts = new core::string[kLegacyPrefixedCount];
        static const char* pointers[kLegacyPrefixedCount];
        for (size_t i = 0; i < kLegacyPrefixedCount; ++i)
        {
            texts[i] = core::string("Legacy Shaders/") + kLegacyPrefixed[i];
            pointers[i] = texts[i].c_str();
        }
        return pointers;
    }();
    if (name == nullptr)
        return nullptr;
    for (size_t i = 0; i < kLegacyPrefixedCount; ++i)
        if (std::strcmp(name, kLegacyPrefixed[i]) == 0)
            return kPrefixedTable[i];
    for (const auto& row : kLegacyRenamed)
        if (std::strcmp(name, row[0]) == 0)
            return row[1];
    return nullptr;
}

Shader* ScriptMapper::FindExact(const char* name) const
{
    Shader* candidate = nullptr;
    for (const NameIndexEntry& entry : m_NameIndex)
    {
        if (entry.name != name)
            continue;
        Shader* shader = PPtr<Shader>(entry.instanceID).Get();
        if (shader == nullptr)
            continue;
        const bool hidden = (shader->GetHideFlags() & kHideAndDontSave) == kHideAndDontSave;
        if (candidate == nullptr || !hidden)
            candidate = shader;
    }
    return candidate;
}

Shader* ScriptMapper::FindShader(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    if (Shader* found = FindExact(name))
        return found;
    const char* current = LookupLegacyName(name);
    return current != nullptr ? FindExact(current) : nullptr;
}

ScriptMapper* GetScriptMapper()
{
    GameManager* manager = GameManagerTable::GetByIndex(kScriptMapperSlot);
    return manager != nullptr && manager->Is<ScriptMapper>() ? static_cast<ScriptMapper*>(manager) : nullptr;
}

Shader* FindShaderForShaderDependency(const char* name, dynamic_array<int32_t>& dependencies, bool onlyListed)
{
    if (name == nullptr)
        return nullptr;
    if (onlyListed)
    {
        const char* current = ScriptMapper::LookupLegacyName(name);
        for (int32_t id : dependencies)
        {
            Shader* shader = PPtr<Shader>(id).Get();
            if (shader == nullptr)
                continue;
            const char* shaderName = shader->GetShaderName();
            if (std::strcmp(shaderName, name) == 0 || (current != nullptr && std::strcmp(shaderName, current) == 0))
                return shader;
        }
        return nullptr;
    }
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    if (shader == nullptr)
        return nullptr;
    const int32_t id = shader->GetInstanceID();
    if (std::find(dependencies.begin(), dependencies.end(), id) == dependencies.end())
        dependencies.push_back(id);
    return shader;
}
