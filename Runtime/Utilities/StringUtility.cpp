#include "Runtime/Utilities/StringUtility.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Accumulates in unsigned arithmetic: an out-of-range text wraps around as
// two's complement instead of overflowing a signed value.
template <class Unsigned>
Unsigned ParseSigned(const char* text, size_t length)
{
    size_t i = 0;
    while (i < length && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    Unsigned value = 0;
    for (; i < length && IsDigit(text[i]); ++i)
        value = value * 10 + Unsigned(text[i] - '0');
    return negative ? Unsigned(0) - value : value;
}
} // namespace

core::string VFormatString(const char* format, va_list arguments)
{
    char buffer[10240];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    return core::string(buffer);
}

core::string FormatString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    core::string result = VFormatString(format, arguments);
    va_end(arguments);
    return result;
}

int VFormatToBuffer(char* buffer, size_t size, const char* format, va_list arguments)
{
    if (size == 0)
        return 0;
    const int written = vsnprintf(buffer, size, format, arguments);
    buffer[size - 1] = '\0';
    if (written < 0)
        return 0;
    return size_t(written) < size ? written : int(size);
}

int FormatToBuffer(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int result = VFormatToBuffer(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

namespace
{
// One pass of the placeholder formatter; `out` null only measures.
size_t ExpandPlaceholders(const char* format, const char* const* args, int count, char* out)
{
    size_t length = 0;
    auto put = [&](const char* text, size_t n) {
        if (out != nullptr)
            memcpy(out + length, text, n);
        length += n;
    };
    for (const char* p = format; *p != '\0';)
    {
        if (p[0] == '{' && p[1] == '{')
        {
            put("{", 1);
            p += 2;
            continue;
        }
        if (p[0] == '}' && p[1] == '}')
        {
            put("}", 1);
            p += 2;
            continue;
        }
        if (p[0] != '{')
        {
            put(p, 1);
            ++p;
            continue;
        }
        const char* close = strchr(p, '}');
        const char* afterClose = close != nullptr ? close + 1 : p + strlen(p);
        if (IsDigit(p[1]))
        {
            const int index = p[1] - '0';
            if (index < count)
                put(args[index], strlen(args[index]));
            else
                put(p, size_t(afterClose - p));
        }
        // Only one digit counts: everything up to the closing brace is skipped.
        p = afterClose;
    }
    return length;
}
} // namespace

core::string FormatWithArgs(const char* format, ...)
{
    const char* args[10];
    int count = 0;
    va_list arguments;
    va_start(arguments, format);
    while (count < 10)
    {
        const char* argument = va_arg(arguments, const char*);
        if (argument == nullptr)
            break;
        args[count++] = argument;
    }
    va_end(arguments);
    if (count == 0)
        return core::string(format);

    const size_t length = ExpandPlaceholders(format, args, count, nullptr);
    char stackBuffer[2000];
    char* buffer = length < sizeof(stackBuffer) ? stackBuffer : static_cast<char*>(BRUME_MALLOC(kMemTempAlloc, length + 1));
    ExpandPlaceholders(format, args, count, buffer);
    core::string result(buffer, length);
    if (buffer != stackBuffer)
        BRUME_FREE(kMemTempAlloc, buffer);
    return result;
}

core::string IntToString(int32_t value)
{
    char buffer[264];
    snprintf(buffer, sizeof(buffer), "%i", value);
    return core::string(buffer);
}

core::string UIntToString(uint32_t value)
{
    char buffer[264];
    snprintf(buffer, sizeof(buffer), "%u", value);
    return core::string(buffer);
}

core::string Int64ToString(int64_t value)
{
    char buffer[264];
    snprintf(buffer, sizeof(buffer), "%lli", (long long)value);
    return core::string(buffer);
}

core::string UInt64ToString(uint64_t value)
{
    char buffer[264];
    snprintf(buffer, sizeof(buffer), "%llu", (unsigned long long)value);
    return core::string(buffer);
}

core::string DoubleToString(double value)
{
    char buffer[264];
    snprintf(buffer, sizeof(buffer), "%f", value);
    return core::string(buffer);
}

core::string FormatBytes(int64_t bytes)
{
    if (bytes < 0)
        return core::string("Unknown");
    if (bytes <= 511)
        return FormatString("%lld B", (long long)bytes);
    if (bytes < 524288)
        return FormatString("%01.1f KB", double(bytes) / 1024.0);
    if (bytes <= 536870911)
        return FormatString("%01.1f MB", double(bytes / 1024) / 1024.0);
    return FormatString("%01.2f GB", double(bytes / 1048576) / 1024.0);
}

int32_t StringToInt32(const char* text, size_t length)
{
    return int32_t(ParseSigned<uint32_t>(text, length));
}

int64_t StringToInt64(const char* text, size_t length)
{
    return int64_t(ParseSigned<uint64_t>(text, length));
}

uint64_t StringToUInt64(const char* text, size_t length)
{
    size_t i = 0;
    while (i < length && IsBlank(text[i]))
        ++i;
    if (i < length && text[i] == '-')
        return 0;
    return ParseSigned<uint64_t>(text + i, length - i);
}

float StringToFloat(const char* text, size_t length, size_t* consumed)
{
    size_t i = 0;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    bool anyDigit = false;
    double value = 0.0;
    for (; i < length && IsDigit(text[i]); ++i, anyDigit = true)
        value = value * 10.0 + double(text[i] - '0');
    if (i < length && text[i] == '.')
    {
        ++i;
        double weight = 1.0;
        for (; i < length && IsDigit(text[i]); ++i, anyDigit = true)
        {
            weight *= 0.1;
            value += double(text[i] - '0') * weight;
        }
    }
    if (!anyDigit)
        i = 0;
    if (consumed != nullptr)
        *consumed = i;
    return float(negative ? -value : value);
}

char ToLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool StringStartsWith(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
        if (*text != *prefix)
            return false;
    return true;
}

bool StringStartsWithIgnoreCase(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
        if (ToLowerAscii(*text) != ToLowerAscii(*prefix))
            return false;
    return true;
}

bool StringEndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    return length >= suffixLength && memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

bool StringEndsWithIgnoreCase(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    if (length < suffixLength)
        return false;
    const char* tail = text + length - suffixLength;
    for (size_t i = 0; i < suffixLength; ++i)
        if (ToLowerAscii(tail[i]) != ToLowerAscii(suffix[i]))
            return false;
    return true;
}

int StringCompare(const char* a, const char* b)
{
    return strcmp(a, b);
}

int StringCompareIgnoreCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const unsigned char ca = (unsigned char)ToLowerAscii(*a);
        const unsigned char cb = (unsigned char)ToLowerAscii(*b);
        if (ca != cb || ca == 0)
            return int(ca) - int(cb);
    }
}

