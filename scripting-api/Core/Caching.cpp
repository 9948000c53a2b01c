#include "scripting-api/Core/Caching.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Runtime/Export/CachingBindings.h"
#include "Runtime/Utilities/Hash128.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/StringFormatter.h"

namespace BrumeEngine
{
namespace CacheCalls
{
BRUME_CACHE_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace CachingCalls
{
BRUME_CACHING_BINDINGS(BRUME_SCRIPT_SLOT)
}

bool Cache::Cache_IsValid(int32_t handle)
{
    return CacheCalls::Cache_IsValid(handle);
}

bool Cache::Equals(sys::Object* other) const
{
    if (other == nullptr || other->GetClass() != sys::ValueClass<Cache>::Get())
        return false;
    return static_cast<const Cache*>(sys::Unbox(other))->m_Handle == m_Handle;
}

namespace
{
void CheckUrl(sys::String* url)
{
    if (url == nullptr || url->Length() == 0)
        RaiseArgumentException("Input AssetBundle url cannot be null or empty.");
}
} // namespace

bool Caching::IsVersionCached(sys::String* url, sys::String* assetBundleName, Hash128 hash)
{
    return CachingCalls::IsVersionCached_Injected(url, assetBundleName, NativeOf<::Hash128>(hash));
}
bool Caching::IsVersionCached(sys::String* url, Hash128 hash)
{
    CheckUrl(url);
    return IsVersionCached(url, sys::String::NewUTF8(""), hash);
}
bool Caching::MarkAsUsed(sys::String* url, sys::String* assetBundleName, Hash128 hash)
{
    return CachingCalls::MarkAsUsed_Injected(url, assetBundleName, NativeOf<::Hash128>(hash));
}
bool Caching::MarkAsUsed(sys::String* url, Hash128 hash)
{
    CheckUrl(url);
    return MarkAsUsed(url, sys::String::NewUTF8(""), hash);
}
Cache Caching::GetCacheByPath(sys::String* cachePath)
{
    Cache result;
    CachingCalls::GetCacheByPath_Injected(cachePath, &result.m_Handle);
    return result;
}
Cache Caching::AddCache(sys::String* cachePath, bool isReadonly)
{
    Cache result;
    CachingCalls::AddCache_Injected(cachePath, isReadonly, &result.m_Handle);
    return result;
}

Cache Caching::AddCache(sys::String* cachePath)
{
    if (cachePath == nullptr || cachePath->Length() == 0)
        RaiseArgumentNullException("cachePath");
    const std::string path = ToUTF8(cachePath);
    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    bool readOnly = false;
    if (slashed.starts_with(ToUTF8(Application::get_streamingAssetsPath())))
        readOnly = true;
    else
    {
        struct stat info;
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            RaiseArgumentException(("Cache path '" + path + "' doesn't exist.").c_str());
        readOnly = access(path.c_str(), W_OK) != 0;
    }
    if (GetCacheByPath(cachePath).get_valid())
        sys::RaiseNew("System", "InvalidOperationException",
                      ("Cache with path '" + path + "' has already been added.").c_str());
    return AddCache(cachePath, readOnly);
}

void Caching::set_currentCacheForWriting(Cache value)
{
    CachingCalls::set_currentCacheForWriting_Injected(&value.m_Handle);
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_VALUE_TYPE_IMPL(BrumeEngine::Cache, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<BrumeEngine::Cache>& c) {
    c.Field("m_Handle", &BrumeEngine::Cache::m_Handle, sys::kFieldPrivate);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(BrumeEngine::CachedAssetBundle, kCoreModule, "BrumeEngine",
                             [](sys::ClassBuilder<BrumeEngine::CachedAssetBundle>& c) {
                                 c.Field("m_Name", &BrumeEngine::CachedAssetBundle::m_Name, sys::kFieldPrivate)
                                     .Field("m_Hash", &BrumeEngine::CachedAssetBundle::m_Hash, sys::kFieldPrivate);
                             })
BRUME_SCRIPT_CLASS_IMPL(Caching, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Caching>&) {})
