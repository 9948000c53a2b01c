#include "Runtime/Misc/CachingManager.h"

#include <cstring>

#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileList.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "Runtime/Utilities/Sha1.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
CachingManager* g_CachingManager = nullptr;
core::string* g_RootOverride = nullptr;

void DestroyCachingManager(void*)
{
    if (g_CachingManager == nullptr)
        return;
    BRUME_DELETE(g_CachingManager, kMemCachingManager);
    g_CachingManager = nullptr;
}

RuntimeInitCallbacks::StaticRegistration s_CachingCleanup(nullptr, DestroyCachingManager, 0);

core::string WithForwardSlashes(const char* text)
{
    core::string out(text != nullptr ? text : "", kMemTempAlloc);
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] == '\\')
            out[i] = '/';
    return out;
}

// The URL's last path component, cut at the first '?'.
core::string UrlLastComponent(const char* url)
{
    core::string path = WithForwardSlashes(url);
    const size_t query = path.find('?');
    if (query != core::string::npos)
        path.resize(query);
    return GetLastPathNameComponent(path.c_str());
}

// A name that stays one folder path inside the cache: no "." or ".."
// component, nothing empty.
bool IsSafeRelativeFolder(const core::string& name)
{
    if (name.empty())
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == core::string::npos)
            end = name.size();
        const size_t length = end - start;
        if ((length == 1 && name[start] == '.') || (length == 2 && name[start] == '.' && name[start + 1] == '.'))
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

core::string GetVersionFolderName(const char* url, const char* name, const Hash128& hash)
{
    core::string base(kMemTempAlloc);
    if (name != nullptr && name[0] != 0)
        base = DeletePathNameExtension(WithForwardSlashes(name).c_str());
    else
        base = DeletePathNameExtension(UrlLastComponent(url).c_str());
    if (!IsSafeRelativeFolder(base))
        return core::string();
    return StringJoinWithSeparator(base.c_str(), "/", Hash128ToString(hash).c_str());
}

core::string GetLegacyVersionFolderName(const char* url, const Hash128& hash)
{
    core::string text = UrlLastComponent(url);
    if (hash != Hash128())
        text.append(Hash128ToString(hash));
    return Sha1ToHexString(text.c_str(), text.size());
}

CachingManager::CachingManager() : m_Caches(kMemCachingManager)
{
}

CachingManager::~CachingManager()
{
    ReleaseAllCaches();
}

void CachingManager::SetCachingRootOverride(const char* path)
{
    if (g_RootOverride == nullptr)
        g_RootOverride = BRUME_NEW(core::string, kMemCachingManager)(kMemCachingManager);
    g_RootOverride->assign(path != nullptr ? path : "");
}

void CachingManager::ReleaseAllCaches()
{
    {
        Mutex::AutoLock lock(m_WritingCacheLock);
        m_WritingCache = nullptr;
    }
    for (Cache* cache : m_Caches)
        cache->Release();
    m_Caches.clear();
    m_DefaultCache = nullptr;
}

Cache* CachingManager::AcquireWritingCache()
{
    Mutex::AutoLock lock(m_WritingCacheLock);
    if (m_WritingCache != nullptr)
        m_WritingCache->AddRef();
    return m_WritingCache;
}

core::string CachingManager::GetCachingRoot(const char* subFolder, bool create) const
{
    core::string root(kMemTempAlloc);
    if (g_RootOverride != nullptr && !g_RootOverride->empty())
        root = *g_RootOverride;
    else
    {
        const core::string library = GetVirtualFileSystem()->GetLocalFileSystem()->GetUserLibraryPath();
        if (!library.empty())
            root = PathAppendComponent(library.c_str(), "BrumeCache");
    }
    const bool hasSub = subFolder != nullptr && subFolder[0] != 0;
    if (hasSub || create)
        root = StringJoinWithSeparator(root.c_str(), hasSub ? "/" : "", hasSub ? subFolder : "");
    if (create && !CreateCacheFolder(root.c_str()))
        return core::string();
    return root;
}

