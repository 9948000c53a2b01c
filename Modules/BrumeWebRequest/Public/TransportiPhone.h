#pragma once
// Drives the shell's URL connection delegate for each send of a request.
// The delegate's callbacks arrive on the connection queue's thread and
// write the transport's fields, the response record and the download
// handler while the request waits on its null step; only the completion
// takes the request's mutex, and it happens once per send.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "Modules/BrumeWebRequest/Public/BrumeWebRequestTransport.h"

class BrumeWWWConnectionDelegate;

// The web request code of a platform error code.
int32_t MapPlatformErrorCode(int64_t platformCode);

class TransportiPhone : public BrumeWebRequestTransport
{
public:
    ~TransportiPhone() override;
    void Abort() override { AbortWithCode(17); }
    void ReleaseConnection() override;
    void CancelConnection() override;
    int32_t GetErrorCode() override { return m_Code.load(); }
    int32_t Send(const TransportRequest& request) override;
    int32_t GetResultCode() override;
    int64_t GetResponseCode() override;
    bool IsSynchronous() override { return false; }

    // The delegate's entry points.
    void OnConnectionResponse(int64_t status);
    void OnConnectionHeader(const char* name, const char* value);
    void OnConnectionHeadersDone(uint64_t expectedLength);
    void OnConnectionData(const uint8_t* bytes, uint32_t length, uint64_t expectedLength);
    void OnConnectionBodySent(uint64_t totalWritten);
    void OnConnectionFailed(int64_t platformCode);
    void OnConnectionFinished();
    bool ValidateServerCertificate(const uint8_t* der, uint32_t length);
    const uint8_t* PeekUploadData(uint32_t* length);
    void AdvanceUploadData(uint32_t length);

private:
    void AbortWithCode(int32_t code);
    bool TimedOut();
    void CompleteOnce();
    void DestroyDelegate();

    BrumeWebRequest* m_Request = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    DownloadHandler* m_DownloadHandler = nullptr;
    StatusHelper* m_Response = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    // Swapped by sends on the step job while an abort may arrive.
    std::mutex m_DelegateMutex;
    BrumeWWWConnectionDelegate* m_Delegate = nullptr;
    std::atomic<bool> m_Aborted{false};
    bool m_NotifyHandlerAtEnd = false;
    std::atomic<bool> m_CompletionPending{false};
    std::atomic<int32_t> m_Code{0};
    double m_StartTime = 0.0;
    double m_Timeout = 0.0;
};
