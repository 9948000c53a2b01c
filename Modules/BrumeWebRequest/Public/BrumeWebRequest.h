#pragma once
// The engine's web request: filled while modifiable (URL, method, headers,
// handlers), begun once, then followed to its end. The transfer is a short
// program of steps on a per-request stack, run by jobs of the background
// worker under the request's mutex; transports do the I/O, the handlers
// hold the data. Completion reaches the main thread through the background
// worker's main-thread queue ("EarlyUpdate/ExecuteMainThreadJobs").
//
// References: the creator's (1 at Create), one for the running transfer,
// and one held by the async operation until it completes.
#include <atomic>
#include <cstdint>

#include "Modules/BrumeWebRequest/Public/BrumeWebRequestTransport.h"
#include "Modules/BrumeWebRequest/Public/WebRequestHelpers.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"

class BrumeWebRequestAsyncOperation;

enum WebRequestState : int32_t
{
    kWebRequestModifiable = 1,
    kWebRequestRunning = 2,
    kWebRequestDone = 3,
    kWebRequestNetworkError = 4,
    kWebRequestHttpError = 5,
};

class BrumeWebRequest
{
public:
    typedef void (*Step)(BrumeWebRequest& request);

    // Registered with the manager; state Modifiable, GET, reference count 1.
    static BrumeWebRequest* Create();

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // The last reference aborts and destroys.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }
    // Takes a reference unless the count already reached 0 (for walkers of
    // the manager's list, which holds plain pointers).
    bool TryRetain();

    // Setters answer 31 unless the request is modifiable.
    int32_t SetUrl(const char* url);
    int32_t SetMethod(int32_t method);
    int32_t SetCustomMethod(const char* method);
    int32_t SetChunked(bool chunked);
    int32_t SetTimeoutMsec(uint64_t timeout);
    int32_t InternalSetRequestHeader(const char* name, const char* value);
    int32_t SetUploadHandler(UploadHandler* handler);
    int32_t SetDownloadHandler(DownloadHandler* handler);
    int32_t SetCertificateHandler(CertificateHandler* handler);

    // 0 when the transfer started; 35 when already sent; a stored error
    // (an abort before sending) ends the request at once.
    int32_t Begin();
    // Begin with an async operation (one reference for the caller's
    // wrapper), or null with the code in *error.
    BrumeWebRequestAsyncOperation* BeginWithOperation(int32_t* error);
    void Abort();

    int32_t GetError() const { return int32_t(m_Error.load(std::memory_order_seq_cst)); }
    core::string GetUrl() const;
    const char* GetMethodText() const;
    int64_t GetResponseCode() const;
    WebRequestState GetState() const { return m_State.load(std::memory_order_acquire); }
    bool IsExecuting() const { return GetState() == kWebRequestRunning; }
    bool IsModifiable() const { return GetState() == kWebRequestModifiable; }
    bool IsDone() const { return GetState() >= kWebRequestDone; }
    bool IsNetworkError() const { return GetState() == kWebRequestNetworkError; }
    bool IsHttpError() const { return GetState() == kWebRequestHttpError; }
    float GetDownloadProgress() const;
    uint64_t GetDownloadedBytes() const;
    float GetUploadProgress() const;
    uint64_t GetUploadedBytes() const;
    // False when not yet available or absent.
    bool GetResponseHeader(const char* name, core::string& value) const;
    dynamic_array<core::string> GetResponseHeaderKeys() const;
    // Records of the exchanges so far (one per send).
    size_t GetResponseCount() const;
    const HeaderHelper& GetRequestHeaders() const { return m_RequestHeaders; }
    DownloadHandler* GetDownloadHandler() const { return m_DownloadHandler; }
    UploadHandler* GetUploadHandler() const { return m_UploadHandler; }
    RedirectHelper& GetRedirectHelper() { return m_Redirect; }

