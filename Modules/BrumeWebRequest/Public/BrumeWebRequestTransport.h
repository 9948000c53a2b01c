#pragma once
// What a web request hands a transport for one send, and the operations it
// drives the transport with. A synchronous transport's Send returns when the
// exchange is over; an asynchronous one whose Send answered 0 reports the end
// exactly once through BrumeWebRequest::OnTransportComplete, from any thread.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"

class BrumeWebRequest;
class CertificateHandler;
class DownloadHandler;
class HeaderHelper;
class StatusHelper;
class UploadHandler;

enum BrumeWebRequestMethod : int32_t
{
    kWebRequestGet = 0,
    kWebRequestPost = 1,
    kWebRequestPut = 2,
    kWebRequestHead = 3,
    kWebRequestCustom = 4,
};

struct TransportRequest
{
    core::string url;
    uint64_t timeoutMs = 0;
    int32_t method = kWebRequestGet;
    core::string customMethod;
    bool chunked = false;
    // Carried for transports that want them; neither of ours reads them.
    bool useHttpContinue = true;
    bool reserved = false;
    const HeaderHelper* headers = nullptr;
    UploadHandler* uploadHandler = nullptr;
    DownloadHandler* downloadHandler = nullptr;
    StatusHelper* response = nullptr;
    CertificateHandler* certificateHandler = nullptr;
    BrumeWebRequest* request = nullptr;
};

class BrumeWebRequestTransport
{
public:
    virtual ~BrumeWebRequestTransport() = default;
    virtual void Abort() = 0;
    virtual void ReleaseConnection() = 0;
    virtual void CancelConnection() = 0;
    virtual int32_t GetErrorCode() = 0;
    virtual int32_t Send(const TransportRequest& request) = 0;
    virtual int32_t GetResultCode() = 0;
    virtual int64_t GetResponseCode() = 0;
    virtual bool IsSynchronous() = 0;
};
