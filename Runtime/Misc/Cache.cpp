#include "Runtime/Misc/Cache.h"

#include <cinttypes>
#include <climits>
#include <ctime>
#include <map>

#include "Runtime/File/File.h"
#include "Runtime/File/FileList.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
std::atomic<int32_t> g_NextCacheHandle{0};

constexpr const char* kInfoFileName = "__info";
constexpr int32_t kFormatVersion = 1;

core::string InfoPath(const char* folder)
{
    return PathAppendComponent(folder, kInfoFileName);
}

// Opens (create, truncate; five tries 0.2 s apart), flags and writes an info
// file. The text's length when all of it was written, else 0.
uint64_t WriteInfoFile(const char* folder, const core::string& text)
{
    const core::string path = InfoPath(folder);
    File file;
    if (!file.Open(path.c_str(), FileMode::Write, FileOpenOptions::kRetryWhenBusy))
        return 0;
    SetFileFlags(path.c_str(), 10, 10);
    const bool written = file.Write(text.c_str(), text.size());
    file.Close();
    return written ? text.size() : 0;
}

// Sums the sizes of the files directly inside each folder below `folder`
// (the top level lists folders only); folders holding bytes are recorded.
void ScanFolder(const core::string& folder, bool topLevel, std::map<core::string, uint64_t>& out, int depth)
{
    // Deeper than any layout this cache writes; a cycle cannot recurse for ever.
    if (depth > 32)
        return;
    FileList children;
    if (!GetVirtualFileSystem()->Enumerate(folder.c_str(), children, false, 0))
        return;
    uint64_t sum = 0;
    for (size_t i = 0; i < children.size(); ++i)
    {
        const FileListItem& item = children[i];
        if (item.isSymbolicLink)
            continue;
        if (item.isDirectory)
            ScanFolder(core::string(item.path, kMemFile), false, out, depth + 1);
        else if (!topLevel)
            sum += GetFileLength(item.path);
    }
    if (sum != 0)
        out[folder] = sum;
}
Mutex& FolderCreationMutex()
{
    static Mutex mutex;
    return mutex;
}
} // namespace

bool CreateCacheFolder(const char* path)
{
    if (IsDirectoryCreated(path))
        return true;
    Mutex::AutoLock lock(FolderCreationMutex());
    return IsDirectoryCreated(path) || CreateDirectoryRecursive(path);
}

int64_t CacheTimeNow()
{
    return int64_t(time(nullptr));
}

void SplitCacheInfoLines(const char* text, size_t length, dynamic_array<core::string>& lines)
{
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == '\n')
        {
            if (i > start)
                lines.emplace_back(text + start, i - start, kMemFile);
            start = i + 1;
        }
    }
}

int64_t ParseCacheInfoNumber(const core::string& line)
{
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + uint64_t(*p - '0');
        if (value > uint64_t(INT64_MAX))
            return negative ? INT64_MIN : INT64_MAX;
    }
    return negative ? -int64_t(value) : int64_t(value);
}

Cache::Cache(MemLabelId label)
    : ThreadSharedObject(label), m_Handle(g_NextCacheHandle.fetch_add(1, std::memory_order_relaxed)), m_Name(label),
      m_Path(label)
{
}

Cache::~Cache()
{
    // A running scan stops after its current folder.
    m_IndexDone.store(true, std::memory_order_release);
    // Joined even when it has finished: an unjoined thread keeps its stack.
    m_IndexThread.WaitForExit(true);
}

bool Cache::ReadCacheIndex(bool rebuild)
{
    m_IndexExpiry = uint64_t(CacheTimeNow() + m_ExpiryDelay);
    core::string text(kMemTempAlloc);
    if (ReadAllBytes(InfoPath(m_Path.c_str()).c_str(), text))
    {
        dynamic_array<core::string> lines(kMemTempAlloc);
        SplitCacheInfoLines(text.c_str(), text.size(), lines);
        if (!lines.empty())
            m_IndexExpiry = uint64_t(ParseCacheInfoNumber(lines[0]));
    }
    if (!rebuild)
    {
        m_IndexDone.store(true, std::memory_order_release);
        return true;
    }
    // The previous scan, finished or not, is joined before the next starts.
    m_IndexDone.store(true, std::memory_order_release);
    m_IndexThread.WaitForExit(true);
    m_IndexDone.store(false, std::memory_order_release);
    {
        Mutex::AutoLock lock(m_Lock);
        m_Versions.clear();
        m_SpaceUsed = 0;
    }
    m_IndexThread.SetName("ReadCacheIndex");
    m_IndexThread.Run(IndexThreadEntry, this);
    return true;
}

void* Cache::IndexThreadEntry(void* self)
{
    static_cast<Cache*>(self)->BuildIndex();
    return nullptr;
}

void Cache::BuildIndex()
{
    std::map<core::string, uint64_t> folders;
    ScanFolder(m_Path, true, folders, 0);
    for (const auto& folder : folders)
    {
        if (m_IndexDone.load(std::memory_order_acquire) || m_IndexThread.IsQuitSignaled())
            break;
        IndexVersionFolder(folder.first, folder.second);
    }
    Mutex::AutoLock lock(m_Lock);
    WriteCacheIndexLocked(false);
    m_IndexDone.store(true, std::memory_order_release);
}

void Cache::WaitForIndex()
{
    m_IndexThread.WaitForExit(false);
}

void Cache::WriteCacheIndex(bool renewExpiry)
{
    Mutex::AutoLock lock(m_Lock);
    WriteCacheIndexLocked(renewExpiry);
}

