#pragma once
// Our stand-in for the platform's URL loading (NSMutableURLRequest,
// NSURLConnection, its shared delegate queue and the server-trust check),
// over libcurl. Only http and https are spoken; redirects are never
// followed here: they are reported to the delegate, which decides. All
// delegate callbacks of all connections run on one queue thread. Cancel
// stops later callbacks without waiting; once the connection is destroyed
// (on any thread) none of its callbacks runs any more.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct NSMutableURLRequest
{
    std::string url;
    std::string httpMethod = "GET";
    std::vector<std::pair<std::string, std::string>> headerFields;
    std::vector<uint8_t> httpBody;
    // The body comes in pieces from the delegate's ReadBodyStream.
    bool hasBodyStream = false;
    // Seconds; 0 or not finite: none.
    double timeoutInterval = 60.0;
    // Both set: answer the first authentication challenge with them.
    std::string user;
    std::string password;

    // Replaces a field of the same name (compared case-insensitively).
    void SetValueForHTTPHeaderField(const std::string& value, const std::string& name);
};

struct NSHTTPURLResponse
{
    std::string url;
    int64_t statusCode = 0;
    std::vector<std::pair<std::string, std::string>> allHeaderFields;
    // -1 when unknown.
    int64_t expectedContentLength = -1;
};

// Error codes of the platform's URL loading domain that the stand-in gives.
enum NSURLErrorCode : int64_t
{
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorUserAuthenticationRequired = -1013,
    NSURLErrorZeroByteResource = -1014,
    NSURLErrorCannotDecodeContentData = -1016,
    NSURLErrorCannotParseResponse = -1017,
    NSURLErrorNotConnectedToInternet = -1009,
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorServerCertificateHasBadDate = -1201,
    NSURLErrorServerCertificateUntrusted = -1202,
    NSURLErrorServerCertificateHasUnknownRoot = -1203,
    NSURLErrorClientCertificateRejected = -1205,
    NSURLErrorCannotWriteToFile = -3003,
};

// Results of the server-trust evaluation handed to the delegate.
enum SecTrustResultType : int32_t
{
    kSecTrustResultProceed = 1,
    kSecTrustResultUnspecified = 4,
    kSecTrustResultRecoverableTrustFailure = 5,
    kSecTrustResultOtherError = 7,
};

class NSURLConnection;

class NSURLConnectionDelegate
{
public:
    virtual ~NSURLConnectionDelegate() = default;
    // A redirect response; the proposed target is absolute. The redirect is
    // never followed by the connection.
    virtual void WillSendRequestForRedirect(NSURLConnection& connection, const std::string& proposedUrl,
                                            const NSHTTPURLResponse& redirectResponse) = 0;
    virtual void DidReceiveResponse(NSURLConnection& connection, const NSHTTPURLResponse& response) = 0;
    virtual void DidReceiveData(NSURLConnection& connection, const uint8_t* bytes, size_t length) = 0;
    virtual void DidSendBodyData(NSURLConnection& connection, int64_t totalBytesWritten) = 0;
    virtual void DidFailWithError(NSURLConnection& connection, int64_t code) = 0;
    virtual void DidFinishLoading(NSURLConnection& connection) = 0;
    // The next bytes of a streamed body; 0 ends it.
    virtual size_t ReadBodyStream(NSURLConnection& connection, uint8_t* buffer, size_t capacity) = 0;
    // Asked only when the delegate wants to see server certificates: the
    // leaf's DER and the system's trust result; true accepts the server.
    virtual bool WantsServerTrustDecision() { return false; }
    virtual bool EvaluateServerTrust(NSURLConnection&, const uint8_t*, size_t, SecTrustResultType) { return false; }
};

class NSURLConnection
{
public:
    // Not started; the delegate must outlive the connection.
    NSURLConnection(const NSMutableURLRequest& request, NSURLConnectionDelegate* delegate);
    ~NSURLConnection();
    NSURLConnection(const NSURLConnection&) = delete;
    NSURLConnection& operator=(const NSURLConnection&) = delete;

    void Start();
    void Cancel();
    // Cancels, then returns once no callback of this connection runs.
    void CancelAndWait();

    struct Transfer;

private:
    std::shared_ptr<Transfer> m_Transfer;
};

// Certificates (PEM) trusted besides the system's bundle, for every later
// connection; tests add their own authority this way.
void NSURLConnectionAddTrustedCertificates(const char* pem);
void NSURLConnectionClearTrustedCertificates();
// The most connections the shared queue runs at once.
int32_t NSURLConnectionMaxConcurrentOperations();
