#include "Modules/BrumeWebRequest/Public/BrumeWebRequest.h"

#include <algorithm>

#include "Modules/BrumeWebRequest/Public/CertificateHandler/CertificateHandler.h"
#include "Modules/BrumeWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/BrumeWebRequest/Public/TransportiPhone.h"
#include "Modules/BrumeWebRequest/Public/TransportVFS.h"
#include "Modules/BrumeWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BackgroundWorker.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Threads/Thread.h"
#include "scripting-api/WebRequest/WebRequestUtils.h"

namespace
{
bool IsSuccessCode(int64_t code)
{
    return code == kWebErrorOK || code == kWebErrorNoTransfer;
}
} // namespace

BrumeWebRequest* BrumeWebRequest::Create()
{
    BrumeWebRequest* request = BRUME_NEW(BrumeWebRequest, kMemWebRequest)();
    GetBrumeWebRequestManager().RegisterRequest(request);
    return request;
}

BrumeWebRequest::BrumeWebRequest() = default;

BrumeWebRequest::~BrumeWebRequest()
{
    if (BrumeWebRequestManager* manager = GetBrumeWebRequestManagerPtr())
        manager->UnregisterRequest(this);
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Release();
    if (m_CertificateHandler != nullptr)
        m_CertificateHandler->Release();
    if (BrumeWebRequestTransport* transport = m_Transport.load(std::memory_order_acquire))
        BRUME_DELETE(transport, kMemWebRequest);
    for (StatusHelper* response : m_Responses)
        BRUME_DELETE(response, kMemWebRequest);
}

void BrumeWebRequest::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        Abort();
        BRUME_DELETE(this, kMemWebRequest);
    }
}

bool BrumeWebRequest::TryRetain()
{
    int32_t count = m_RefCount.load(std::memory_order_seq_cst);
    while (count > 0)
        if (m_RefCount.compare_exchange_weak(count, count + 1, std::memory_order_seq_cst))
            return true;
    return false;
}

void BrumeWebRequest::StoreError(int32_t code)
{
    // Only a stored 0 or 1 gives way: the first real error wins. Storing 0
    // changes nothing (a stored 1 stays).
    if (code == kWebErrorOK)
        return;
    int64_t expected = m_Error.load(std::memory_order_seq_cst);
    while (IsSuccessCode(expected))
        if (m_Error.compare_exchange_weak(expected, code, std::memory_order_seq_cst))
            return;
}

int32_t BrumeWebRequest::SetUrl(const char* url)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    Mutex::AutoLock lock(m_ResponseMutex);
    m_Url.assign(url != nullptr ? url : "");
    return kWebErrorOK;
}

int32_t BrumeWebRequest::SetMethod(int32_t method)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    m_CustomMethod.assign("");
    m_Method = method;
    return kWebErrorOK;
}

int32_t BrumeWebRequest::SetCustomMethod(const char* method)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    m_CustomMethod.assign(method != nullptr ? method : "");
    m_Method = kWebRequestCustom;
    return kWebErrorOK;
}

int32_t BrumeWebRequest::SetChunked(bool chunked)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    m_Chunked = chunked;
    return kWebErrorOK;
}

int32_t BrumeWebRequest::SetTimeoutMsec(uint64_t timeout)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    m_TimeoutMs = timeout;
    return kWebErrorOK;
}

int32_t BrumeWebRequest::InternalSetRequestHeader(const char* name, const char* value)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    return m_RequestHeaders.SetValidatedHeader(name, value);
}

template<typename Handler>
static int32_t ReplaceHandler(Handler*& slot, Handler* handler, bool modifiable)
{
    if (!modifiable)
        return kWebErrorCannotModifyRequest;
    if (slot == handler)
        return kWebErrorOK;
    if (slot != nullptr)
        slot->Release();
    slot = handler;
    if (handler != nullptr)
        handler->Retain();
    return kWebErrorOK;
}

int32_t BrumeWebRequest::SetUploadHandler(UploadHandler* handler)
{
    return ReplaceHandler(m_UploadHandler, handler, IsModifiable());
}