void Cache::WriteCacheIndexLocked(bool renewExpiry)
{
    if (m_ReadOnly || !IsDirectoryCreated(m_Path.c_str()))
        return;
    if (renewExpiry)
        m_IndexExpiry = uint64_t(CacheTimeNow() + m_ExpiryDelay);
    const unsigned long long oldest = m_Versions.empty() ? 0ull : (unsigned long long)m_Versions.begin()->time;
    const core::string text = FormatString("%llu\n%d\n%llu\n", (unsigned long long)m_IndexExpiry, kFormatVersion, oldest);
    WriteInfoFile(m_Path.c_str(), text);
}

core::string Cache::GetCachePath(const char* relative, bool create) const
{
    core::string path = relative == nullptr || relative[0] == 0 ? core::string(m_Path, kMemString)
                                                                : StringJoinWithSeparator(m_Path.c_str(), "/", relative);
    if (create && !CreateCacheFolder(path.c_str()))
        return core::string();
    return path;
}

bool Cache::FindCachedVersion(const char* relative, core::string& outPath, dynamic_array<core::string>& outFiles) const
{
    outFiles.clear();
    outPath = GetCachePath(relative, false);
    return !outPath.empty() && ReadVersionInfo(outPath.c_str(), nullptr, &outFiles);
}

bool Cache::ReadVersionInfo(const char* folder, int64_t* timeOut, dynamic_array<core::string>* filesOut)
{
    core::string text(kMemTempAlloc);
    if (!ReadAllBytes(InfoPath(folder).c_str(), text))
        return false;
    dynamic_array<core::string> lines(kMemTempAlloc);
    SplitCacheInfoLines(text.c_str(), text.size(), lines);
    if (lines.empty() || ParseCacheInfoNumber(lines[0]) >= 0)
        return false;
    if (lines.size() > 1 && timeOut != nullptr)
        *timeOut = ParseCacheInfoNumber(lines[1]);
    if (lines.size() < 3)
        return false;
    if (filesOut == nullptr)
        return true;
    const int64_t count = ParseCacheInfoNumber(lines[2]);
    const uint64_t following = lines.size() - 3;
    // A negative count, or more names than the file holds, is no list:
    // checked before anything is sized by it.
    if (count < 0 || uint64_t(count) > following || following == 0)
        return false;
    filesOut->clear();
    for (int64_t i = 0; i < count; ++i)
        filesOut->push_back(lines[size_t(3 + i)]);
    return true;
}

uint64_t Cache::WriteVersionInfo(const char* folder, const dynamic_array<core::string>& files, int64_t time)
{
    core::string text(kMemTempAlloc);
    text = FormatString("%i\n%lld\n%i\n", -1, (long long)time, int(files.size()));
    for (const core::string& name : files)
    {
        text.append(name);
        text.append("\n");
    }
    return WriteInfoFile(folder, text);
}

void Cache::IndexVersionFolder(const core::string& folder, uint64_t bytes)
{
    int64_t time = 0;
    // Without a valid info file the version is indexed at time 0: first to go.
    if (!ReadVersionInfo(folder.c_str(), &time, nullptr))
        time = 0;
    if (time > 0 && time < CacheTimeNow() - m_ExpiryDelay)
    {
        DeleteFileOrDirectory(folder.c_str(), true);
        return;
    }
    Mutex::AutoLock lock(m_Lock);
    m_SpaceUsed += int64_t(bytes);
    m_Versions.insert(Version{core::string(folder, kMemFile), bytes, time > 0 ? time : 0});
}

void Cache::TouchVersion(const core::string& folder, int64_t time)
{
    Mutex::AutoLock lock(m_Lock);
    for (auto it = m_Versions.begin(); it != m_Versions.end(); ++it)
    {
        if (it->path == folder)
        {
            Version moved = *it;
            m_Versions.erase(it);
            moved.time = time;
            m_Versions.insert(std::move(moved));
            return;
        }
    }
}

uint64_t Cache::AvailableSpaceLocked()
{
    uint64_t available = m_SpaceUsed < m_SpaceLimit ? uint64_t(m_SpaceLimit - m_SpaceUsed) : 0;
    uint64_t volume = 0;
    if (IsDirectoryCreated(m_Path.c_str()) && GetVirtualFileSystem()->GetAvailableDiskSpace(m_Path.c_str(), &volume) &&
        volume < available)
        available = volume;
    return available;
}

uint64_t Cache::GetAvailableSpace()
{
    Mutex::AutoLock lock(m_Lock);
    return AvailableSpaceLocked();
}

bool Cache::FreeSpaceFor(uint64_t needed)
{
    Mutex::AutoLock lock(m_Lock);
    uint64_t available = AvailableSpaceLocked();
    auto it = m_Versions.begin();
    while (available < needed && it != m_Versions.end())
    {
        const char* path = it->path.c_str();
        if (!IsDirectoryCreated(path) || m_InUse.count(it->path) != 0 || IsFileLocked(path) ||
            !DeleteFileOrDirectory(path, true))
        {
            ++it;
            continue;
        }
        m_SpaceUsed -= int64_t(it->size);
        available += it->size;
        it = m_Versions.erase(it);
    }
    return available >= needed;
}

void Cache::MarkInUse(const core::string& folder)
{
    Mutex::AutoLock lock(m_Lock);
    m_InUse.insert(core::string(folder, kMemFile));
}

bool Cache::UnmarkInUse(const core::string& folder)
{
    Mutex::AutoLock lock(m_Lock);
    return m_InUse.erase(folder) != 0;
}

int64_t Cache::GetSpaceUsed()
{
    Mutex::AutoLock lock(m_Lock);
    return m_SpaceUsed;
}

dynamic_array<Cache::Version> Cache::GetVersions()
{
    Mutex::AutoLock lock(m_Lock);
    dynamic_array<Version> out(kMemTempAlloc);
    for (const Version& version : m_Versions)
        out.push_back(version);
    return out;
}
