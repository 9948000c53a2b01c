#include "platform/foundation/NSURLConnection.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{
bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Trim(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r' ||
                            text[last - 1] == '\n'))
        --last;
    return text.substr(first, last - first);
}

bool IsRedirectStatus(int64_t status)
{
    return status >= 300 && status <= 308 && status != 304 && status != 306;
}

std::mutex g_TrustMutex;
std::vector<X509*> g_TrustedCertificates;

int64_t MapCurlError(CURLcode code)
{
    switch (code)
    {
        case CURLE_UNSUPPORTED_PROTOCOL: return NSURLErrorUnsupportedURL;
        case CURLE_URL_MALFORMAT: return NSURLErrorBadURL;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return NSURLErrorCannotFindHost;
        case CURLE_COULDNT_CONNECT: return NSURLErrorCannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT: return NSURLErrorTimedOut;
        case CURLE_TOO_MANY_REDIRECTS: return NSURLErrorHTTPTooManyRedirects;
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY: return NSURLErrorBadServerResponse;
        case CURLE_PARTIAL_FILE:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: return NSURLErrorNetworkConnectionLost;
        case CURLE_BAD_CONTENT_ENCODING: return NSURLErrorCannotDecodeContentData;
        case CURLE_PEER_FAILED_VERIFICATION: return NSURLErrorServerCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED: return NSURLErrorSecureConnectionFailed;
        case CURLE_ABORTED_BY_CALLBACK: return NSURLErrorCancelled;
        default: return NSURLErrorUnknown;
    }
}
} // namespace

void NSMutableURLRequest::SetValueForHTTPHeaderField(const std::string& value, const std::string& name)
{
    for (auto& field : headerFields)
        if (EqualsIgnoreCase(field.first, name))
        {
            field.second = value;
            return;
        }
    headerFields.emplace_back(name, value);
}

// One transfer: the easy handle and what its callbacks need. The queue
// thread and the connection share it, so a cancelled connection may go away
// while the queue still removes its handle.
struct NSURLConnection::Transfer
{
    NSURLConnection* connection = nullptr;
    NSURLConnectionDelegate* delegate = nullptr;
    NSMutableURLRequest request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // Held while a callback runs; Cancel takes it to wait one out.
    std::recursive_mutex callbackMutex;
    std::atomic<bool> cancelled{false};
    bool finished = false;
    bool wantsTrustDecision = false;

    // The response being read.
    NSHTTPURLResponse response;
    bool inHeaders = false;
    // A challenge answered with the URL's credentials: its response is not
    // shown, the retry's is.
    bool skippingResponse = false;
    int32_t challenges = 0;
    int64_t lastUploaded = -1;

    ~Transfer()
    {
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    bool IsLive() const { return !cancelled.load(std::memory_order_acquire) && !finished; }
    void Setup();
    void Finish(CURLcode result);
    size_t OnHeaderLine(const char* data, size_t length);

    static size_t HeaderCallback(char* data, size_t size, size_t count, void* user);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* user);
    static size_t ReadCallback(char* buffer, size_t size, size_t count, void* user);
    static int ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);
    static CURLcode SslContextCallback(CURL*, void* context, void* user);
    static int VerifyCallback(X509_STORE_CTX* store, void* user);
};

namespace
{
// The shared delegate queue: one thread driving one multi handle.
class ConnectionQueue
{
public:
    static ConnectionQueue& Get()
    {
        static ConnectionQueue queue;
        return queue;
    }

    void Add(const std::shared_ptr<NSURLConnection::Transfer>& transfer)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Added.push_back(transfer);
        }
        curl_multi_wakeup(m_Multi);
    }

    void Remove(const std::shared_ptr<NSURLConnection::Transfer>& transfer)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Removed.push_back(transfer);
        }
        curl_multi_wakeup(m_Multi);
    }

    bool OnQueueThread() const { return std::this_thread::get_id() == m_Thread.get_id(); }

