#include "game/core/base/BundleCache.h"

#include <cstdio>

#include "Runtime/File/FileUtilities.h"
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
} // namespace game