void CachingManager::ResetCaching()
{
    ReleaseAllCaches();
    Cache* cache = BRUME_NEW(Cache, kMemCachingManager)(kMemCachingManager);
    m_Caches.push_back(cache);
    cache->m_Name = "Shared";
    cache->m_Path = GetCachingRoot("Shared", false);
    cache->m_SpaceLimit = Cache::kUnlimitedSpace;
    cache->ReadCacheIndex(true);
    m_DefaultCache = cache;
    {
        Mutex::AutoLock lock(m_WritingCacheLock);
        m_WritingCache = cache;
    }
    CleanStagingArea();
    m_CompressCachedBundles = true;
}

int32_t CachingManager::AddCache(const char* path, bool readOnly)
{
    const core::string converted = WithForwardSlashes(path);
    Cache* cache = BRUME_NEW(Cache, kMemCachingManager)(kMemCachingManager);
    m_Caches.push_back(cache);
    cache->m_ReadOnly = readOnly;
    cache->m_Name = GetLastPathNameComponent(path != nullptr ? path : "");
    cache->m_Path = converted;
    cache->m_SpaceLimit = Cache::kUnlimitedSpace;
    cache->ReadCacheIndex(true);
    return cache->m_Handle;
}

Cache* CachingManager::FindCacheByHandle(int32_t handle) const
{
    for (Cache* cache : m_Caches)
        if (cache->m_Handle == handle)
            return cache;
    return nullptr;
}

Cache* CachingManager::FindCacheByPath(const char* path) const
{
    const core::string converted = WithForwardSlashes(path);
    for (Cache* cache : m_Caches)
        if (StringCompareIgnoreCase(cache->m_Path.c_str(), converted.c_str()) == 0)
            return cache;
    return nullptr;
}

core::string CachingManager::SetWritingCache(int32_t handle)
{
    Cache* cache = FindCacheByHandle(handle);
    if (cache == nullptr)
        return core::string("The input cache is invalid.");
    if (cache->m_ReadOnly)
        return FormatString("The input cache '%s' is readonly.", cache->m_Path.c_str());
    Mutex::AutoLock lock(m_WritingCacheLock);
    m_WritingCache = cache;
    return core::string();
}

bool CachingManager::LocateVersion(const char* url, const char* name, const Hash128& hash, Cache** outCache,
                                   core::string& outFolder, dynamic_array<core::string>& outFiles)
{
    const core::string relative = GetVersionFolderName(url, name, hash);
    if (relative.empty())
        return false;
    for (Cache* cache : m_Caches)
    {
        if (cache->FindCachedVersion(relative.c_str(), outFolder, outFiles))
        {
            *outCache = cache;
            return true;
        }
    }
    outFolder.clear();
    if (url == nullptr || url[0] == 0 || m_DefaultCache == nullptr || m_WritingCache == nullptr)
        return false;
    const core::string legacy = GetLegacyVersionFolderName(url, hash);
    core::string source(kMemTempAlloc);
    dynamic_array<core::string> files(kMemTempAlloc);
    if (!m_DefaultCache->FindCachedVersion(legacy.c_str(), source, files))
        return false;
    const core::string target = m_WritingCache->GetCachePath(relative.c_str(), false);
    if (!MoveIntoCache(source.c_str(), target.c_str()))
        return false;
    *outCache = m_WritingCache;
    outFolder = target;
    outFiles = files;
    return true;
}

bool CachingManager::IsVersionCached(const char* url, const char* name, const Hash128& hash)
{
    Cache* cache = nullptr;
    core::string folder(kMemTempAlloc);
    dynamic_array<core::string> files(kMemTempAlloc);
    return LocateVersion(url, name, hash, &cache, folder, files);
}