private:
    ConnectionQueue()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_Multi = curl_multi_init();
        const long processors = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
        curl_multi_setopt(m_Multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, 5L * processors);
        m_Thread = std::thread([this] { Run(); });
    }

    ~ConnectionQueue()
    {
        m_Stop.store(true);
        curl_multi_wakeup(m_Multi);
        m_Thread.join();
        for (auto& entry : m_Active)
            curl_multi_remove_handle(m_Multi, entry->easy);
        m_Active.clear();
        curl_multi_cleanup(m_Multi);
    }

    void TakeCommands()
    {
        std::vector<std::shared_ptr<NSURLConnection::Transfer>> added;
        std::vector<std::shared_ptr<NSURLConnection::Transfer>> removed;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            added.swap(m_Added);
            removed.swap(m_Removed);
        }
        for (auto& transfer : added)
        {
            if (transfer->cancelled.load())
                continue;
            curl_easy_setopt(transfer->easy, CURLOPT_PRIVATE, transfer.get());
            if (curl_multi_add_handle(m_Multi, transfer->easy) == CURLM_OK)
                m_Active.push_back(transfer);
        }
        for (auto& transfer : removed)
            Drop(transfer.get());
    }

    void Drop(NSURLConnection::Transfer* transfer)
    {
        auto found = std::find_if(m_Active.begin(), m_Active.end(),
                                  [transfer](const auto& entry) { return entry.get() == transfer; });
        if (found == m_Active.end())
            return;
        curl_multi_remove_handle(m_Multi, transfer->easy);
        m_Active.erase(found);
    }

    void Run()
    {
        while (!m_Stop.load())
        {
            TakeCommands();
            int running = 0;
            curl_multi_perform(m_Multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(m_Multi, &left))
            {
                if (message->msg != CURLMSG_DONE)
                    continue;
                NSURLConnection::Transfer* transfer = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
                const CURLcode result = message->data.result;
                // Kept alive while its last callbacks run.
                std::shared_ptr<NSURLConnection::Transfer> hold;
                for (auto& entry : m_Active)
                    if (entry.get() == transfer)
                        hold = entry;
                Drop(transfer);
                if (hold)
                    hold->Finish(result);
            }
            curl_multi_poll(m_Multi, nullptr, 0, 100, nullptr);
        }
    }

    CURLM* m_Multi = nullptr;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::mutex m_Mutex;
    std::vector<std::shared_ptr<NSURLConnection::Transfer>> m_Added;
    std::vector<std::shared_ptr<NSURLConnection::Transfer>> m_Removed;
    std::vector<std::shared_ptr<NSURLConnection::Transfer>> m_Active;
};
} // namespace

void NSURLConnection::Transfer::Setup()
{
    easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Files, FTP, mail and the rest stay out of reach of any URL.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &SslContextCallback);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
    if (std::isfinite(request.timeoutInterval) && request.timeoutInterval > 0.0 &&
        request.timeoutInterval < double(INT32_MAX) / 1000.0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(request.timeoutInterval * 1000.0));
    if (!request.user.empty() && !request.password.empty())
    {
        curl_easy_setopt(easy, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, request.password.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
    }
    wantsTrustDecision = delegate->WantsServerTrustDecision();
    if (wantsTrustDecision)
    {
        // A connection (or TLS session) whose trust the delegate decided is
        // used once only.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    }

    const std::string& method = request.httpMethod;
    const bool hasBody = !request.httpBody.empty();
    if (request.hasBodyStream)
    {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &ReadCallback);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    else if (hasBody)
    {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.httpBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.httpBody.data());
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    else if (method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (method == "POST")
    {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    }
    else if (method != "GET")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());

    for (const auto& field : request.headerFields)
        headers = curl_slist_append(headers, (field.first + ": " + field.second).c_str());
    // The platform never waits for "100 Continue".
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
}

size_t NSURLConnection::Transfer::OnHeaderLine(const char* data, size_t length)
{
    std::string line(data, length);
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        response = NSHTTPURLResponse();
        response.url = request.url;
        const size_t space = line.find(' ');
        response.statusCode = space == std::string::npos ? 0 : std::strtoll(line.c_str() + space + 1, nullptr, 10);
        inHeaders = true;
        skippingResponse = false;
        return length;
    }
    if (!inHeaders)
        return length;
    const std::string trimmed = Trim(line);
    if (!trimmed.empty())
    {
        const size_t colon = trimmed.find(':');
        if (colon != std::string::npos)
            response.allHeaderFields.emplace_back(Trim(trimmed.substr(0, colon)), Trim(trimmed.substr(colon + 1)));
        return length;
    }
    // The end of one response's headers.
    inHeaders = false;
    const int64_t status = response.statusCode;
    if (status >= 100 && status < 200)
        return length;
    if (status == 401 && !request.user.empty() && !request.password.empty() && challenges++ == 0)
    {
        // Answered once with the URL's credentials; the retry's response follows.
        skippingResponse = true;
        return length;
    }
    curl_off_t expected = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    response.expectedContentLength = expected;
    const auto location = std::find_if(response.allHeaderFields.begin(), response.allHeaderFields.end(),
                                       [](const auto& field) { return EqualsIgnoreCase(field.first, "Location"); });
    if (IsRedirectStatus(status) && location != response.allHeaderFields.end())
    {
        char* target = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
        const std::string proposed = target != nullptr ? std::string(target) : location->second;
        delegate->WillSendRequestForRedirect(*connection, proposed, response);
        // The delegate has cancelled; stop reading.
        return cancelled.load() ? 0 : length;
    }
    delegate->DidReceiveResponse(*connection, response);
    return length;
}

size_t NSURLConnection::Transfer::HeaderCallback(char* data, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    std::lock_guard<std::recursive_mutex> lock(transfer.callbackMutex);
    if (!transfer.IsLive())
        return 0;
    return transfer.OnHeaderLine(data, size * count);
}

