#pragma once
// Reads local files ("file:///path", "file://localhost/path",
// "file://127.0.0.1/path") synchronously on the request's step job, in
// 32 KiB pieces straight into the download handler.
#include <atomic>

#include "Modules/BrumeWebRequest/Public/BrumeWebRequestTransport.h"

// True for URLs that name a local file.
bool IsLocalFileUrl(const char* url);
// The file path of a local-file URL; other text is returned unchanged.
core::string GetLocalFilePath(const char* url);

class TransportVFS : public BrumeWebRequestTransport
{
public:
    void Abort() override { m_Aborted.store(true); }
    void ReleaseConnection() override {}
    void CancelConnection() override {}
    int32_t GetErrorCode() override;
    int32_t Send(const TransportRequest& request) override;
    int32_t GetResultCode() override { return 0; }
    int64_t GetResponseCode() override { return m_Status; }
    bool IsSynchronous() override { return true; }

private:
    std::atomic<bool> m_Aborted{false};
    int64_t m_Status = 0;
};
