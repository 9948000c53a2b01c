#pragma once
// Turns an opened bundle archive into a live AssetBundle: the archive is
// opened (with its CRC checked), then the load step on the main thread
// mounts its files under "archive:/", loads its serialized files as streams,
// checks them against the running build and creates and registers the
// bundle. The result is the bundle's instance id, or a status with its
// message. The first status set wins; the in-flight reference the
// constructor takes is given back exactly once, by Complete or Cancel.
#include <atomic>
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Threads/Mutex.h"

class ArchiveStorageReader;
class AssetBundle;

enum AssetBundleLoadStatus : int32_t
{
    kAssetBundleLoadNone = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadInvalidCrc = 2,
    kAssetBundleLoadCacheFailed = 3,
    kAssetBundleLoadNotAnAssetBundle = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadNotCompatible = 6,
    kAssetBundleLoadFilesAlreadyLoaded = 7,
    kAssetBundleLoadReadFailed = 8,
    kAssetBundleLoadDecompressFailed = 9,
};

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    // Results of OpenArchive.
    enum : int32_t
    {
        kArchiveOpened = 0,
        kArchiveUnusable = 1,
        kArchiveFailed = -1,
    };

    explicit AssetBundleLoadFromAsyncOperation(MemLabelId label);

    bool IsDone() override;
    void Perform() override {}
    void IntegrateMainThread() override;
    virtual void Cancel();

    // The first status (and its text, else the default message) wins.
    void SetStatus(AssetBundleLoadStatus status, const char* text = nullptr);
    AssetBundleLoadStatus GetStatus() const { return AssetBundleLoadStatus(m_Status.load(std::memory_order_seq_cst)); }
    core::string GetErrorMessage();
    core::string FormatStatusMessage(int32_t status) const;
    int32_t OpenArchive(const char* path, uint64_t offset);
    bool VerifyCrc();
    bool LoadBundleFromArchive();
    bool CreateAssetBundleObject(const dynamic_array<core::string>& paths);
    void LogFailure();
    // The load step, its error log and the in-flight reference; for callers
    // that drive the operation themselves.
    void Complete();
    int32_t GetBundleInstanceId() const { return m_BundleInstanceId.load(std::memory_order_seq_cst); }

    // "<first node's name without folders and extension>/" for the names the
    // build gives bundle files, else empty; the mount path is "archive:/"
    // followed by it.
    static core::string GetArchiveMountFolder(const char* firstNodePath);
    static core::string GetArchiveMountPath(const char* firstNodePath);
    static bool CheckTypeCompatibility(const core::string& path, const core::string& displayName, core::string& text);
    static bool CheckRuntimeCompatibility(const AssetBundle& bundle, const core::string& displayName, core::string& text);

    core::string m_DataPath;
    bool m_DataPathInCache = false;
    ArchiveStorageReader* m_Storage = nullptr;
    uint32_t m_ExpectedCrc = 0;
    core::string m_BundleDisplayName;
    bool m_EnableCompatibilityChecks = true;

protected:
    ~AssetBundleLoadFromAsyncOperation() override;
    void CloseArchive();
    // Gives the in-flight reference back unless that was done already.
    void ReleaseInFlight();

private:
    // Unloads the listed streams and unmounts the archive after a failure.
    void UndoStreams(const dynamic_array<core::string>& paths);

    std::atomic<int32_t> m_BundleInstanceId{0};
    std::atomic<int32_t> m_Status{kAssetBundleLoadNone};
    std::atomic<bool> m_InFlightReleased{false};
    core::string m_ErrorMessage;
    Mutex m_ErrorMutex;
};
