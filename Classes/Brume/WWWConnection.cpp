#include "Classes/Brume/WWWConnection.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURLConnection.h"

namespace
{
constexpr uint32_t kChunkSize = 1024;

bool StartsWithIgnoreCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}
} // namespace

std::string ExtractUserPassFromUrl(const std::string& url, std::string* user, std::string* password)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return url;
    const size_t authorityStart = schemeEnd + 3;
    const size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    const std::string authority =
        url.substr(authorityStart, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - authorityStart);
    const size_t at = authority.rfind('@');
    if (at == std::string::npos)
        return url;
    const std::string credentials = authority.substr(0, at);
    const size_t colon = credentials.find(':');
    *user = credentials.substr(0, colon);
    *password = colon == std::string::npos ? std::string() : credentials.substr(colon + 1);
    // Everything but the credentials stays, the query included.
    return url.substr(0, authorityStart) + authority.substr(at + 1) +
           (authorityEnd == std::string::npos ? std::string() : url.substr(authorityEnd));
}

class BrumeWWWConnectionDelegate : public NSURLConnectionDelegate
{
public:
    BrumeWWWConnectionDelegate(const WWWConnectionCallbacks* callbacks, void* udata, const std::string& url)
        : m_Callbacks(callbacks), m_Udata(udata)
    {
        m_Url = url.find('@') != std::string::npos ? ExtractUserPassFromUrl(url, &m_User, &m_Password) : url;
        if (StartsWithIgnoreCase(m_Url, "http://"))
            NSLog("You are using download over http. Currently Brume adds NSAllowsArbitraryLoads to Info.plist to "
                  "simplify transition, but it will be removed soon. Please consider updating to https.");
    }

    ~BrumeWWWConnectionDelegate() override { Cleanup(); }

    void CreateRequest(const char* method, const ConnectionHeaderDictionary& headers)
    {
        m_Request.url = m_Url;
        m_Request.httpMethod = method;
        m_Request.headerFields = headers;
        m_Request.user = m_User;
        m_Request.password = m_Password;
    }

    void Start(const uint8_t* bytes, uint32_t length, uint64_t timeoutSeconds, bool wantCertificateCallback)
    {
        if (length > 0 && bytes != nullptr)
        {
            m_Request.httpBody.assign(bytes, bytes + length);
            m_Request.SetValueForHTTPHeaderField(std::to_string(int32_t(length)), "Content-Length");
        }
        else if (length > 0)
        {
            m_Request.hasBodyStream = true;
            m_Request.SetValueForHTTPHeaderField("chunked", "Transfer-Encoding");
        }
        m_Request.timeoutInterval = timeoutSeconds == UINT64_MAX ? 0.0 : double(timeoutSeconds);
        m_WantCertificateCallback = wantCertificateCallback;
        m_Connection = std::make_unique<NSURLConnection>(m_Request, this);
        m_ManuallyHandleRedirect = true;
        StartConnection();
    }

    void StartConnection()
    {
        if (!m_ConnectionCancelled.load())
            m_Connection->Start();
        m_ConnectionStarted = true;
    }

    void CancelConnection()
    {
        if (m_ConnectionStarted && m_Connection)
            m_Connection->Cancel();
        m_ConnectionCancelled.store(true);
    }

    void Cleanup()
    {
        CancelConnection();
        // A callback still running may cancel again: it finds the connection.
        if (m_Connection)
            m_Connection->CancelAndWait();
        m_Connection.reset();
    }

    // NSURLConnectionDelegate
    void WillSendRequestForRedirect(NSURLConnection&, const std::string& proposedUrl,
                                    const NSHTTPURLResponse& redirectResponse) override
    {
        NSHTTPURLResponse copy = redirectResponse;
        bool replaced = false;
        for (auto& field : copy.allHeaderFields)
            if (StartsWithIgnoreCase(field.first, "Location") && field.first.size() == 8)
            {
                field.second = proposedUrl;
                replaced = true;
            }
        if (!replaced)
            copy.allHeaderFields.emplace_back("Location", proposedUrl);
        HandleResponse(copy);
        CancelConnection();
    }

    void DidReceiveResponse(NSURLConnection&, const NSHTTPURLResponse& response) override { HandleResponse(response); }

