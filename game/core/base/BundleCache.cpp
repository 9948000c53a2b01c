#include "game/core/base/BundleCache.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "Runtime/File/FileList.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/Hash128.h"
#include "game/core/base/BundleList.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/Caching.h"
#include "scripting-api/Core/StringFormatter.h"

namespace game
{
core::string BundleCache::GetPersistentPath()
{
    const std::string path = BrumeEngine::ToUTF8(BrumeEngine::Application::get_persistentDataPath());
    return core::string(path.c_str(), path.size());
}

bool BundleCache::Setup()
{
    const core::string folder = GetPersistentPath();
    if (folder.empty())
        return false;
    if (!IsDirectoryCreated(folder.c_str()))
        CreateDirectoryRecursive(folder.c_str());
    if (!IsDirectoryCreated(folder.c_str()))
        return false;
    sys::String* path = sys::String::NewUTF8(folder.c_str());
    BrumeEngine::Cache cache = BrumeEngine::Caching::GetCacheByPath(path);
    if (!cache.get_valid())
        cache = BrumeEngine::Caching::AddCache(path);
    BrumeEngine::Caching::set_currentCacheForWriting(cache);
    return true;
}

int64_t BundleCache::TotalSize(BundleInfo* const* entries, int32_t count)
{
    int64_t total = 0;
    if (entries == nullptr)
        return 0;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i] != nullptr && entries[i]->number1 > 0)
            total += entries[i]->number1;
    return total;
}

core::string BundleCache::FormatSize(uint64_t bytes)
{
    char text[64];
    if (bytes <= 1000)
    {
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
        return core::string(text);
    }
    double x = static_cast<double>(bytes);
    int divisions = 0;
    while (x > 1000.0)
    {
        x *= 0.0009765625;
        ++divisions;
    }
    static const char* const kUnits[] = {"KB", "MB", "GB"};
    if (divisions > 3)
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    else
        std::snprintf(text, sizeof text, "%.2f %s", x, kUnits[divisions - 1]);
    return core::string(text);
}
namespace
{
constexpr const char* kInfoFile = "__info";

bool IsVersionFolderName(const core::string& name)
{
    if (name.size() != 32)
        return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

core::string Child(const core::string& folder, const core::string& name)
{
    core::string path = folder;
    path += "/";
    path += name;
    return path;
}

core::string LastComponent(const core::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == core::string::npos ? path : path.substr(slash + 1);
}
} // namespace

void BundleCache::ClearIn(const core::string& cacheFolder)
{
    if (cacheFolder.empty() || !IsDirectoryCreated(cacheFolder.c_str()))
        return;
    std::set<core::string> bundles;
    GetFolderContentsAtPath(cacheFolder.c_str(), FileListFilter::kSkipHiddenFiles | FileListFilter::kSkipVisibleFiles,
                            bundles, FolderNaming::FullPath);
    for (const core::string& bundle : bundles)
    {
        std::set<core::string> versions;
        GetFolderContentsAtPath(bundle.c_str(), FileListFilter::kSkipHiddenFiles | FileListFilter::kSkipVisibleFiles,
                                versions, FolderNaming::FullPath);
        for (const core::string& version : versions)
            if (IsVersionFolderName(LastComponent(version)) && IsFileCreated(Child(version, kInfoFile).c_str()))
                DeleteFileOrDirectoryRecursive(version.c_str());
        std::set<core::string> left;
        GetFolderContentsAtPath(bundle.c_str(), 0, left, FolderNaming::FullPath);
        if (left.empty())
            DeleteFileOrDirectory(bundle.c_str(), false);
    }
    DeleteFileOrDirectory(Child(cacheFolder, kInfoFile).c_str(), false);
}

void BundleCache::ClearAll()
{
    ClearIn(GetPersistentPath());
}

void BundleCache::ClearIfCached(BundleInfo* entry)
{
    if (entry == nullptr)
        return;
    const std::string url = entry->url != nullptr ? BrumeEngine::ToUTF8(entry->url.Get()) : std::string();
    const std::string name = entry->name != nullptr ? BrumeEngine::ToUTF8(entry->name.Get()) : std::string();
    const BrumeEngine::Hash128 hash = entry->GetHash();
    ::Hash128 native;
    static_assert(sizeof(native) == sizeof(hash), "one hash layout");
    std::memcpy(&native, &hash, sizeof native);
    // Empty for names that could leave the cache folder.
    const core::string version = GetVersionFolderName(url.c_str(), name.c_str(), native);
    if (version.empty())
        return;
    if (IsDirectoryCreated(Child(GetPersistentPath(), version).c_str()))
        ClearAll();
}
} // namespace game