int32_t BrumeWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    return ReplaceHandler(m_DownloadHandler, handler, IsModifiable());
}

int32_t BrumeWebRequest::SetCertificateHandler(CertificateHandler* handler)
{
    return ReplaceHandler(m_CertificateHandler, handler, IsModifiable());
}

core::string BrumeWebRequest::GetUrl() const
{
    Mutex::AutoLock lock(m_ResponseMutex);
    return core::string(m_Url, kMemWebRequest);
}

const char* BrumeWebRequest::GetMethodText() const
{
    switch (m_Method)
    {
        case kWebRequestGet: return "GET";
        case kWebRequestPost: return "POST";
        case kWebRequestPut: return "PUT";
        case kWebRequestHead: return "HEAD";
        case kWebRequestCustom: return m_CustomMethod.c_str();
        default: return "unknown";
    }
}

StatusHelper* BrumeWebRequest::LastResponse() const
{
    return m_Responses.empty() ? nullptr : m_Responses.back();
}

int64_t BrumeWebRequest::GetResponseCode() const
{
    Mutex::AutoLock lock(m_ResponseMutex);
    const StatusHelper* last = LastResponse();
    return last != nullptr ? last->GetCode() : 0;
}

size_t BrumeWebRequest::GetResponseCount() const
{
    Mutex::AutoLock lock(m_ResponseMutex);
    return m_Responses.size();
}

bool BrumeWebRequest::GetResponseHeader(const char* name, core::string& value) const
{
    if (!IsDone() && (m_DownloadHandler == nullptr || !m_DownloadHandler->m_HeadersReceived.load()))
        return false;
    Mutex::AutoLock lock(m_ResponseMutex);
    const StatusHelper* last = LastResponse();
    const WebHeader* header = last != nullptr ? last->headers.FindHeader(name) : nullptr;
    if (header == nullptr)
        return false;
    value.assign(header->value);
    return true;
}

dynamic_array<core::string> BrumeWebRequest::GetResponseHeaderKeys() const
{
    dynamic_array<core::string> keys(kMemWebRequest);
    if (!IsDone() && (m_DownloadHandler == nullptr || !m_DownloadHandler->m_HeadersReceived.load()))
        return keys;
    Mutex::AutoLock lock(m_ResponseMutex);
    if (const StatusHelper* last = LastResponse())
        for (const WebHeader& header : last->headers.GetHeaders())
            keys.push_back(header.name);
    return keys;
}

float BrumeWebRequest::GetDownloadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetProgress() : 0.0f;
}

uint64_t BrumeWebRequest::GetDownloadedBytes() const
{
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetReceivedBytes() : 0;
}

float BrumeWebRequest::GetUploadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_UploadHandler != nullptr ? m_UploadHandler->GetProgress() : 0.0f;
}

uint64_t BrumeWebRequest::GetUploadedBytes() const
{
    return m_UploadHandler != nullptr ? m_UploadHandler->GetBytesSent() : 0;
}

BrumeWebRequestTransport* BrumeWebRequest::CreateTransport()
{
    const core::string url = GetUrl();
    if (IsLocalFileUrl(url.c_str()))
        return BRUME_NEW(TransportVFS, kMemWebRequest)();
    return BRUME_NEW(TransportiPhone, kMemWebRequest)();
}

// ---------------------------------------------------------------- the transfer

int32_t BrumeWebRequest::Begin()
{
    if (!IsModifiable())
        return kWebErrorAlreadySent;
    const int32_t stored = GetError();
    if (stored >= 2)
    {
        if (m_AsyncOperation != nullptr)
        {
            m_AsyncOperation->Release();
            m_AsyncOperation = nullptr;
        }
        m_State.store(stored == kWebErrorGenericHttpError ? kWebRequestHttpError : kWebRequestNetworkError,
                      std::memory_order_release);
        return stored;
    }
    m_ScriptingDomain = ScriptingGetRootDomain();
    PushStep(&FinishStep);
    PushStep(&SendStep);
    PushStep(&StartStep);
    m_State.store(kWebRequestRunning, std::memory_order_release);
    Retain();
    ScheduleContinuations();
    return kWebErrorOK;
}

