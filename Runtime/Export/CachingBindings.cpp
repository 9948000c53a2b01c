#include "Runtime/Export/CachingBindings.h"

#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
// A raise unwinds through the engine strings, releasing them.
core::string Text(ScriptingStringPtr text)
{
    return text != nullptr ? ScriptingStringToCore(text) : core::string();
}
} // namespace

bool Cache_Cache_IsValid(int32_t handle)
{
    return Cache_IsValid(handle);
}

void Caching_AddCache_Injected(ScriptingStringPtr path, bool readOnly, int32_t* result)
{
    *result = Caching_AddCache(Text(path).c_str(), readOnly);
}

void Caching_GetCacheByPath_Injected(ScriptingStringPtr path, int32_t* result)
{
    *result = Caching_GetCacheByPath(Text(path).c_str());
}

bool Caching_IsVersionCached_Injected(ScriptingStringPtr url, ScriptingStringPtr name, const ::Hash128* hash)
{
    return Caching_IsVersionCached(Text(url).c_str(), Text(name).c_str(), *hash);
}

bool Caching_MarkAsUsed_Injected(ScriptingStringPtr url, ScriptingStringPtr name, const ::Hash128* hash)
{
    return Caching_MarkAsUsed(Text(url).c_str(), Text(name).c_str(), *hash);
}

void Caching_set_currentCacheForWriting_Injected(const int32_t* cache)
{
    Caching_SetCurrentCacheForWriting(*cache);
}
