#pragma once
// Bundles that arrive as bytes (a download, or a script's byte array): the
// pieces go through the archive converter into a data folder, either a
// staging folder of the bundle cache that is moved into the version folder
// once complete, or a folder under "mem:/"; the result is opened by the
// load step. The cache variant first tries a version already cached.
#include <atomic>
#include <cstdint>

#include "Modules/AssetBundle/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/File/Archive/ArchiveStorageConverter.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/Hash128.h"

class Cache;

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    explicit AssetBundleLoadFromStreamAsyncOperation(MemLabelId label);

    float GetProgress() override;
    void SetPriority(int32_t priority) override;
    void Cancel() override;
    virtual bool TryLoadFromCache() { return false; }
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;
    bool OnDirectoryRead(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;

    bool FeedData(const void* bytes, uint64_t size);
    bool FinishStream();
    uint64_t GetArchiveTotalSize() const;
    // The bytes FeedData has taken so far.
    uint64_t GetBytesProcessed() const { return m_BytesProcessed.load(std::memory_order_relaxed); }

    core::string m_CacheFolderName;
    bool m_ThreadedConversion = false;

protected:
    ~AssetBundleLoadFromStreamAsyncOperation() override;
    // The writing cache, with one reference, for the converter's worker.
    Cache* TakeWritingCache();

private:
    bool CompleteConversion();
    bool PrepareCacheStaging(ArchiveStorageConverter& converter, ArchiveStorageReader& reader, uint32_t codec);
    bool PrepareMemoryFolder(ArchiveStorageConverter& converter);
    bool CommitToCache();
    void DestroyConverter();
    void ReleaseCache();

    Cache* m_CacheToWrite = nullptr;
    ArchiveStorageConverter* m_Converter = nullptr;
    float m_ConversionProgress = 0.0f;
    std::atomic<uint64_t> m_BytesProcessed{0};
    File m_LockFile;
    Mutex m_ConverterMutex;
};

class AssetBundleLoadFromCacheAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    AssetBundleLoadFromCacheAsyncOperation(MemLabelId label, const char* url);
    bool TryLoadFromCache() override;

    core::string m_CachedBundleName;
    Hash128 m_Hash;
    core::string m_Url;
};

class AssetBundleLoadFromMemoryAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    explicit AssetBundleLoadFromMemoryAsyncOperation(MemLabelId label);
};

// Loads a bundle from bytes at once: null for no bytes, or when the load
// failed (the failure is logged, a cancellation excepted).
AssetBundle* LoadFromMemory(const void* bytes, uint64_t size, uint32_t crc);