BrumeWebRequestAsyncOperation* BrumeWebRequest::BeginWithOperation(int32_t* error)
{
    if (!IsModifiable())
    {
        *error = kWebErrorAlreadySent;
        return nullptr;
    }
    BrumeWebRequestAsyncOperation* operation =
        BRUME_NEW(BrumeWebRequestAsyncOperation, kMemWebRequest)(this);
    operation->AddRef();
    m_AsyncOperation = operation;
    *error = Begin();
    if (*error == kWebErrorOK || *error == kWebErrorNoTransfer)
        return operation;
    operation->Release();
    return nullptr;
}

void BrumeWebRequest::ScheduleContinuations()
{
    BackgroundWorker* worker = GetBackgroundWorker();
    BRUME_ASSERT(worker != nullptr);
    worker->ScheduleJob(&RunContinuations, this, JobCompletionHandle(), 1);
}

void BrumeWebRequest::RunContinuations(void* userData)
{
    BrumeWebRequest& request = *static_cast<BrumeWebRequest*>(userData);
    request.m_Mutex.Lock();
    while (!request.m_Continuations.empty())
    {
        const Step step = request.m_Continuations.back();
        request.m_Continuations.pop_back();
        if (step == nullptr)
        {
            request.m_Mutex.Unlock();
            return;
        }
        step(request);
    }
    request.m_Mutex.Unlock();
    request.Release();
}

void BrumeWebRequest::StartStep(BrumeWebRequest& request)
{
    if (request.HasFailed())
        return;
    if (request.m_UploadHandler != nullptr)
    {
        request.m_UploadHandler->Rewind();
        if (request.m_RequestHeaders.FindHeader("Content-Type") == nullptr)
        {
            const core::string& type = request.m_UploadHandler->GetContentType();
            request.m_RequestHeaders.SetHeader("Content-Type",
                                               type.empty() ? "application/octet-stream" : type.c_str(), true);
        }
    }
    request.m_RequestHeaders.SetHeader(kBrumeWebRequestVersionHeader, kBrumeWebRequestVersion, true);
    if (request.HasFailed())
        return;
    if (request.m_DownloadHandler != nullptr)
    {
        const int32_t started = request.m_DownloadHandler->OnStart();
        if (started != kWebErrorOK)
        {
            request.StoreError(started);
            return;
        }
    }
    BrumeWebRequestTransport* transport = request.m_Transport.load(std::memory_order_acquire);
    if (transport == nullptr)
    {
        transport = request.CreateTransport();
        request.m_Transport.store(transport, std::memory_order_release);
    }
    if (request.HasFailed())
        transport->Abort();
    request.StoreError(transport->GetErrorCode());
}

void BrumeWebRequest::SendStep(BrumeWebRequest& request)
{
    const StatusHelper* previous = request.LastResponse();
    if (request.GetError() != kWebErrorOK || (previous != nullptr && previous->IsFinal()))
        return;
    BrumeWebRequestTransport* transport = request.m_Transport.load(std::memory_order_acquire);
    const bool passUpload =
        previous == nullptr || !previous->IsFollowableRedirect() || previous->GetCode() == 307;

    StatusHelper* record = BRUME_NEW(StatusHelper, kMemWebRequest)();
    TransportRequest send;
    {
        Mutex::AutoLock lock(request.m_ResponseMutex);
        request.m_Responses.push_back(record);
        send.url.assign(request.m_Url);
    }
    send.timeoutMs = request.m_TimeoutMs;
    send.method = request.m_Method;
    send.customMethod.assign(request.m_CustomMethod);
    send.chunked = request.m_Chunked;
    send.headers = &request.m_RequestHeaders;
    send.uploadHandler = passUpload ? request.m_UploadHandler : nullptr;
    send.downloadHandler = request.m_DownloadHandler;
    send.response = record;
    send.certificateHandler = request.m_CertificateHandler;
    send.request = &request;
    const int32_t sent = transport->Send(send);
    request.StoreError(sent);
    if (sent == kWebErrorOK && !transport->IsSynchronous())
    {
        // A started exchange reports its end exactly once, also when an
        // abort has stored its code meanwhile: wait for it.
        request.PushStep(nullptr);
        return;
    }
    if (request.HasFailed())
    {
        request.SetResponseCodeFromTransport();
        return;
    }
    request.StoreError(request.ProcessResponse());
}

