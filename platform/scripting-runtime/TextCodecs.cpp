#include "platform/scripting-runtime/TextCodecs.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/time.h>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace sys
{
void EncodeUtf16LE(const char16_t* units, int32_t count, uint8_t* out)
{
    for (int32_t i = 0; i < count; ++i)
    {
        out[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
}

String* DecodeUtf16LE(const uint8_t* bytes, size_t count)
{
    std::u16string chars(count / 2 + count % 2, u'\uFFFD');
    for (size_t i = 0; i + 1 < count; i += 2)
        chars[i / 2] = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return String::New(chars.data(), static_cast<int32_t>(chars.size()));
}

void EncodeAscii(const char16_t* units, int32_t count, uint8_t* out)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = units[i] <= 0x7F ? static_cast<uint8_t>(units[i]) : static_cast<uint8_t>('?');
}

String* DecodeAscii(const uint8_t* bytes, size_t count)
{
    std::u16string chars(count, u'?');
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] <= 0x7F)
            chars[i] = static_cast<char16_t>(bytes[i]);
    return String::New(chars.data(), static_cast<int32_t>(chars.size()));
}

namespace
{
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// `digits` hex digits from text; false on a non-digit.
bool ReadHex(const char* text, int digits, uint64_t* value)
{
    uint64_t v = 0;
    for (int i = 0; i < digits; ++i)
    {
        const int d = HexValue(text[i]);
        if (d < 0)
            return false;
        v = v << 4 | static_cast<uint64_t>(d);
    }
    *value = v;
    return true;
}
} // namespace

bool ParseGuid(const char* text, uint8_t out[16])
{
    if (text == nullptr)
        return false;
    size_t length = 0;
    while (text[length] != '\0' && length < 40)
        ++length;
    if (length == 38 && text[0] == '{' && text[37] == '}')
    {
        ++text;
        length = 36;
    }
    if (length != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    uint64_t a, b, c, d, e;
    if (!ReadHex(text, 8, &a) || !ReadHex(text + 9, 4, &b) || !ReadHex(text + 14, 4, &c) ||
        !ReadHex(text + 19, 4, &d) || !ReadHex(text + 24, 12, &e))
        return false;
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(a >> (8 * i));
    out[4] = static_cast<uint8_t>(b);
    out[5] = static_cast<uint8_t>(b >> 8);
    out[6] = static_cast<uint8_t>(c);
    out[7] = static_cast<uint8_t>(c >> 8);
    out[8] = static_cast<uint8_t>(d >> 8);
    out[9] = static_cast<uint8_t>(d);
    for (int i = 0; i < 6; ++i)
        out[10 + i] = static_cast<uint8_t>(e >> (8 * (5 - i)));
    return true;
}

void FormatGuid(const uint8_t g[16], char out[37])
{
    std::snprintf(out, 37, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", g[3], g[2], g[1],
                  g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
}

namespace
{
// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
} // namespace

double ToOADate(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    // 1899-12-30 is day -25569 from the Unix epoch.
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + 25569;
    const double fraction = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
    // Before the epoch the integral part counts back and the fraction forward.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

double NowOADate()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    const time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    return ToOADate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec, static_cast<int>(now.tv_usec / 1000));
}

bool IsValidOADate(double value)
{
    return value > -657435.0 && value < 2958466.0;
}
} // namespace sys