    // An asynchronous transport's end of an exchange; any thread.
    void OnTransportComplete(int32_t code);
    // Transports change a response record under this lock: queries read
    // records and the URL from the main thread while they are written.
    Mutex& GetResponseMutex() const { return m_ResponseMutex; }

protected:
    BrumeWebRequest();
    virtual ~BrumeWebRequest();
    template<typename T>
    friend void BrumeDeleteWithLabel(T* ptr, MemLabelId label);
    // The transport for the URL of the moment: local files or the network.
    virtual BrumeWebRequestTransport* CreateTransport();

private:
    void StoreError(int32_t code);
    bool HasFailed() const { return GetError() >= 2; }
    StatusHelper* LastResponse() const;
    void PushStep(Step step) { m_Continuations.push_back(step); }
    void ScheduleContinuations();
    int32_t ProcessResponse();
    void SetResponseCodeFromTransport();
    void ScheduleRedirectResolution();

    static void RunContinuations(void* request);
    static void StartStep(BrumeWebRequest& request);
    static void SendStep(BrumeWebRequest& request);
    static void FinishStep(BrumeWebRequest& request);
    static void FinalizeStep(BrumeWebRequest& request);
    static void RedirectMethodStep(BrumeWebRequest& request);
    static void ResolveRedirect(void* request);
    static void CompleteContentOnMainThread(void* request);
    static void CompleteOperationOnMainThread(void* operation);

    std::atomic<int32_t> m_RefCount{1};
    std::atomic<BrumeWebRequestTransport*> m_Transport{nullptr};
    RedirectHelper m_Redirect;
    HeaderHelper m_RequestHeaders;
    // Records are kept by pointer so a transport's record never moves.
    dynamic_array<StatusHelper*> m_Responses{kMemWebRequest};
    DownloadHandler* m_DownloadHandler = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    core::string m_Url{kMemWebRequest};
    int32_t m_Method = kWebRequestGet;
    core::string m_CustomMethod{kMemWebRequest};
    std::atomic<int64_t> m_Error{0};
    std::atomic<WebRequestState> m_State{kWebRequestModifiable};
    dynamic_array<Step> m_Continuations{kMemWebRequest};
    Mutex m_Mutex;
    mutable Mutex m_ResponseMutex;
    void* m_ScriptingDomain = nullptr;
    BrumeWebRequestAsyncOperation* m_AsyncOperation = nullptr;
    uint64_t m_TimeoutMs = 0;
    bool m_Chunked = false;

    friend class BrumeWebRequestAsyncOperation;
};

class BrumeWebRequestAsyncOperation : public AsyncOperation
{
public:
    explicit BrumeWebRequestAsyncOperation(BrumeWebRequest* request);
    bool IsDone() override;
    float GetProgress() override;
    // The base completion, then the request is let go.
    void InvokeCompletion() override;
    BrumeWebRequest* GetRequest() const { return m_Request; }

protected:
    ~BrumeWebRequestAsyncOperation() override;

private:
    BrumeWebRequest* m_Request;
};

// Tracks every live request so that engine shutdown can abort running ones.
class BrumeWebRequestManager
{
public:
    BrumeWebRequestManager();
    ~BrumeWebRequestManager();
    void Initialize();
    // Aborts every running request.
    void Shutdown();
    void RegisterRequest(BrumeWebRequest* request);
    void UnregisterRequest(BrumeWebRequest* request);
    void Update();
    bool IsInitialized() const { return m_Initialized; }
    size_t GetRequestCount();

    struct Pollable
    {
        virtual ~Pollable() = default;
        virtual bool IsFinished() = 0;
    };
    void AddPollable(Pollable* pollable);

private:
    dynamic_array<Pollable*> m_Polled{kMemWebRequest};
    Mutex m_PollMutex;
    bool m_Initialized = false;
    dynamic_array<BrumeWebRequest*> m_Requests{kMemWebRequest};
    Mutex m_RequestMutex;
};

// Made by the runtime start-up; null outside it.
BrumeWebRequestManager* GetBrumeWebRequestManagerPtr();
BrumeWebRequestManager& GetBrumeWebRequestManager();