void BrumeWebRequest::SetResponseCodeFromTransport()
{
    BrumeWebRequestTransport* transport = m_Transport.load(std::memory_order_acquire);
    Mutex::AutoLock lock(m_ResponseMutex);
    if (StatusHelper* last = LastResponse())
        last->SetCode(transport->GetResponseCode());
}

int32_t BrumeWebRequest::ProcessResponse()
{
    BrumeWebRequestTransport* transport = m_Transport.load(std::memory_order_acquire);
    SetResponseCodeFromTransport();
    bool followable = false;
    bool hasLocation = false;
    int64_t code = 0;
    {
        Mutex::AutoLock lock(m_ResponseMutex);
        const StatusHelper* last = LastResponse();
        followable = last->IsFollowableRedirect();
        hasLocation = last->headers.FindHeader("Location") != nullptr;
        code = last->GetCode();
    }
    if (!followable)
        return transport->GetResultCode();
    if (m_Redirect.CountRedirect(code) != kWebErrorOK)
        return kWebErrorTooManyRedirects;
    if (!hasLocation)
        return kWebErrorInvalidRedirect;
    PushStep(&SendStep);
    PushStep(&RedirectMethodStep);
    PushStep(nullptr);
    ScheduleRedirectResolution();
    return kWebErrorOK;
}

void BrumeWebRequest::ScheduleRedirectResolution()
{
    BackgroundWorker* worker = GetBackgroundWorker();
    if (m_ScriptingDomain != nullptr)
        worker->ScheduleJob(&ResolveRedirect, this, JobCompletionHandle(), 1);
    else
        worker->QueueMainThreadCallback(&ResolveRedirect, this);
}

void BrumeWebRequest::ResolveRedirect(void* userData)
{
    BrumeWebRequest& request = *static_cast<BrumeWebRequest*>(userData);
    if (request.m_ScriptingDomain != nullptr)
        ScriptingAttachCurrentThreadIfNeeded(static_cast<ScriptingDomainPtr>(request.m_ScriptingDomain));
    core::string location(kMemWebRequest);
    core::string current(kMemWebRequest);
    {
        Mutex::AutoLock lock(request.m_ResponseMutex);
        if (const WebHeader* header = request.LastResponse()->headers.FindHeader("Location"))
            location.assign(header->value);
        current.assign(request.m_Url);
    }
    core::string target(kMemWebRequest);
    core::string failure(kMemWebRequest);
    if (!WebRequestUtils::RedirectTo(current.c_str(), location.c_str(), target, failure))
    {
        LOG_ERROR("BrumeWebRequest redirect failed: %s", failure.c_str());
        target.assign("");
    }
    {
        Mutex::AutoLock lock(request.m_ResponseMutex);
        request.m_Url.assign(target);
    }
    request.ScheduleContinuations();
}

void BrumeWebRequest::RedirectMethodStep(BrumeWebRequest& request)
{
    BrumeWebRequestTransport* transport = request.m_Transport.load(std::memory_order_acquire);
    const int64_t status = transport->GetResponseCode();
    if (status == 302 || status == 303)
    {
        request.m_Method = kWebRequestGet;
        if (request.m_DownloadHandler == nullptr)
            LOG_WARNING("Redirect to %s expects a GET, but DownloadHandler is not set", request.GetUrl().c_str());
    }
    request.StoreError(transport->GetResultCode());
}

