#include <gtest/gtest.h>

#include <cstring>

#include "Modules/BrumeWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/BrumeWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/BrumeWebRequest/Public/WebRequestHelpers.h"

namespace
{
TEST(WebRequestHeaders, ValidatedSetsFollowTheRules)
{
    struct Case
    {
        const char* name;
        const char* value;
        int32_t expected;
    };
    const Case cases[] = {
        {"X-Custom", "plain", 0},
        {"content-length", "5", 0}, // the refused names are compared case-sensitively
        {"Content-Length", "5", 34},
        {"X-Brume-Version", "1", 34},
        {"SEC-Fetch", "x", 34},     // prefixes are not
        {"Proxy-Authorization", "x", 34},
        {"", "x", 32},
        {"Bad Name", "x", 32},
        {"Bad:Name", "x", 32},
        {"N\xC3\xA9", "x", 32},
        {"User-Agent", "Agent/1.0 (Linux; x86)", 0},
        {"Accept-Language", "en (comment)", 33},
        {"X-Tab", "a\tb", 33},
        {"X-Fold", "a\r\n b", 0},
        {"X-Fold", "a\r\nb", 33},
        {"X-Fold", "a\r\n", 33},
        {"X-Quote", "\"open", 33},
        {"X-Quote", "\"escaped \\\" quote\"", 0},
        {"X-Slash", "a\\b", 33},
        {"X-Paren", "a)", 33},
        {"X-High", "caf\xC3\xA9", 33},
        {"X-Empty", "", 0},
    };
    for (const Case& c : cases)
    {
        HeaderHelper headers;
        EXPECT_EQ(headers.SetValidatedHeader(c.name, c.value), c.expected) << c.name << ": " << c.value;
        EXPECT_EQ(headers.size(), c.expected == 0 ? 1u : 0u) << c.name;
    }
}

TEST(WebRequestHeaders, NamesMatchInAnyCaseAndRepeatsJoin)
{
    HeaderHelper headers;
    headers.SetHeader("Set-Cookie", "a=1", false);
    headers.SetHeader("set-cookie", "b=2", false);
    headers.SetHeader("X-One", "first", true);
    headers.SetHeader("x-one", "second", true);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_STREQ(headers.FindHeader("SET-COOKIE")->value.c_str(), "a=1,b=2");
    EXPECT_STREQ(headers.FindHeader("X-ONE")->value.c_str(), "second");
    EXPECT_STREQ(headers.GetHeaders()[0].name.c_str(), "Set-Cookie");
}

TEST(WebRequestStatus, PredicatesAndRedirectLimit)
{
    StatusHelper status;
    const int64_t redirects[] = {300, 301, 302, 303, 305, 307, 308};
    for (int64_t code : redirects)
    {
        status.SetCode(code);
        EXPECT_TRUE(status.IsRedirect()) << code;
        EXPECT_FALSE(status.IsFinal()) << code;
    }
    const int64_t others[] = {100, 101, 200, 304, 306, 309, 404};
    for (int64_t code : others)
    {
        status.SetCode(code);
        EXPECT_FALSE(status.IsRedirect()) << code;
    }
    status.SetCode(101);
    EXPECT_FALSE(status.IsFinal());
    status.SetCode(304);
    EXPECT_TRUE(status.IsFinal());
    // 300 is followed only with a Location.
    status.SetCode(300);
    EXPECT_FALSE(status.IsFollowableRedirect());
    status.headers.SetHeader("Location", "/x", true);
    EXPECT_TRUE(status.IsFollowableRedirect());
    status.SetCode(400);
    EXPECT_TRUE(status.IsError());

    RedirectHelper redirect;
    EXPECT_EQ(redirect.CountRedirect(200), 0);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(redirect.CountRedirect(302), 0);
    EXPECT_EQ(redirect.CountRedirect(302), 18);
    EXPECT_EQ(redirect.SetRedirectLimit(129), 29);
    EXPECT_EQ(redirect.SetRedirectLimit(10), 29); // 33 already followed

    RedirectHelper unlimited;
    EXPECT_EQ(unlimited.SetRedirectLimit(-5), 0);
    EXPECT_EQ(unlimited.GetLimit(), -1);
}

TEST(WebRequestErrors, TextsOnlyForRealErrors)
{
    EXPECT_EQ(GetWebErrorString(0), nullptr);
    EXPECT_EQ(GetWebErrorString(1), nullptr);
    EXPECT_EQ(GetWebErrorString(39), nullptr);
    EXPECT_STREQ(GetWebErrorString(2), "Unknown Error");
    EXPECT_STREQ(GetWebErrorString(17), "Request aborted");
    EXPECT_STREQ(GetWebErrorString(38), "No Internet Connection");
}

TEST(WebRequestContentLength, ParsesLeadingDigitsAndRefusesOverflow)
{
    struct Case
    {
        const char* text;
        bool known;
        uint64_t value;
    };
    const Case cases[] = {
        {"42", true, 42},
        {" \t 42", true, 42},
        {"+7", true, 7},
        {"-5", true, 0},
        {"", true, 0},
        {"12abc", true, 12},
        {"18446744073709551615", true, UINT64_MAX},
        {"18446744073709551616", false, 0},
        {"99999999999999999999999", false, 0},
    };
    for (const Case& c : cases)
    {
        uint64_t value = 1;
        EXPECT_EQ(ParseContentLength(c.text, std::strlen(c.text), &value), c.known) << c.text;
        if (c.known)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(WebRequestHandlers, BufferReservesBoundedAndMeasuresAgainstTheAnnouncedLength)
{
    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
    HeaderHelper headers;
    headers.SetHeader("Content-Length", "  1099511627776", true); // 1 TiB, never reserved whole
    headers.SetHeader("Content-Type", "text/plain", true);
    handler->OnReceiveResponseHeaders(headers);
    EXPECT_TRUE(handler->IsContentLengthKnown());
    EXPECT_EQ(handler->GetContentLength(), 1ull << 40);
    EXPECT_STREQ(handler->GetContentType().c_str(), "text/plain");
    handler->OnReceiveContentLength(handler->GetContentLength());
    EXPECT_LE(handler->GetStoredSize(), DownloadHandlerBuffer::kMaxReservation);
    const char bytes[] = "0123456789";
    EXPECT_EQ(handler->OnReceiveData(bytes, 10), 10u);
    EXPECT_LT(handler->GetProgress(), 0.001f);
    handler->OnCompleteContent();
    EXPECT_EQ(handler->GetProgress(), 1.0f);
    handler->Release();

    // Without a length the progress follows the array's growth.
    DownloadHandlerBuffer* open = DownloadHandlerBuffer::Create();
    EXPECT_EQ(open->GetProgress(), 0.0f);
    open->OnReceiveData(bytes, 3);
    EXPECT_GT(open->GetProgress(), 0.0f);
    EXPECT_LE(open->GetProgress(), 1.0f);
    HeaderHelper negative;
    negative.SetHeader("Content-Length", "-3", true);
    open->OnReceiveResponseHeaders(negative);
    EXPECT_TRUE(open->IsContentLengthKnown());
    EXPECT_EQ(open->GetContentLength(), 0u);
    HeaderHelper overflowing;
    overflowing.SetHeader("Content-Length", "99999999999999999999999", true);
    DownloadHandlerBuffer* unknown = DownloadHandlerBuffer::Create();
    unknown->OnReceiveResponseHeaders(overflowing);
    EXPECT_FALSE(unknown->IsContentLengthKnown());
    unknown->Release();
    open->Release();
}

TEST(WebRequestHandlers, RawUploadReadsPeeksAndAdvances)
{
    UploadHandlerRaw* empty = UploadHandlerRaw::Create(nullptr, 0);
    EXPECT_EQ(empty->GetProgress(), 1.0f);
    EXPECT_EQ(empty->GetRemaining(), 0u);
    char sink[4];
    EXPECT_EQ(empty->Read(sink, 1, 4), UINT32_MAX);
    EXPECT_EQ(empty->GetData(), nullptr);
    empty->Release();

    UploadHandlerRaw* raw = UploadHandlerRaw::Create("abcdef", 6);
    EXPECT_EQ(raw->Read(sink, 2, 2), 4u);
    EXPECT_EQ(std::memcmp(sink, "abcd", 4), 0);
    uint32_t length = 10;
    const uint8_t* rest = raw->Peek(&length);
    ASSERT_EQ(length, 2u);
    EXPECT_EQ(std::memcmp(rest, "ef", 2), 0);
    raw->Advance(5);
    EXPECT_EQ(raw->GetRemaining(), 0u);
    EXPECT_GT(raw->GetProgress(), 1.0f);
    length = 4;
    EXPECT_EQ(raw->Peek(&length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(raw->Read(sink, 1, 4), 0u);
    raw->Rewind();
    EXPECT_EQ(raw->GetRemaining(), 6u);
    raw->Release();
}
} // namespace
