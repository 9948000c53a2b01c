#include "Modules/AssetBundle/AssetBundleLoadFromStreamAsyncOperation.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/File/Archive/ArchiveStorageReader.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
constexpr uint32_t kCachedBlockSize = 131072;
constexpr const char* kDataFileName = "__data";
constexpr const char* kLockFileName = "__lock";

uint32_t CachedBundleCodec()
{
    return GetCachingManager().GetCompressCachedBundles() ? uint32_t(kCompressionLZ4) : uint32_t(kCompressionNone);
}
} // namespace

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(MemLabelId label)
    : AssetBundleLoadFromAsyncOperation(label), m_CacheFolderName(label)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    DestroyConverter();
    m_LockFile.Close();
    ReleaseCache();
}

void AssetBundleLoadFromStreamAsyncOperation::DestroyConverter()
{
    Mutex::AutoLock lock(m_ConverterMutex);
    if (m_Converter == nullptr)
        return;
    BRUME_DELETE(m_Converter, kMemFile);
    m_Converter = nullptr;
}

void AssetBundleLoadFromStreamAsyncOperation::ReleaseCache()
{
    if (m_CacheToWrite == nullptr)
        return;
    m_CacheToWrite->Release();
    m_CacheToWrite = nullptr;
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    if (GetBundleInstanceId() != 0)
        return 1.0f;
    return 0.1f * PreloadManagerOperation::GetProgress() + 0.9f * m_ConversionProgress;
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int32_t priority)
{
    PreloadManagerOperation::SetPriority(priority);
    Mutex::AutoLock lock(m_ConverterMutex);
    if (m_Converter != nullptr)
        m_Converter->SetThreadPriority(ThreadPriority(priority));
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetArchiveTotalSize() const
{
    return m_Converter != nullptr ? m_Converter->GetSourceTotalSize() : 0;
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedData(const void* bytes, uint64_t size)
{
    if (GetStatus() != kAssetBundleLoadNone || m_Storage != nullptr)
        return false;
    if (m_Converter == nullptr)
    {
        // Made here on the caller's thread: the converter's worker only asks it.
        GetCachingManager();
        Mutex::AutoLock lock(m_ConverterMutex);
        m_Converter = BRUME_NEW(ArchiveStorageConverter, kMemFile)(this, m_ThreadedConversion);
        m_Converter->SetThreadPriority(ThreadPriority(GetPriority()));
    }
    if (bytes != nullptr && size != 0 && m_Converter->AddInput(bytes, size) < 0)
    {
        SetStatus(kAssetBundleLoadDecompressFailed);
        return false;
    }
    m_ConversionProgress = m_Converter->GetProgress();
    m_BytesProcessed.fetch_add(size, std::memory_order_relaxed);
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishStream()
{
    if (GetStatus() != kAssetBundleLoadNone || m_Storage != nullptr)
        return false;
    if (CompleteConversion())
    {
        m_ConversionProgress = 1.0f;
        return true;
    }
    SetStatus(kAssetBundleLoadDecompressFailed);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::CompleteConversion()
{
    if (m_Converter == nullptr)
        return false;
    uint32_t crc = 0;
    const bool finished = m_Converter->Finish(&crc);
    DestroyConverter();
    if (!finished || m_DataPath.empty())
        return false;
    if (m_ExpectedCrc != 0)
    {
        if (crc == 0)
        {
            // Copied unchanged: the CRC is taken over the archive as written.
            if (OpenArchive(PathAppendComponent(m_DataPath.c_str(), kDataFileName).c_str(), 0) != kArchiveOpened)
                return false;
            CloseArchive();
        }
        else if (crc != m_ExpectedCrc)
        {
            const core::string text = FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                                                   m_ExpectedCrc, crc, m_BundleDisplayName.c_str());
            SetStatus(kAssetBundleLoadInvalidCrc, text.c_str());
            return false;
        }
        m_ExpectedCrc = 0;
    }
    if (!CommitToCache())
        return false;
    return OpenArchive(PathAppendComponent(m_DataPath.c_str(), kDataFileName).c_str(), 0) == kArchiveOpened;
}

Cache* AssetBundleLoadFromStreamAsyncOperation::TakeWritingCache()
{
    return GetCachingManager().AcquireWritingCache();
}

bool AssetBundleLoadFromStreamAsyncOperation::OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader)
{
    AssetBundleLoadStatus failure = kAssetBundleLoadCacheFailed;
    const uint32_t codec = CachedBundleCodec();
    if (PrepareCacheStaging(converter, reader, codec) || PrepareMemoryFolder(converter))
    {
        SetFileFlags(m_DataPath.c_str(), 3, 3);
        const core::string lockPath = PathAppendComponent(m_DataPath.c_str(), kLockFileName);
        if (m_LockFile.Open(lockPath.c_str(), FileMode::Write))
        {
            m_LockFile.Lock(LockKind::Exclusive);
            const core::string dataPath = PathAppendComponent(m_DataPath.c_str(), kDataFileName);
            if (converter.Begin(dataPath.c_str(), codec, kCachedBlockSize))
                return true;
            failure = kAssetBundleLoadDecompressFailed;
        }
    }
    SetStatus(failure);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader&)
{
    const dynamic_array<ArchiveNode>* nodes = converter.GetSourceNodes();
    if (nodes != nullptr)
        for (const ArchiveNode& node : *nodes)
            if ((node.flags & NodeFlag_SerializedFile) != 0)
                return true;
    SetStatus(kAssetBundleLoadNotAnAssetBundle);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheStaging(ArchiveStorageConverter& converter,
                                                                  ArchiveStorageReader& reader, uint32_t codec)
{
    if (m_CacheFolderName.empty())
        return false;
    ReleaseCache();
    m_CacheToWrite = TakeWritingCache();
    if (m_CacheToWrite == nullptr)
        return false;
    const core::string final = m_CacheToWrite->GetCachePath(m_CacheFolderName.c_str(), false);
    if (IsFileOrDirectoryCreated(final.c_str()) && !DeleteFileOrDirectory(final.c_str(), true))
    {
        LOG_WARNING("Couldn't remove existing cached file '%s'.", final.c_str());
        return false;
    }
    const uint64_t needed = ArchiveStorageConverter::NeedsConversion(reader.GetBlocks(), codec) ? converter.GetExpectedOutputSize()
                                                                                              : converter.GetSourceTotalSize();
    if (m_CacheToWrite->GetAvailableSpace() >= needed || m_CacheToWrite->FreeSpaceFor(needed))
    {
        const core::string staging = GetCachingManager().CreateStagingFolder();
        if (!staging.empty() && (IsDirectoryCreated(staging.c_str()) || CreateDirectoryRecursive(staging.c_str())))
        {
            m_DataPath = staging;
            m_DataPathInCache = true;
            return true;
        }
        LOG_WARNING("Couldn't create temporary cache directory '%s'!", staging.c_str());
        return false;
    }
    LOG_WARNING("Not enough space in cache to write file '%s'.", final.c_str());
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryFolder(ArchiveStorageConverter& converter)
{
    m_CacheFolderName.clear();
    ReleaseCache();
    VirtualFileSystem* files = GetVirtualFileSystem();
    files->AcquireMemoryFileSystem();
    const dynamic_array<ArchiveNode>* nodes = converter.GetSourceNodes();
    const char* name = nodes != nullptr && !nodes->empty() ? (*nodes)[0].path.c_str() : "BrumeAssetBundle";
    const core::string base = PathAppendComponent("mem:/", name);
    m_DataPath = CreateTemporaryCacheDirectory(base.c_str(), 100);
    if (m_DataPath.empty())
    {
        files->ReleaseMemoryFileSystem();
        return false;
    }
    m_DataPathInCache = false;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::CommitToCache()
{
    if (m_CacheFolderName.empty())
        return true;
    m_LockFile.Lock(LockKind::Release);
    m_LockFile.Close();
    DeleteFileOrDirectory(PathAppendComponent(m_DataPath.c_str(), kLockFileName).c_str(), false);
    if (m_CacheToWrite == nullptr)
        return false;
    const core::string root = m_CacheToWrite->GetCachePath("", true);
    if (root.empty())
    {
        const core::string text = FormatString("Couldn't create cache folder '%s' when caching AssetBundle '%s'.", m_DataPath.c_str(),
                                               m_BundleDisplayName.c_str());
        SetStatus(kAssetBundleLoadCacheFailed, text.c_str());
        return false;
    }
    const core::string final = m_CacheToWrite->GetCachePath(m_CacheFolderName.c_str(), false);
    const core::string parent = DeleteLastPathNameComponent(final.c_str());
    if (!IsDirectoryCreated(parent.c_str()) && !CreateCacheFolder(parent.c_str()))
        return false;
    if (!GetCachingManager().MoveCacheFolder(m_DataPath.c_str(), final.c_str()))
    {
        const core::string text = FormatString("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                                               m_DataPath.c_str(), final.c_str(), m_BundleDisplayName.c_str());
        SetStatus(kAssetBundleLoadCacheFailed, text.c_str());
        return false;
    }
    dynamic_array<core::string> files(kMemTempAlloc);
    files.emplace_back(kDataFileName);
    const uint64_t infoSize = Cache::WriteVersionInfo(final.c_str(), files, CacheTimeNow());
    if (infoSize == 0)
    {
        const core::string text = FormatString("Couldn't write cache header file when caching AssetBundle '%s'.", m_BundleDisplayName.c_str());
        SetStatus(kAssetBundleLoadCacheFailed, text.c_str());
        return false;
    }
    const core::string dataFile = PathAppendComponent(final.c_str(), kDataFileName);
    const uint64_t dataSize = GetFileLength(dataFile.c_str());
    SetFileFlags(dataFile.c_str(), FileFlags::kExcludeFromBackup, FileFlags::kExcludeFromBackup);
    m_CacheToWrite->MarkInUse(final);
    m_CacheToWrite->IndexVersionFolder(final, dataSize + infoSize);
    m_DataPath = final;
    m_DataPathInCache = true;
    ReleaseCache();
    return true;
}

void AssetBundleLoadFromStreamAsyncOperation::Cancel()
{
    SetStatus(kAssetBundleLoadCancelled);
    {
        Mutex::AutoLock lock(m_ConverterMutex);
        if (m_Converter != nullptr)
        {
            m_Converter->Finish(nullptr);
            BRUME_DELETE(m_Converter, kMemFile);
            m_Converter = nullptr;
        }
    }
    ReleaseInFlight();
}

AssetBundleLoadFromCacheAsyncOperation::AssetBundleLoadFromCacheAsyncOperation(MemLabelId label, const char* url)
    : AssetBundleLoadFromStreamAsyncOperation(label), m_CachedBundleName(label), m_Url(url != nullptr ? url : "", label)
{
    m_BundleDisplayName = m_Url;
    m_ThreadedConversion = true;
}

bool AssetBundleLoadFromCacheAsyncOperation::TryLoadFromCache()
{
    if (m_CacheFolderName.empty())
        return false;
    CachingManager& manager = GetCachingManager();
    Cache* cache = nullptr;
    core::string folder(kMemTempAlloc);
    dynamic_array<core::string> files(kMemTempAlloc);
    if (manager.LocateVersion(m_Url.c_str(), m_CachedBundleName.c_str(), m_Hash, &cache, folder, files))
    {
        const int64_t now = CacheTimeNow();
        Cache::WriteVersionInfo(folder.c_str(), files, now);
        cache->TouchVersion(folder, now);
        if (OpenArchive(PathAppendComponent(folder.c_str(), kDataFileName).c_str(), 0) == kArchiveOpened)
        {
            cache->MarkInUse(folder);
            m_DataPath = folder;
            m_DataPathInCache = true;
            return true;
        }
        // Unusable: the next download writes it afresh.
        if (!cache->m_ReadOnly)
            DeleteFileOrDirectory(folder.c_str(), true);
    }
    return false;
}

AssetBundleLoadFromMemoryAsyncOperation::AssetBundleLoadFromMemoryAsyncOperation(MemLabelId label)
    : AssetBundleLoadFromStreamAsyncOperation(label)
{
    m_BundleDisplayName = "Memory";
    m_ThreadedConversion = true;
}

AssetBundle* LoadFromMemory(const void* bytes, uint64_t size, uint32_t crc)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    AssetBundleLoadFromMemoryAsyncOperation* operation =
        BRUME_NEW(AssetBundleLoadFromMemoryAsyncOperation, kMemFile)(kMemFile);
    operation->m_ExpectedCrc = crc;
    if (operation->FeedData(bytes, size))
        operation->FinishStream();
    operation->Complete();
    Object* object = ResolveInstanceId(operation->GetBundleInstanceId(), false);
    operation->Release();
    return object != nullptr && object->Is<AssetBundle>() ? static_cast<AssetBundle*>(object) : nullptr;
}