void BrumeWebRequest::FinishStep(BrumeWebRequest& request)
{
    if (BrumeWebRequestTransport* transport = request.m_Transport.load(std::memory_order_acquire))
    {
        if (IsSuccessCode(request.GetError()))
            transport->CancelConnection();
        transport->ReleaseConnection();
    }
    if (DownloadHandler* handler = request.m_DownloadHandler)
    {
        while (handler->IsBusy())
            Thread::Sleep(0.01);
        if (request.HasFailed())
            handler->OnAbort();
        else
        {
            handler->OnBeforeComplete();
            if (handler->CompletesOnMainThread())
            {
                request.PushStep(&FinalizeStep);
                request.PushStep(nullptr);
                GetBackgroundWorker()->QueueMainThreadCallback(&CompleteContentOnMainThread, &request);
                return;
            }
            handler->OnCompleteContent();
        }
    }
    FinalizeStep(request);
}

void BrumeWebRequest::CompleteContentOnMainThread(void* userData)
{
    BrumeWebRequest& request = *static_cast<BrumeWebRequest*>(userData);
    request.m_DownloadHandler->OnCompleteContent();
    request.ScheduleContinuations();
}

void BrumeWebRequest::FinalizeStep(BrumeWebRequest& request)
{
    if (request.m_DownloadHandler != nullptr)
        request.StoreError(request.m_DownloadHandler->GetErrorCode());
    const int32_t code = request.GetError();
    request.m_State.store(IsSuccessCode(code)                   ? kWebRequestDone
                          : code == kWebErrorGenericHttpError ? kWebRequestHttpError
                                                              : kWebRequestNetworkError,
                          std::memory_order_release);
    if (BrumeWebRequestAsyncOperation* operation = request.m_AsyncOperation)
    {
        request.m_AsyncOperation = nullptr;
        GetBackgroundWorker()->QueueMainThreadCallback(&CompleteOperationOnMainThread, operation);
    }
}

void BrumeWebRequest::CompleteOperationOnMainThread(void* userData)
{
    BrumeWebRequestAsyncOperation* operation = static_cast<BrumeWebRequestAsyncOperation*>(userData);
    operation->InvokeCompletion();
    operation->Release();
}

void BrumeWebRequest::OnTransportComplete(int32_t code)
{
    m_Mutex.Lock();
    StoreError(code);
    if (HasFailed())
        SetResponseCodeFromTransport();
    else
        StoreError(ProcessResponse());
    m_Mutex.Unlock();
    ScheduleContinuations();
}

void BrumeWebRequest::Abort()
{
    const int32_t remembered = GetError();
    if (IsSuccessCode(remembered))
        StoreError(kWebErrorAborted);
    const WebRequestState state = GetState();
    if (state == kWebRequestRunning)
    {
        if (BrumeWebRequestTransport* transport = m_Transport.load(std::memory_order_acquire))
            transport->Abort();
    }
    else if (state != kWebRequestModifiable)
        return;
    if (remembered != kWebErrorAborted && m_DownloadHandler != nullptr)
        m_DownloadHandler->OnAbort();
}

// ---------------------------------------------------------------- async operation

BrumeWebRequestAsyncOperation::BrumeWebRequestAsyncOperation(BrumeWebRequest* request)
    : AsyncOperation(kMemWebRequest), m_Request(request)
{
    m_Request->Retain();
}

BrumeWebRequestAsyncOperation::~BrumeWebRequestAsyncOperation()
{
    if (m_Request != nullptr)
        m_Request->Release();
}

bool BrumeWebRequestAsyncOperation::IsDone()
{
    return m_Request == nullptr || m_Request->IsDone();
}

float BrumeWebRequestAsyncOperation::GetProgress()
{
    if (IsDone())
        return 1.0f;
    const int handlers = (m_Request->m_DownloadHandler != nullptr) + (m_Request->m_UploadHandler != nullptr);
    if (handlers == 0)
        return 0.0f;
    const float progress = (m_Request->GetUploadProgress() + m_Request->GetDownloadProgress()) / float(handlers);
    return std::clamp(progress, 0.0f, 1.0f);
}

void BrumeWebRequestAsyncOperation::InvokeCompletion()
{
    AsyncOperation::InvokeCompletion();
    if (BrumeWebRequest* request = m_Request)
    {
        m_Request = nullptr;
        request->Release();
    }
}
