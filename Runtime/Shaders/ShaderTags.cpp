#include "Runtime/Shaders/ShaderTags.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
struct CaseLess
{
    bool operator()(const char* a, const char* b) const { return StringCompareIgnoreCase(a, b) < 0; }
};
typedef std::map<const char*, int32_t, CaseLess> TagRegistry;

TagRegistry* g_Registry = nullptr;
ReadWriteSpinLock g_Lock;
int32_t g_PassValues[ShaderTags::kPassTypeCount];

const char* const kFixedNames[] = {"<invalid>", "LIGHTMODE", "SHADOWCASTER", "SHADOWCOLLECTOR", "Vertex", "VertexLM",
                                   "VertexLMRGBM", "true", "QUEUE", "REQUIREOPTIONS", "FORCENOSHADOWCASTING",
                                   "IGNOREPROJECTOR", "SHADOWSUPPORT", "PASSFLAGS", "RenderType", "DisableBatching",
                                   "LodFading", "RenderPipeline"};
const char* const kPassValues[ShaderTags::kPassTypeCount] = {
    "ALWAYS",       "VERTEX",          "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE",   "FORWARDADD",
    "PREPASSBASE",  "PREPASSFINAL",    "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED", "META",
    "MOTIONVECTORS", "NEVEREXECUTED", "SRPDEFAULTUNLIT"};

RuntimeInitCallbacks::StaticRegistration g_Registration([](void*) { ShaderTags::Initialize(); },
                                                        [](void*) { ShaderTags::Cleanup(); }, 0);

int32_t Register(const char* name)
{
    {
        ReadWriteSpinLock::AutoReadLock lock(g_Lock);
        TagRegistry::const_iterator it = g_Registry->find(name);
        if (it != g_Registry->end())
            return it->second;
    }
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(BRUME_MALLOC_ALIGNED(kMemShader, length + 1, 16));
    std::memcpy(copy, name, length + 1);
    int32_t id;
    bool inserted;
    {
        ReadWriteSpinLock::AutoWriteLock lock(g_Lock);
        std::pair<TagRegistry::iterator, bool> result =
            g_Registry->insert(TagRegistry::value_type(copy, int32_t(g_Registry->size())));
        id = result.first->second;
        inserted = result.second;
    }
    if (!inserted)
        BRUME_FREE(kMemShader, copy);
    return id;
}
} // namespace

namespace ShaderTags
{
int32_t GetTagId(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    if (__atomic_load_n(&g_Registry, __ATOMIC_ACQUIRE) == nullptr)
        Initialize();
    return Register(name);
}

core::string GetTagName(int32_t id)
{
    if (id == 0)
        return core::string();
    ReadWriteSpinLock::AutoReadLock lock(g_Lock);
    if (g_Registry != nullptr)
        for (const TagRegistry::value_type& entry : *g_Registry)
            if (entry.second == id)
                return core::string(entry.first);
    return core::string("<unknown tag>");
}

int32_t GetPassTypeValue(PassType type)
{
    return type >= 0 && type < kPassTypeCount ? g_PassValues[type] : 0;
}

int32_t FindTag(const ShaderTagMap& tags, int32_t tag)
{
    ShaderTagMap::const_iterator it = tags.find(tag);
    return it == tags.end() ? 0 : it->second;
}

PassType PassTypeFromTags(PassType defaultType, const ShaderTagMap& tags)
{
    ShaderTagMap::const_iterator it = tags.find(kLightMode);
    if (it == tags.end())
        return defaultType;
    for (int type = 0; type < kPassTypeCount; ++type)
        if (g_PassValues[type] == it->second)
            return PassType(type);
    return kPassNeverExecuted;
}

void Initialize()
{
    {
        ReadWriteSpinLock::AutoWriteLock lock(g_Lock);
        if (g_Registry != nullptr)
            return;
        __atomic_store_n(&g_Registry, new TagRegistry, __ATOMIC_RELEASE);
    }
    for (const char* name : kFixedNames)
        Register(name);
    for (int type = 0; type < kPassTypeCount; ++type)
        g_PassValues[type] = Register(kPassValues[type]);
}

void Cleanup()
{
    ReadWriteSpinLock::AutoWriteLock lock(g_Lock);
    if (g_Registry == nullptr)
        return;
    for (const TagRegistry::value_type& entry : *g_Registry)
        BRUME_FREE(kMemShader, const_cast<char*>(entry.first));
    delete g_Registry;
    __atomic_store_n(&g_Registry, nullptr, __ATOMIC_RELEASE);
}

size_t GetCount()
{
    ReadWriteSpinLock::AutoReadLock lock(g_Lock);
    return g_Registry != nullptr ? g_Registry->size() : 0;
}
} // namespace ShaderTags