size_t NSURLConnection::Transfer::WriteCallback(char* data, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    std::lock_guard<std::recursive_mutex> lock(transfer.callbackMutex);
    if (!transfer.IsLive())
        return 0;
    if (!transfer.skippingResponse && size * count != 0)
        transfer.delegate->DidReceiveData(*transfer.connection, reinterpret_cast<const uint8_t*>(data), size * count);
    return transfer.cancelled.load() ? 0 : size * count;
}

size_t NSURLConnection::Transfer::ReadCallback(char* buffer, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    std::lock_guard<std::recursive_mutex> lock(transfer.callbackMutex);
    if (!transfer.IsLive())
        return CURL_READFUNC_ABORT;
    return transfer.delegate->ReadBodyStream(*transfer.connection, reinterpret_cast<uint8_t*>(buffer), size * count);
}

int NSURLConnection::Transfer::ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    std::lock_guard<std::recursive_mutex> lock(transfer.callbackMutex);
    if (!transfer.IsLive())
        return 1;
    if (uploaded > 0 && uploaded != transfer.lastUploaded)
    {
        transfer.lastUploaded = uploaded;
        transfer.delegate->DidSendBodyData(*transfer.connection, uploaded);
    }
    return transfer.cancelled.load() ? 1 : 0;
}

CURLcode NSURLConnection::Transfer::SslContextCallback(CURL*, void* context, void* user)
{
    SSL_CTX* ssl = static_cast<SSL_CTX*>(context);
    {
        std::lock_guard<std::mutex> lock(g_TrustMutex);
        X509_STORE* store = SSL_CTX_get_cert_store(ssl);
        for (X509* certificate : g_TrustedCertificates)
            X509_STORE_add_cert(store, certificate);
    }
    Transfer& transfer = *static_cast<Transfer*>(user);
    if (transfer.wantsTrustDecision)
        SSL_CTX_set_cert_verify_callback(ssl, &VerifyCallback, &transfer);
    return CURLE_OK;
}

int NSURLConnection::Transfer::VerifyCallback(X509_STORE_CTX* store, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    const int verified = X509_verify_cert(store);
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    const int error = X509_STORE_CTX_get_error(store);
    const bool recoverable = error == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT ||
                             error == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN ||
                             error == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY ||
                             error == X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE ||
                             error == X509_V_ERR_CERT_HAS_EXPIRED || error == X509_V_ERR_CERT_NOT_YET_VALID;
    if (leaf == nullptr || (verified != 1 && !recoverable))
        return verified == 1 ? 1 : 0;
    unsigned char* der = nullptr;
    const int length = i2d_X509(leaf, &der);
    bool accepted = false;
    if (length > 0)
    {
        std::lock_guard<std::recursive_mutex> lock(transfer.callbackMutex);
        if (transfer.IsLive())
            accepted = transfer.delegate->EvaluateServerTrust(
                *transfer.connection, der, size_t(length),
                verified == 1 ? kSecTrustResultProceed : kSecTrustResultRecoverableTrustFailure);
    }
    OPENSSL_free(der);
    if (accepted)
        X509_STORE_CTX_set_error(store, X509_V_OK);
    return accepted ? 1 : 0;
}

void NSURLConnection::Transfer::Finish(CURLcode result)
{
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    if (!IsLive())
        return;
    finished = true;
    if (result != CURLE_OK)
        delegate->DidFailWithError(*connection, MapCurlError(result));
    else
        delegate->DidFinishLoading(*connection);
}

NSURLConnection::NSURLConnection(const NSMutableURLRequest& request, NSURLConnectionDelegate* delegate)
    : m_Transfer(std::make_shared<Transfer>())
{
    m_Transfer->connection = this;
    m_Transfer->delegate = delegate;
    m_Transfer->request = request;
}

NSURLConnection::~NSURLConnection()
{
    CancelAndWait();
}

void NSURLConnection::CancelAndWait()
{
    Cancel();
    // Waits out a callback running on the queue thread.
    std::lock_guard<std::recursive_mutex> lock(m_Transfer->callbackMutex);
}

void NSURLConnection::Start()
{
    if (m_Transfer->cancelled.load() || m_Transfer->easy != nullptr)
        return;
    m_Transfer->Setup();
    ConnectionQueue::Get().Add(m_Transfer);
}

void NSURLConnection::Cancel()
{
    if (m_Transfer->cancelled.exchange(true))
        return;
    if (m_Transfer->easy != nullptr)
        ConnectionQueue::Get().Remove(m_Transfer);
}

void NSURLConnectionAddTrustedCertificates(const char* pem)
{
    BIO* bio = BIO_new_mem_buf(pem, -1);
    std::lock_guard<std::mutex> lock(g_TrustMutex);
    while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
        g_TrustedCertificates.push_back(certificate);
    BIO_free(bio);
}

void NSURLConnectionClearTrustedCertificates()
{
    std::lock_guard<std::mutex> lock(g_TrustMutex);
    for (X509* certificate : g_TrustedCertificates)
        X509_free(certificate);
    g_TrustedCertificates.clear();
}

int32_t NSURLConnectionMaxConcurrentOperations()
{
    return int32_t(5 * std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}