    void DidReceiveData(NSURLConnection&, const uint8_t* bytes, size_t length) override
    {
        m_DataReceived += length;
        m_Callbacks->receiveData(m_Udata, bytes, uint32_t(length), m_EstimatedLength);
    }

    void DidSendBodyData(NSURLConnection&, int64_t totalBytesWritten) override
    {
        m_Callbacks->reportUploadProgress(m_Udata, uint64_t(totalBytesWritten));
    }

    void DidFailWithError(NSURLConnection&, int64_t code) override
    {
        m_Callbacks->reportError(m_Udata, code);
        m_Callbacks->complete(m_Udata);
    }

    void DidFinishLoading(NSURLConnection&) override { m_Callbacks->complete(m_Udata); }

    size_t ReadBodyStream(NSURLConnection&, uint8_t* buffer, size_t capacity) override
    {
        uint32_t length = uint32_t(std::min<size_t>(capacity, kChunkSize));
        const uint8_t* chunk = m_Callbacks->nextUploadChunk(m_Udata, &length);
        if (chunk == nullptr || length == 0)
            return 0;
        std::memcpy(buffer, chunk, length);
        m_Callbacks->consumeUpload(m_Udata, length);
        return length;
    }

    bool WantsServerTrustDecision() override { return m_WantCertificateCallback; }

    bool EvaluateServerTrust(NSURLConnection&, const uint8_t* der, size_t length, SecTrustResultType result) override
    {
        if (result != kSecTrustResultProceed && result != kSecTrustResultUnspecified &&
            result != kSecTrustResultRecoverableTrustFailure)
            return false;
        return der != nullptr && m_Callbacks->validateCertificate(m_Udata, der, uint32_t(length));
    }

    const std::string& GetUrl() const { return m_Url; }

private:
    void HandleResponse(const NSHTTPURLResponse& response)
    {
        m_Status = response.statusCode;
        m_Callbacks->reportStatus(m_Udata, m_Status);
        for (const auto& field : response.allHeaderFields)
            m_Callbacks->addResponseHeader(m_Udata, field.first.c_str(), field.second.c_str());
        const bool redirect = m_Status >= 300 && m_Status <= 399;
        m_EstimatedLength =
            response.expectedContentLength < 1 || redirect ? 0 : uint64_t(response.expectedContentLength);
        m_DataReceived = 0;
        m_Callbacks->reportExpectedLength(m_Udata, m_EstimatedLength);
    }

    const WWWConnectionCallbacks* m_Callbacks;
    void* m_Udata;
    NSMutableURLRequest m_Request;
    std::unique_ptr<NSURLConnection> m_Connection;
    std::string m_Url;
    std::string m_User;
    std::string m_Password;
    int64_t m_Status = 0;
    uint64_t m_EstimatedLength = 0;
    uint64_t m_DataReceived = 0;
    bool m_ConnectionStarted = false;
    std::atomic<bool> m_ConnectionCancelled{false};
    bool m_ManuallyHandleRedirect = false;
    bool m_WantCertificateCallback = false;

    friend BrumeWWWConnectionDelegate* WWWConnectionCreate(const WWWConnectionCallbacks*, void*, const char*,
                                                           const ConnectionHeaderDictionary&, const char*);
};

BrumeWWWConnectionDelegate* WWWConnectionCreate(const WWWConnectionCallbacks* callbacks, void* udata,
                                                const char* method, const ConnectionHeaderDictionary& headers,
                                                const char* url)
{
    BrumeWWWConnectionDelegate* delegate = new BrumeWWWConnectionDelegate(callbacks, udata, url != nullptr ? url : "");
    delegate->CreateRequest(method, headers);
    return delegate;
}

void WWWConnectionStart(BrumeWWWConnectionDelegate* delegate, const uint8_t* bytes, uint32_t length,
                        uint64_t timeoutSeconds, bool wantCertificateCallback)
{
    delegate->Start(bytes, length, timeoutSeconds, wantCertificateCallback);
}

void WWWConnectionAbort(BrumeWWWConnectionDelegate* delegate)
{
    delegate->CancelConnection();
}

void WWWConnectionDestroy(BrumeWWWConnectionDelegate* delegate)
{
    delete delegate;
}
