#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/LogMessageOnce.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

int ShaderKeywordSet::Count() const
{
    return __builtin_popcountll(words[0]) + __builtin_popcountll(words[1]) + __builtin_popcountll(words[2]) +
           __builtin_popcountll(words[3]);
}

namespace
{
struct ByteLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
typedef std::map<const char*, int32_t, ByteLess> KeywordMap;

KeywordMap* g_Keywords = nullptr;
ReadWriteSpinLock g_Lock;

const char* const kBuiltinKeywords[ShaderKeywordRegistry::kBuiltinCount] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_DEPTH", "SHADOWS_SCREEN",
    "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_SINGLE_CASCADE", "LIGHTMAP_ON",
    "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_ON", "LIGHTMAP_SHADOW_MIXING", "SHADOWS_SHADOWMASK", "LIGHTPROBE_SH",
    "FOG_LINEAR", "FOG_EXP", "FOG_EXP2", "_EMISSION", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "BRUME_HDR_ON",
    "LOD_FADE_CROSSFADE", "INSTANCING_ON", "PROCEDURAL_INSTANCING_ON", "BRUME_SINGLE_PASS_STEREO",
    "ETC1_EXTERNAL_ALPHA", "STEREO_INSTANCING_ON", "STEREO_MULTIVIEW_ON", "STEREO_CUBEMAP_RENDER_ON",
    "EDITOR_VISUALIZATION"};

RuntimeInitCallbacks::StaticRegistration g_Registration([](void*) { ShaderKeywordRegistry::Initialize(); },
                                                        [](void*) { ShaderKeywordRegistry::Cleanup(); }, 0);

void LogRegistryFull(const char* name)
{
    char head[512];
    std::snprintf(head, sizeof(head),
                  "Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\nYou will have to "
                  "delete some shaders or make them use less keywords.\nKeywords used in project now:",
                  ShaderKeywordSet::kMaxKeywords, name);
    core::string message(head);
    {
        ReadWriteSpinLock::AutoReadLock lock(g_Lock);
        for (const KeywordMap::value_type& entry : *g_Keywords)
        {
            message += " ";
            message += entry.first;
        }
    }
    LogMessageOnce(message.c_str(), LogMode::kError);
}
} // namespace

namespace ShaderKeywordRegistry
{
int32_t GetOrCreateIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    if (__atomic_load_n(&g_Keywords, __ATOMIC_ACQUIRE) == nullptr)
        Initialize();
    bool full;
    {
        ReadWriteSpinLock::AutoReadLock lock(g_Lock);
        KeywordMap::const_iterator it = g_Keywords->find(name);
        if (it != g_Keywords->end())
            return it->second;
        full = g_Keywords->size() >= size_t(ShaderKeywordSet::kMaxKeywords);
    }
    if (full)
    {
        LogRegistryFull(name);
        return -1;
    }
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(BRUME_MALLOC_ALIGNED(kMemShader, length + 1, 16));
    std::memcpy(copy, name, length + 1);
    int32_t index = -1;
    bool kept = false;
    {
        ReadWriteSpinLock::AutoWriteLock lock(g_Lock);
        KeywordMap::const_iterator it = g_Keywords->find(copy);
        if (it != g_Keywords->end())
            index = it->second;
        else if (g_Keywords->size() < size_t(ShaderKeywordSet::kMaxKeywords))
        {
            index = int32_t(g_Keywords->size());
            g_Keywords->insert(KeywordMap::value_type(copy, index));
            kept = true;
        }
    }
    if (!kept)
        BRUME_FREE(kMemShader, copy);
    if (index < 0)
        LogRegistryFull(name);
    return index;
}

const char* GetName(int32_t index)
{
    ReadWriteSpinLock::AutoReadLock lock(g_Lock);
    if (g_Keywords != nullptr)
        for (const KeywordMap::value_type& entry : *g_Keywords)
            if (entry.second == index)
                return entry.first;
    return "";
}

void Initialize()
{
    {
        ReadWriteSpinLock::AutoWriteLock lock(g_Lock);
        if (g_Keywords != nullptr)
            return;
        __atomic_store_n(&g_Keywords, new KeywordMap, __ATOMIC_RELEASE);
    }
    for (const char* name : kBuiltinKeywords)
        GetOrCreateIndex(name);
}

void Cleanup()
{
    ReadWriteSpinLock::AutoWriteLock lock(g_Lock);
    if (g_Keywords == nullptr)
        return;
    for (const KeywordMap::value_type& entry : *g_Keywords)
        BRUME_FREE(kMemShader, const_cast<char*>(entry.first));
    delete g_Keywords;
    __atomic_store_n(&g_Keywords, nullptr, __ATOMIC_RELEASE);
}

int GetCount()
{
    ReadWriteSpinLock::AutoReadLock lock(g_Lock);
    return g_Keywords != nullptr ? int(g_Keywords->size()) : 0;
}
} // namespace ShaderKeywordRegistry
