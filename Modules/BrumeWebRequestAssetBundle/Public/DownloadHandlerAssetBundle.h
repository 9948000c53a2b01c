#pragma once
// Streams a downloaded bundle into the bundle cache through a load-from-cache
// operation instead of keeping the body; a version already cached ends the
// request at once without a transfer. The script takes the loaded bundle
// from the handler once the request is done.
#include <cstdint>

#include "Modules/BrumeWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Runtime/Utilities/Hash128.h"

class AssetBundle;
class AssetBundleLoadFromCacheAsyncOperation;

enum BundleHandlerState : int32_t
{
    kBundleHandlerFailed = -1,
    kBundleHandlerCreated = 0,
    kBundleHandlerDownloading = 1,
    kBundleHandlerReady = 2,
    kBundleHandlerTaken = 3,
};

class DownloadHandlerAssetBundle : public DownloadHandler
{
public:
    // The cache location is the name (or the URL's last component) without
    // extension and the hash; a CRC of 0 checks nothing.
    static DownloadHandlerAssetBundle* Create(const char* url, const char* name, const Hash128& hash, uint32_t crc,
                                              ScriptingObjectPtr wrapper = nullptr);

    uint32_t OnReceiveData(const void* bytes, uint32_t length) override;
    void OnReceiveContentLength(uint64_t) override {}
    void OnCompleteContent() override;
    const uint8_t* GetData() override { return nullptr; }
    uint64_t GetStoredSize() override { return GetDataLength(); }
    uint64_t GetDataLength() override;
    float GetProgress() override;
    int32_t OnStart() override;
    void OnAbort() override;
    bool IsDone() override;
    int32_t GetErrorCode() override;

    // Main thread, once the request is done: the bundle, loaded on the first
    // call; null after a failure.
    AssetBundle* TakeBundle();
    BundleHandlerState GetState() const { return m_State; }

protected:
    ~DownloadHandlerAssetBundle() override;

private:
    DownloadHandlerAssetBundle() = default;
    void ReleaseOperation();

    AssetBundleLoadFromCacheAsyncOperation* m_Operation = nullptr;
    AssetBundle* m_Bundle = nullptr;
    BundleHandlerState m_State = kBundleHandlerCreated;

    template<typename T>
    friend void BrumeDeleteWithLabel(T* ptr, MemLabelId label);
};

// Registers the handler's internal calls (Runtime/Export/
// WebRequestAssetBundleBindings.h); the module does it when it initialises.
void RegisterWebRequestAssetBundleBindings();
