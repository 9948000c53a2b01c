#include "Modules/BrumeWebRequest/Public/TransportiPhone.h"

#include "Classes/Brume/WWWConnection.h"
#include "Modules/BrumeWebRequest/Public/BrumeWebRequest.h"
#include "Modules/BrumeWebRequest/Public/CertificateHandler/CertificateHandler.h"
#include "Modules/BrumeWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/BrumeWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/StartupClock.h"
#include "tls/TLS.h"

namespace
{
TransportiPhone& Of(void* udata)
{
    return *static_cast<TransportiPhone*>(udata);
}

const WWWConnectionCallbacks kCallbacks = {
    [](void* udata, int64_t status) { Of(udata).OnConnectionResponse(status); },
    [](void* udata, const char* name, const char* value) { Of(udata).OnConnectionHeader(name, value); },
    [](void* udata, uint64_t length) { Of(udata).OnConnectionHeadersDone(length); },
    [](void* udata, const uint8_t* bytes, uint32_t length, uint64_t expected) {
        Of(udata).OnConnectionData(bytes, length, expected);
    },
    [](void* udata, int64_t code) { Of(udata).OnConnectionFailed(code); },
    [](void* udata) { Of(udata).OnConnectionFinished(); },
    [](void* udata, uint64_t total) { Of(udata).OnConnectionBodySent(total); },
    [](void* udata, uint32_t* length) { return Of(udata).PeekUploadData(length); },
    [](void* udata, uint32_t length) { Of(udata).AdvanceUploadData(length); },
    [](void* udata, const uint8_t* der, uint32_t length) { return Of(udata).ValidateServerCertificate(der, length); },
};
} // namespace

int32_t MapPlatformErrorCode(int64_t code)
{
    switch (code)
    {
        case -999: return kWebErrorAborted;
        case -1001: return kWebErrorTimeout;
        case -1002: return kWebErrorMalformattedUrl;
        case -1003: return kWebErrorCannotResolveHost;
        case -1004: return kWebErrorCannotConnectToHost;
        case -1007: return kWebErrorTooManyRedirects;
        case -1009: return kWebErrorNoInternetConnection;
        case -1010: return kWebErrorInvalidRedirect;
        case -1015:
        case -1016: return kWebErrorUnrecognizedContentEncoding;
        case -1102: return kWebErrorReadError;
        case -1200: return kWebErrorSSLCannotConnect;
        case -1201:
        case -1202:
        case -1203:
        case -1204:
        case -1205:
        case -1206: return kWebErrorSSLCertificateError;
        case -3003: return kWebErrorWriteError;
        case -72007: return kWebErrorTimeout;
        case 300: return kWebErrorSSLNotSupported;
        case 303: return kWebErrorHeaderNameContainsInvalidCharacters;
        case 305: return kWebErrorMalformattedUrl;
        case 306: return kWebErrorCannotResolveProxy;
        case 122: return kWebErrorLoginFailed;
        default: return kWebErrorUnknown;
    }
}

TransportiPhone::~TransportiPhone()
{
    DestroyDelegate();
}

void TransportiPhone::DestroyDelegate()
{
    BrumeWWWConnectionDelegate* delegate = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_DelegateMutex);
        std::swap(delegate, m_Delegate);
    }
    // Outside the lock: destruction waits for a callback that may abort.
    if (delegate != nullptr)
        WWWConnectionDestroy(delegate);
}

void TransportiPhone::ReleaseConnection()
{
    DestroyDelegate();
}

void TransportiPhone::CancelConnection()
{
    std::lock_guard<std::mutex> lock(m_DelegateMutex);
    if (m_Delegate != nullptr)
        WWWConnectionAbort(m_Delegate);
}

int32_t TransportiPhone::GetResultCode()
{
    return GetResponseCode() > 399 ? kWebErrorGenericHttpError : m_Code.load();
}

int64_t TransportiPhone::GetResponseCode()
{
    if (m_Response == nullptr)
        return 0;
    Mutex::AutoLock lock(m_Request->GetResponseMutex());
    return m_Response->GetCode();
}

int32_t TransportiPhone::Send(const TransportRequest& request)
{
    if (m_Aborted.load())
        return kWebErrorAborted;
    // The previous hop's connection goes first: none of its callbacks may
    // run once this send is pending.
    DestroyDelegate();
    m_Request = request.request;
    const char* method = "unknown";
    switch (request.method)
    {
        case kWebRequestGet: method = "GET"; break;
        case kWebRequestPost: method = "POST"; break;
        case kWebRequestPut: method = "PUT"; break;
        case kWebRequestHead: method = "HEAD"; break;
        case kWebRequestCustom: method = request.customMethod.c_str(); break;
        default: break;
    }
    m_StartTime = StartupClockSeconds();
    m_Timeout = double(request.timeoutMs) / 1000.0;

    ConnectionHeaderDictionary headers;
    for (const WebHeader& header : request.headers->GetHeaders())
        headers.emplace_back(header.name.c_str(), header.value.c_str());

    m_UploadHandler = request.uploadHandler;
    m_DownloadHandler = request.downloadHandler;
    m_Response = request.response;
    m_CertificateHandler = request.certificateHandler;
    m_NotifyHandlerAtEnd = m_DownloadHandler != nullptr && request.timeoutMs == UINT64_MAX;
    m_CompletionPending.store(true);

    BrumeWWWConnectionDelegate* delegate =
        WWWConnectionCreate(&kCallbacks, this, method, headers, request.url.c_str());

    dynamic_array<uint8_t> body(kMemTempAlloc);
    uint32_t bodyLength = 0;
    if (m_UploadHandler != nullptr)
    {
        const uint64_t remaining = m_UploadHandler->GetRemaining();
        bodyLength = uint32_t(remaining > UINT32_MAX ? UINT32_MAX : remaining);
        if (!request.chunked && bodyLength != 0)
        {
            body.resize_uninitialized(bodyLength);
            uint32_t filled = 0;
            while (filled < bodyLength)
            {
                const uint32_t read = m_UploadHandler->Read(body.data() + filled, 1, bodyLength - filled);
                if (read == UINT32_MAX)
                {
                    m_CompletionPending.store(false);
                    WWWConnectionDestroy(delegate);
                    return kWebErrorAborted;
                }
                if (read == 0)
                    break;
                filled += read;
            }
            bodyLength = filled;
        }
    }
    const uint64_t seconds = request.timeoutMs == UINT64_MAX ? UINT64_MAX : request.timeoutMs / 1000;
    WWWConnectionStart(delegate, request.chunked ? nullptr : body.data(), bodyLength, seconds,
                       m_CertificateHandler != nullptr);
    {
        // Published once started; an abort that came meanwhile stops it here.
        std::lock_guard<std::mutex> lock(m_DelegateMutex);
        m_Delegate = delegate;
        if (m_Aborted.load())
            WWWConnectionAbort(delegate);
    }
    return kWebErrorOK;
}

