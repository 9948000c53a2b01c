#pragma once
// The rules a web request applies to what it sends and what it gets back:
// header maps (names compared ASCII case-insensitively, insertion order
// kept), request-header validation, response records with their status
// predicates, and the redirect count against its limit.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"

enum BrumeWebRequestError : int32_t
{
    kWebErrorOK = 0,
    kWebErrorNoTransfer = 1,
    kWebErrorUnknown = 2,
    kWebErrorSDKError = 3,
    kWebErrorUnsupportedProtocol = 4,
    kWebErrorMalformattedUrl = 5,
    kWebErrorCannotResolveProxy = 6,
    kWebErrorCannotResolveHost = 7,
    kWebErrorCannotConnectToHost = 8,
    kWebErrorAccessDenied = 9,
    kWebErrorGenericHttpError = 10,
    kWebErrorWriteError = 11,
    kWebErrorReadError = 12,
    kWebErrorOutOfMemory = 13,
    kWebErrorTimeout = 14,
    kWebErrorHTTPPostError = 15,
    kWebErrorSSLCannotConnect = 16,
    kWebErrorAborted = 17,
    kWebErrorTooManyRedirects = 18,
    kWebErrorReceivedNoData = 19,
    kWebErrorSSLNotSupported = 20,
    kWebErrorFailedToSendData = 21,
    kWebErrorFailedToReceiveData = 22,
    kWebErrorSSLCertificateError = 23,
    kWebErrorSSLCipherNotAvailable = 24,
    kWebErrorSSLCACertError = 25,
    kWebErrorUnrecognizedContentEncoding = 26,
    kWebErrorLoginFailed = 27,
    kWebErrorSSLShutdownFailed = 28,
    kWebErrorRedirectLimitInvalid = 29,
    kWebErrorInvalidRedirect = 30,
    kWebErrorCannotModifyRequest = 31,
    kWebErrorHeaderNameContainsInvalidCharacters = 32,
    kWebErrorHeaderValueContainsInvalidCharacters = 33,
    kWebErrorCannotOverrideSystemHeaders = 34,
    kWebErrorAlreadySent = 35,
    kWebErrorInvalidMethod = 36,
    kWebErrorNotImplemented = 37,
    kWebErrorNoInternetConnection = 38,
};

// The text of codes 2 to 38, else null.
const char* GetWebErrorString(int32_t code);

struct WebHeader
{
    core::string name;
    core::string value;
};

class HeaderHelper
{
public:
    HeaderHelper();
    const WebHeader* FindHeader(const char* name) const;
    // No pair: appended. A pair and replace: its value set. A pair without
    // replace: "," and the value appended.
    void SetHeader(const char* name, const char* value, bool replace);
    // The checks of a caller-set header; 0 or 32, 33, 34 (map unchanged on
    // failure), else replacing.
    int32_t SetValidatedHeader(const char* name, const char* value);
    const dynamic_array<WebHeader>& GetHeaders() const { return m_Headers; }
    size_t size() const { return m_Headers.size(); }

private:
    dynamic_array<WebHeader> m_Headers;
};

// Header syntax: a name is a token; a value may hold quoted text, folded
// lines and (when allowed) balanced comments.
bool IsHeaderNameToken(const char* name);
bool IsValidHeaderValue(const char* value, size_t length, bool allowComments);

class StatusHelper
{
public:
    int64_t GetCode() const { return m_Code; }
    void SetCode(int64_t code) { m_Code = code; }
    bool IsError() const { return m_Code > 399; }
    bool IsRedirect() const { return IsRedirectCode(m_Code); }
    bool IsFinal() const { return !IsRedirect() && m_Code != 100 && m_Code != 101; }
    bool IsFollowableRedirect() const;
    bool RedirectsToGet() const { return m_Code == 302 || m_Code == 303; }
    static bool IsRedirectCode(int64_t code) { return code >= 300 && code <= 308 && code != 304 && code != 306; }

    HeaderHelper headers;

private:
    int64_t m_Code = 0;
};

class RedirectHelper
{
public:
    // 0 to pass, 18 once the count is above the limit.
    int32_t CountRedirect(int64_t status);
    // 0, or 29 without a change.
    int32_t SetRedirectLimit(int32_t limit);
    int32_t GetLimit() const { return m_Limit; }
    uint32_t GetCount() const { return m_Count; }

private:
    int32_t m_Limit = 32;
    uint32_t m_Count = 0;
};

// The engine version every request names.
extern const char kBrumeWebRequestVersionHeader[];
extern const char kBrumeWebRequestVersion[];

// A decimal length: leading blanks skipped, "-" and empty give 0, one "+"
// allowed. A number too large for 64 bits gives false (the length is then
// unknown).
bool ParseContentLength(const char* text, size_t length, uint64_t* out);
