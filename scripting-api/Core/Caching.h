#pragma once
// The asset-bundle cache as scripts see it: Cache (a handle of the engine's
// caching manager), CachedAssetBundle (name and version hash) and Caching
// (version lookups, cache folders, the cache new downloads go to).
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Matrix4x4.h"

namespace BrumeEngine
{
struct Cache
{
    int32_t m_Handle = 0;

    static bool Cache_IsValid(int32_t handle);
    // While the engine knows the cache.
    bool get_valid() const { return Cache_IsValid(m_Handle); }
    // Only a boxed Cache with the same handle.
    bool Equals(sys::Object* other) const;
    bool operator==(const Cache& other) const { return m_Handle == other.m_Handle; }
};

struct CachedAssetBundle
{
    CachedAssetBundle() = default;
    CachedAssetBundle(sys::String* name, Hash128 hash) : m_Name(name), m_Hash(hash) {}
    sys::String* get_name() const { return m_Name.Get(); }
    Hash128 get_hash() const { return m_Hash; }

    sys::Ref<sys::String> m_Name;
    Hash128 m_Hash;
};

class Caching : public sys::Object
{
    BRUME_SCRIPT_CLASS(Caching, sys::Object)
public:
    static bool IsVersionCached(sys::String* url, sys::String* assetBundleName, Hash128 hash);
    // ArgumentException for an absent or empty url; the name is empty.
    static bool IsVersionCached(sys::String* url, Hash128 hash);
    static bool MarkAsUsed(sys::String* url, sys::String* assetBundleName, Hash128 hash);
    // ArgumentException for an absent or empty url; the name is empty.
    static bool MarkAsUsed(sys::String* url, Hash128 hash);
    // A handle of -1 when no cache has the path; ArgumentException for an
    // empty one.
    static Cache GetCacheByPath(sys::String* cachePath);
    static Cache AddCache(sys::String* cachePath, bool isReadonly);
    // Read-only under the streaming assets (backslashes read as slashes) or
    // when the process cannot write the folder. ArgumentNullException for an
    // empty path, ArgumentException for a folder that does not exist,
    // InvalidOperationException for a folder added before.
    static Cache AddCache(sys::String* cachePath);
    // InvalidOperationException for an unknown or read-only cache.
    static void set_currentCacheForWriting(Cache value);
};
} // namespace BrumeEngine

BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Cache)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::CachedAssetBundle)
