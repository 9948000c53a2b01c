#pragma once
// The engine's bundle cache as the bundle steps use it: the cache in the
// persistent data folder made the one written to, and the download size of
// a set of bundles added up and put into words for the confirmation.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"

namespace game
{
class BundleInfo;

struct BundleCache
{
    static core::string GetPersistentPath();
    // Creates the folder when missing, adds it as a cache unless the engine
    // knows it and makes it the cache written to; false without a folder.
    static bool Setup();
    // Sizes widened to 64 bits; a negative size from the list counts as 0.
    static int64_t TotalSize(BundleInfo* const* entries, int32_t count);
    // "<n> B" up to 1000 bytes, else KB, MB or GB with two decimals (1024
    // steps); four or more steps fall back to bytes.
    static core::string FormatSize(uint64_t bytes);
    // Deletes what the bundle cache stored in the persistent data folder:
    // its index and every version folder ("<bundle>/<32 hex digits>" with
    // its info file), then bundle folders left empty. Everything else there
    // (the local database, the preferences, the error file) stays.
    static void ClearAll();
    static void ClearIn(const core::string& cacheFolder);
    // ClearAll when the cache holds the entry's version, located the way the
    // cache names it (never a path built from the downloaded name).
    static void ClearIfCached(BundleInfo* entry);
};
} // namespace game