void TransportiPhone::CompleteOnce()
{
    if (m_CompletionPending.exchange(false))
        m_Request->OnTransportComplete(m_Code.load());
}

void TransportiPhone::AbortWithCode(int32_t code)
{
    m_Code.store(code);
    if (!m_Aborted.exchange(true))
    {
        std::lock_guard<std::mutex> lock(m_DelegateMutex);
        if (m_Delegate != nullptr)
            WWWConnectionAbort(m_Delegate);
    }
    CompleteOnce();
}

bool TransportiPhone::TimedOut()
{
    if (m_Timeout > 0.0 && StartupClockSeconds() - m_StartTime >= m_Timeout)
    {
        AbortWithCode(kWebErrorTimeout);
        return true;
    }
    return false;
}

void TransportiPhone::OnConnectionResponse(int64_t status)
{
    {
        Mutex::AutoLock lock(m_Request->GetResponseMutex());
        m_Response->SetCode(status);
    }
    if (status >= 400)
        m_Code.store(kWebErrorGenericHttpError);
}

void TransportiPhone::OnConnectionHeader(const char* name, const char* value)
{
    Mutex::AutoLock lock(m_Request->GetResponseMutex());
    m_Response->headers.SetHeader(name, value, false);
}

void TransportiPhone::OnConnectionHeadersDone(uint64_t expectedLength)
{
    if (m_DownloadHandler != nullptr)
    {
        {
            Mutex::AutoLock lock(m_Request->GetResponseMutex());
            m_DownloadHandler->OnReceiveResponseHeaders(m_Response->headers);
        }
        m_DownloadHandler->m_HeadersReceived.store(true);
    }
    bool followable = false;
    {
        Mutex::AutoLock lock(m_Request->GetResponseMutex());
        followable = m_Response->IsFollowableRedirect();
    }
    if (followable)
    {
        CompleteOnce();
        return;
    }
    if (expectedLength != 0 && m_DownloadHandler != nullptr)
        m_DownloadHandler->OnReceiveContentLength(expectedLength);
}

void TransportiPhone::OnConnectionData(const uint8_t* bytes, uint32_t length, uint64_t expectedLength)
{
    if (m_Aborted.load() || TimedOut())
        return;
    {
        Mutex::AutoLock lock(m_Request->GetResponseMutex());
        if (m_Response->IsFollowableRedirect())
            return;
    }
    if (m_DownloadHandler != nullptr)
    {
        m_DownloadHandler->OnReceiveContentLength(expectedLength);
        m_DownloadHandler->OnReceiveData(bytes, length);
    }
}

void TransportiPhone::OnConnectionBodySent(uint64_t totalWritten)
{
    if (TimedOut())
        return;
    if (m_UploadHandler != nullptr)
        m_UploadHandler->OnBytesSent(totalWritten);
}

void TransportiPhone::OnConnectionFailed(int64_t platformCode)
{
    m_Code.store(MapPlatformErrorCode(platformCode));
}

void TransportiPhone::OnConnectionFinished()
{
    if (m_NotifyHandlerAtEnd)
    {
        m_NotifyHandlerAtEnd = false;
        m_DownloadHandler->OnCompleteContent();
    }
    m_DownloadHandler = nullptr;
    CompleteOnce();
}

bool TransportiPhone::ValidateServerCertificate(const uint8_t* der, uint32_t length)
{
    if (m_CertificateHandler == nullptr)
        return false;
    TlsErrorState state = CreateErrorState();
    X509List* list = X509ListParse(der, length, &state);
    if (list == nullptr || state.code != kTlsSuccess)
        return false;
    const bool accepted = m_CertificateHandler->ValidateCertificate(X509ListGetRef(list, &state));
    X509ListFree(list);
    return accepted;
}

const uint8_t* TransportiPhone::PeekUploadData(uint32_t* length)
{
    if (m_UploadHandler == nullptr)
    {
        *length = 0;
        return nullptr;
    }
    return m_UploadHandler->Peek(length);
}

void TransportiPhone::AdvanceUploadData(uint32_t length)
{
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Advance(length);
}
