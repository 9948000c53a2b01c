#pragma once
// One folder of cached asset-bundle versions: its limits, an index of the
// versions it holds (folder, bytes, last use) ordered by last use, the space
// they take, expiry of versions unused for long and least-recently-used
// eviction. The index is built on a thread of its own ("ReadCacheIndex");
// lookups read the version info files directly and never wait for it.
//
// Folder layout: "<cache>/__info" is the index file ("%llu\n%d\n%llu\n":
// expiry, format 1, oldest last-use time); a version lives in
// "<cache>/<bundle name>/<32 hex digits of its hash>" with an "__info" file
// ("-1", last-use time, file count, one file name a line) and its files.
#include <atomic>
#include <cstdint>
#include <set>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class Cache : public ThreadSharedObject
{
public:
    static constexpr int32_t kDefaultExpiryDelay = 12960000; // 150 days
    static constexpr uint64_t kInitialIndexExpiry = 2147483647;
    static constexpr int64_t kUnlimitedSpace = INT64_MAX;

    struct Version
    {
        core::string path;
        uint64_t size;
        int64_t time;
    };
    struct VersionOlder
    {
        bool operator()(const Version& a, const Version& b) const { return a.time < b.time; }
    };

    // Make with BRUME_NEW(Cache, label)(label); free with Release.
    explicit Cache(MemLabelId label);

    // Expiry becomes now plus the delay, then the index file's first line
    // when there is one. With rebuild the index thread starts over.
    bool ReadCacheIndex(bool rebuild);
    void WriteCacheIndex(bool renewExpiry);
    // m_Path joined with the relative path; with create the folder is made
    // (empty result when that fails).
    core::string GetCachePath(const char* relative, bool create) const;
    bool FindCachedVersion(const char* relative, core::string& outPath, dynamic_array<core::string>& outFiles) const;
    static bool ReadVersionInfo(const char* folder, int64_t* timeOut, dynamic_array<core::string>* filesOut);
    // Bytes written, 0 on failure.
    static uint64_t WriteVersionInfo(const char* folder, const dynamic_array<core::string>& files, int64_t time);
    void IndexVersionFolder(const core::string& folder, uint64_t bytes);
    void TouchVersion(const core::string& folder, int64_t time);
    uint64_t GetAvailableSpace();
    bool FreeSpaceFor(uint64_t needed);
    void MarkInUse(const core::string& folder);
    bool UnmarkInUse(const core::string& folder);

    // Waits for the index thread (tests; the destructor stops it instead).
    void WaitForIndex();
    bool IsIndexDone() const { return m_IndexDone.load(std::memory_order_acquire); }
    int64_t GetSpaceUsed();
    // A copy of the index, least recently used first.
    dynamic_array<Version> GetVersions();

    int32_t m_Handle;
    bool m_ReadOnly = false;
    core::string m_Name;
    core::string m_Path;
    uint64_t m_IndexExpiry = kInitialIndexExpiry;
    int64_t m_SpaceLimit = kUnlimitedSpace;
    int32_t m_ExpiryDelay = kDefaultExpiryDelay;

protected:
    ~Cache() override;

private:
    static void* IndexThreadEntry(void* self);
    void BuildIndex();
    // Call with m_Lock held.
    uint64_t AvailableSpaceLocked();
    void WriteCacheIndexLocked(bool renewExpiry);

    int64_t m_SpaceUsed = 0;
    Thread m_IndexThread;
    Mutex m_Lock;
    std::atomic<bool> m_IndexDone{true};
    std::multiset<Version, VersionOlder> m_Versions;
    std::set<core::string> m_InUse;
};

// An existing folder as it is; else the folder and its parents, made under
// one process-wide mutex.
bool CreateCacheFolder(const char* path);
// Seconds since 1970.
int64_t CacheTimeNow();
// The text of a cache info file split at '\n' without empty pieces, and the
// decimal numbers in it (optional leading blanks and sign, 64-bit, clamped).
void SplitCacheInfoLines(const char* text, size_t length, dynamic_array<core::string>& lines);
int64_t ParseCacheInfoNumber(const core::string& line);