int StringCompareN(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char ca = (unsigned char)a[i];
        const unsigned char cb = (unsigned char)b[i];
        if (ca != cb || ca == 0)
            return int(ca) - int(cb);
    }
    return 0;
}

int StringCompareNIgnoreCase(const char* a, const char* b, size_t n, size_t* stoppedAt)
{
    size_t i = 0;
    int result = 0;
    for (; i < n; ++i)
    {
        const unsigned char ca = (unsigned char)ToLowerAscii(a[i]);
        const unsigned char cb = (unsigned char)ToLowerAscii(b[i]);
        if (ca != cb || ca == 0)
        {
            result = int(ca) - int(cb);
            break;
        }
    }
    if (stoppedAt != nullptr)
        *stoppedAt = i;
    return result;
}

const char* StringFind(const char* text, size_t textLength, const char* needle)
{
    const size_t needleLength = strlen(needle);
    if (needleLength == 0)
        return text;
    if (needleLength > textLength)
        return nullptr;
    for (size_t i = 0; i + needleLength <= textLength; ++i)
        if (memcmp(text + i, needle, needleLength) == 0)
            return text + i;
    return nullptr;
}

void StringCopyBounded(char* destination, const char* source, size_t destinationSize, size_t sourceLength)
{
    if (destinationSize == 0)
        return;
    const size_t count = sourceLength < destinationSize ? sourceLength : destinationSize - 1;
    memcpy(destination, source, count);
    destination[count] = '\0';
}

core::string StringConcat(const char* a, const char* b)
{
    core::string result(a);
    result.append(b);
    return result;
}

core::string StringAppend(const core::string& text, const char* tail)
{
    core::string result(text);
    result.append(tail);
    return result;
}

core::string StringJoinWithSeparator(const char* a, const char* separator, const char* b)
{
    core::string result(a);
    if (*a != '\0' && *b != '\0')
        result.append(separator);
    result.append(b);
    return result;
}

core::string StringTrim(const char* text, const char* characters)
{
    const size_t length = strlen(text);
    size_t first = 0;
    while (first < length && strchr(characters, text[first]) != nullptr)
        ++first;
    size_t end = length;
    while (end > first && strchr(characters, text[end - 1]) != nullptr)
        --end;
    return core::string(text + first, end - first);
}

void StringSplit(const char* text, const char* delimiter, dynamic_array<core::string>& parts, int maxParts)
{
    const size_t length = strlen(text);
    const size_t delimiterLength = strlen(delimiter);
    if (maxParts == 1 || delimiterLength == 0)
    {
        if (length != 0)
            parts.push_back(core::string(text, length));
        return;
    }
    int remaining = maxParts;
    size_t start = 0;
    while (start <= length)
    {
        const char* found = StringFind(text + start, length - start, delimiter);
        if (found == nullptr)
            break;
        const size_t end = size_t(found - text);
        if (end > start)
        {
            parts.push_back(core::string(text + start, end - start));
            if (remaining > 0 && --remaining == 1)
            {
                // The rest after this delimiter is the last piece.
                start = end + delimiterLength;
                if (start < length)
                    parts.push_back(core::string(text + start, length - start));
                return;
            }
        }
        start = end + delimiterLength;
    }
    if (start < length)
        parts.push_back(core::string(text + start, length - start));
}

bool HasUrlScheme(const char* text)
{
    size_t letters = 0;
    while ((text[letters] >= 'a' && text[letters] <= 'z') || (text[letters] >= 'A' && text[letters] <= 'Z'))
        ++letters;
    return letters > 0 && strncmp(text + letters, "://", 3) == 0;
}

namespace
{
uint8_t HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return uint8_t(c - '0');
    // Letters past F are not digits: they count as 0, as any other
    // character does.
    if (c >= 'A' && c <= 'F')
        return uint8_t(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return uint8_t(c - 'a' + 10);
    return 0;
}
} // namespace

void BytesToHex(const void* bytes, size_t count, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kDigits[b[i] >> 4];
        out[2 * i + 1] = kDigits[b[i] & 15];
    }
}

void HexToBytes(const char* text, size_t count, void* out)
{
    uint8_t* b = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i)
        b[i] = uint8_t((HexDigitValue(text[2 * i]) << 4) | HexDigitValue(text[2 * i + 1]));
}
