#include "Modules/BrumeWebRequest/Public/WebRequestHelpers.h"

#include <cstring>

#include "Runtime/Utilities/StringUtility.h"

const char kBrumeWebRequestVersionHeader[] = "X-Brume-Version";
const char kBrumeWebRequestVersion[] = "2018.2.14v1";

namespace
{
const char* const kErrorTexts[] = {
    "Unknown Error",
    "Backend Initialization Error",
    "Unsupported Protocol",
    "Malformed URL",
    "Cannot resolve proxy",
    "Cannot resolve destination host",
    "Cannot connect to destination host",
    "Access denied",
    "Generic/unknown HTTP error",
    "Unable to write data",
    "Unable to read data",
    "Out of memory",
    "Request timeout",
    "Error during HTTP POST transmission",
    "Unable to complete SSL connection",
    "Request aborted",
    "Redirect limit exceeded",
    "Received no data in response",
    "Destination host does not support SSL",
    "Failed to transmit data",
    "Failed to receive data",
    "Destination host has an erroneous SSL certificate",
    "Unable to load SSL Cipher for verification",
    "SSL CA certificate error",
    "Unrecognized content-encoding",
    "Login failed",
    "SSL shutdown failed",
    "Redirect limit is invalid",
    "Encountered invalid redirect (missing Location header?)",
    "Cannot modify request at this time",
    "Header name contains invalid characters",
    "Header value contains invalid characters",
    "Cannot override system-specified headers",
    "Request already transmitted",
    "Invalid HTTP Method",
    "Not implemented",
    "No Internet Connection",
};

const char* const kSystemHeaders[] = {
    "Accept-Charset", "Access-Control-Request-Headers", "Access-Control-Request-Method", "Connection",
    "Content-Length", "Date", "DNT", "Expect", "Host", "Keep-Alive", "Origin", "Referer", "TE", "Trailer",
    "Transfer-Encoding", "Upgrade", "Via", "X-Brume-Version",
};

bool IsSeparator(unsigned char c)
{
    return std::strchr("()<>@,;:\\\"/[]?={}", c) != nullptr;
}
} // namespace

const char* GetWebErrorString(int32_t code)
{
    if (code < 2 || code > 38)
        return nullptr;
    return kErrorTexts[code - 2];
}

HeaderHelper::HeaderHelper() : m_Headers(kMemWebRequest)
{
}

const WebHeader* HeaderHelper::FindHeader(const char* name) const
{
    for (const WebHeader& header : m_Headers)
        if (StringCompareIgnoreCase(header.name.c_str(), name) == 0)
            return &header;
    return nullptr;
}

void HeaderHelper::SetHeader(const char* name, const char* value, bool replace)
{
    WebHeader* existing = const_cast<WebHeader*>(FindHeader(name));
    if (existing == nullptr)
    {
        WebHeader header{core::string(name, kMemWebRequest), core::string(value, kMemWebRequest)};
        m_Headers.push_back(std::move(header));
    }
    else if (replace)
        existing->value.assign(value);
    else
    {
        existing->value.append(",");
        existing->value.append(value);
    }
}

int32_t HeaderHelper::SetValidatedHeader(const char* name, const char* value)
{
    if (name == nullptr || *name == 0 || !IsHeaderNameToken(name))
        return kWebErrorHeaderNameContainsInvalidCharacters;
    const bool allowComments = StringCompareIgnoreCase(name, "Accept-Encoding") != 0 &&
                               StringCompareIgnoreCase(name, "Accept-Language") != 0 &&
                               StringCompareIgnoreCase(name, "From") != 0;
    if (value == nullptr || !IsValidHeaderValue(value, std::strlen(value), allowComments))
        return kWebErrorHeaderValueContainsInvalidCharacters;
    if (StringStartsWithIgnoreCase(name, "sec-") || StringStartsWithIgnoreCase(name, "proxy-"))
        return kWebErrorCannotOverrideSystemHeaders;
    for (const char* system : kSystemHeaders)
        if (std::strcmp(name, system) == 0)
            return kWebErrorCannotOverrideSystemHeaders;
    SetHeader(name, value, true);
    return kWebErrorOK;
}

bool IsHeaderNameToken(const char* name)
{
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c)
        if (*c < 0x21 || *c > 0x7E || IsSeparator(*c))
            return false;
    return true;
}

bool IsValidHeaderValue(const char* value, size_t length, bool allowComments)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(value);
    bool inQuotes = false;
    int32_t depth = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = bytes[i];
        if (c == '"')
            inQuotes = !inQuotes;
        else if (c == '\\')
        {
            if (!inQuotes)
                return false;
            ++i; // the escaped byte, whatever it is
        }
        else if (c == '\r')
        {
            if (i + 2 >= length || bytes[i + 1] != '\n' || (bytes[i + 2] != ' ' && bytes[i + 2] != '\t'))
                return false;
            i += 2;
        }
        else if (!inQuotes && c == '(')
        {
            if (!allowComments)
                return false;
            ++depth;
        }
        else if (!inQuotes && c == ')')
        {
            if (--depth < 0)
                return false;
        }
        else if (c < 0x20 || c >= 0x7F)
            return false;
    }
    return depth == 0 && !inQuotes;
}

bool StatusHelper::IsFollowableRedirect() const
{
    if (!IsRedirect())
        return false;
    return m_Code != 300 || headers.FindHeader("Location") != nullptr;
}

int32_t RedirectHelper::CountRedirect(int64_t status)
{
    if (!StatusHelper::IsRedirectCode(status))
        return kWebErrorOK;
    ++m_Count;
    if (m_Limit == -1)
        return kWebErrorOK;
    return m_Count > uint32_t(m_Limit) ? kWebErrorTooManyRedirects : kWebErrorOK;
}

int32_t RedirectHelper::SetRedirectLimit(int32_t limit)
{
    if (limit > 128 || m_Count > uint32_t(limit))
        return kWebErrorRedirectLimitInvalid;
    m_Limit = limit < 0 ? -1 : limit;
    return kWebErrorOK;
}

bool ParseContentLength(const char* text, size_t length, uint64_t* out)
{
    size_t i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                          text[i] == '\f' || text[i] == '\r'))
        ++i;
    *out = 0;
    if (i == length || text[i] == '-')
        return true;
    if (text[i] == '+')
        ++i;
    uint64_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        const uint64_t digit = uint64_t(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *out = value;
    return true;
}