bool CachingManager::MarkAsUsed(const char* url, const char* name, const Hash128& hash)
{
    Cache* cache = nullptr;
    core::string folder(kMemTempAlloc);
    dynamic_array<core::string> files(kMemTempAlloc);
    if (!LocateVersion(url, name, hash, &cache, folder, files))
        return false;
    const int64_t now = CacheTimeNow();
    Cache::WriteVersionInfo(folder.c_str(), files, now);
    cache->TouchVersion(folder, now);
    return true;
}

void CachingManager::UnmarkVersionInUse(const core::string& folder)
{
    for (Cache* cache : m_Caches)
        if (cache->UnmarkInUse(folder))
            return;
}

core::string CachingManager::CreateStagingFolder()
{
    core::string root = GetCachingRoot("Temp", true);
    if (root.empty())
    {
        LOG_ERROR("Failed to get Caching Temp directory!");
        return core::string();
    }
    root.append("/");
    return CreateTemporaryCacheDirectory(root.c_str(), 100);
}

void CachingManager::CleanStagingArea()
{
    const core::string root = GetCachingRoot("Temp", false);
    if (!IsDirectoryCreated(root.c_str()))
        return;
    FileList children;
    GetVirtualFileSystem()->Enumerate(root.c_str(), children, false, 0);
    for (size_t i = 0; i < children.size(); ++i)
    {
        const char* path = children[i].path;
        const core::string lock = PathAppendComponent(path, "__lock");
        // A writer that is still alive holds its lock file.
        if (IsFileCreated(lock.c_str()) && !IsDirectoryCreated(lock.c_str()) && IsFileLocked(path))
            continue;
        DeleteFileOrDirectory(path, true);
    }
}

bool CachingManager::MoveIntoCache(const char* from, const char* to)
{
    if (IsDirectoryCreated(to) && !DeleteFileOrDirectory(to, true))
        return false;
    const core::string parent = DeleteLastPathNameComponent(to);
    if (!IsDirectoryCreated(parent.c_str()))
        CreateCacheFolder(parent.c_str());
    return MoveCacheFolder(from, to);
}

bool CachingManager::MoveCacheFolder(const char* from, const char* to)
{
    if (IsFileOrDirectoryCreated(to))
    {
        LOG_ERROR("Unable to move cache file '%s' to '%s': destination exists", from, to);
        return false;
    }
    FileEntry source(PathToAbsolutePath(from));
    FileEntry target(PathToAbsolutePath(to));
    if (!MoveFileOrDirectory(source, target, 0))
    {
        LOG_ERROR("Unable to move cache file '%s' to '%s': error code - %d", from, to, int(source.lastError));
        return false;
    }
    SetFileFlags(to, 1, 0);
    return true;
}

CachingManager& GetCachingManager()
{
    if (g_CachingManager == nullptr)
    {
        g_CachingManager = BRUME_NEW(CachingManager, kMemCachingManager)();
        g_CachingManager->ResetCaching();
    }
    return *g_CachingManager;
}

bool Cache_IsValid(int32_t handle)
{
    return GetCachingManager().FindCacheByHandle(handle) != nullptr;
}

bool Caching_IsVersionCached(const char* url, const char* name, const Hash128& hash)
{
    return GetCachingManager().IsVersionCached(url, name, hash);
}

bool Caching_MarkAsUsed(const char* url, const char* name, const Hash128& hash)
{
    return GetCachingManager().MarkAsUsed(url, name, hash);
}

int32_t Caching_AddCache(const char* path, bool readOnly)
{
    return GetCachingManager().AddCache(path, readOnly);
}

int32_t Caching_GetCacheByPath(const char* path)
{
    if (path == nullptr || path[0] == 0)
        ScriptingRaiseArgumentException("Invalid empty input cache path.");
    Cache* cache = GetCachingManager().FindCacheByPath(path);
    return cache != nullptr ? cache->m_Handle : -1;
}

void Caching_SetCurrentCacheForWriting(int32_t handle)
{
    const core::string error = GetCachingManager().SetWritingCache(handle);
    if (!error.empty())
        ScriptingRaiseSystemException("InvalidOperationException", "%s", error.c_str());
}
