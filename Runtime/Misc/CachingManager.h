#pragma once
// The process-wide owner of the asset-bundle caches: the default cache at
// "<user Library>/BrumeCache/Shared", caches that scripts add, the cache new
// versions are written to, version lookups (moving versions kept under the
// older SHA-1 folder naming into the new layout), staging folders under
// "<root>/Temp" for versions being written, and the versions in use.
// Main thread only, apart from each cache's own index thread.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Threads/Mutex.h"

class Cache;
struct Hash128;

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    void ResetCaching();
    void ReleaseAllCaches();
    // The caching root joined with the sub-folder; with create the folder
    // and its parents are made (empty result when that fails).
    core::string GetCachingRoot(const char* subFolder, bool create) const;

    int32_t AddCache(const char* path, bool readOnly);
    Cache* FindCacheByHandle(int32_t handle) const;
    Cache* FindCacheByPath(const char* path) const;
    Cache* GetWritingCache() const { return m_WritingCache; }
    // The writing cache with one reference taken (null when there is none),
    // for threads other than the main one: it is read under the lock that
    // changing or releasing it takes.
    Cache* AcquireWritingCache();
    Cache* GetDefaultCache() const { return m_DefaultCache; }
    const dynamic_array<Cache*>& GetCaches() const { return m_Caches; }
    // Empty when the handle is writable and now the writing cache; else the
    // error text.
    core::string SetWritingCache(int32_t handle);

    // The version's cache, folder and file names, looking through every
    // cache; a version under the older naming in the default cache is moved
    // into the writing cache first.
    bool LocateVersion(const char* url, const char* name, const Hash128& hash, Cache** outCache, core::string& outFolder,
                       dynamic_array<core::string>& outFiles);
    bool IsVersionCached(const char* url, const char* name, const Hash128& hash);
    bool MarkAsUsed(const char* url, const char* name, const Hash128& hash);
    void UnmarkVersionInUse(const core::string& folder);

    core::string CreateStagingFolder();
    void CleanStagingArea();
    bool MoveIntoCache(const char* from, const char* to);
    bool MoveCacheFolder(const char* from, const char* to);

    bool GetCompressCachedBundles() const { return m_CompressCachedBundles; }
    void SetCompressCachedBundles(bool compress) { m_CompressCachedBundles = compress; }

    // Tests: the folder used instead of "<user Library>/BrumeCache" (null
    // restores it). Takes effect at the next ResetCaching.
    static void SetCachingRootOverride(const char* path);

private:
    dynamic_array<Cache*> m_Caches;
    Cache* m_WritingCache = nullptr;
    Cache* m_DefaultCache = nullptr;
    bool m_CompressCachedBundles = true;
    Mutex m_WritingCacheLock;
};

// Made and reset on first use; freed by the engine's clean-up callbacks.
CachingManager& GetCachingManager();

// The version's folder relative to a cache: the bundle's base name (the
// given name without extension, else the URL's last component, cut at the
// first '?', without extension), '/', the hash's 32 hex digits. Empty when
// that base name is empty or holds a "." or ".." component: such a folder
// could lie outside the cache, so the version is never cached.
core::string GetVersionFolderName(const char* url, const char* name, const Hash128& hash);
// The older naming: the SHA-1 hex of the URL's last component (cut at the
// first '?') followed by the hash's hex digits unless the hash is zero.
core::string GetLegacyVersionFolderName(const char* url, const Hash128& hash);

// Native sides of the "BrumeEngine.Cache" and "BrumeEngine.Caching"
// internal calls. The ones that refuse raise the managed exception.
bool Cache_IsValid(int32_t handle);
bool Caching_IsVersionCached(const char* url, const char* name, const Hash128& hash);
bool Caching_MarkAsUsed(const char* url, const char* name, const Hash128& hash);
int32_t Caching_AddCache(const char* path, bool readOnly);
// ArgumentException "Invalid empty input cache path." for an empty path;
// -1 when no cache has it.
int32_t Caching_GetCacheByPath(const char* path);
// InvalidOperationException with SetWritingCache's error.
void Caching_SetCurrentCacheForWriting(int32_t handle);
