#include "scripting-api/Core/StringFormatter.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
std::string ToUTF8(const sys::String* s)
{
    if (s == nullptr)
        return std::string();
    std::string out(static_cast<size_t>(s->Length()) * 3 + 1, '\0');
    size_t written = 0;
    if (!sys::ConvertUTF16ToUTF8(s->Chars(), s->Length(), out.data(), &written))
        written = 0;
    out.resize(written);
    return out;
}

namespace
{
[[noreturn]] void RaiseFormat()
{
    sys::RaiseNew("System", "FormatException", "Input string was not in a correct format.");
}

[[noreturn]] void RaiseIndex()
{
    sys::RaiseNew("System", "FormatException",
                  "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
}

// printf's "%.*g" of a value from its 17 significant digits (d17) and
// decimal exponent, rounded to `precision` digits; false when those digits
// cannot tell the rounding (the digits cut off are exactly a half: the value
// itself may lie either side of it). Elsewhere the rounding of the 17 digits
// is the rounding of the value: a half-way point of fewer digits lying
// between them would be nearer the value than the 17 digits are.
bool GeneralFromDigits(bool negative, const char* d17, int exponent, int precision, char* out, size_t& length)
{
    char d[17];
    std::memcpy(d, d17, sizeof(d));
    int x = exponent;
    if (precision < 17 && d17[precision] >= '5')
    {
        bool half = d17[precision] == '5';
        for (int i = precision + 1; i < 17 && half; ++i)
            half = d17[i] == '0';
        if (half)
            return false;
        int i = precision - 1;
        while (i >= 0 && d[i] == '9')
            d[i--] = '0';
        if (i >= 0)
            ++d[i];
        else
        {
            d[0] = '1';
            ++x;
        }
    }
    int n = precision; // without trailing zeros
    while (n > 1 && d[n - 1] == '0')
        --n;
    char* p = out;
    if (negative)
        *p++ = '-';
    if (x < -4 || x >= precision)
    {
        *p++ = d[0];
        if (n > 1)
        {
            *p++ = '.';
            for (int i = 1; i < n; ++i)
                *p++ = d[i];
        }
        *p++ = 'e';
        *p++ = x < 0 ? '-' : '+';
        const int ax = x < 0 ? -x : x;
        if (ax >= 100)
            *p++ = static_cast<char>('0' + ax / 100);
        *p++ = static_cast<char>('0' + ax / 10 % 10);
        *p++ = static_cast<char>('0' + ax % 10);
    }
    else if (x >= 0)
    {
        for (int i = 0; i <= x; ++i)
            *p++ = i < n ? d[i] : '0';
        if (n > x + 1)
        {
            *p++ = '.';
            for (int i = x + 1; i < n; ++i)
                *p++ = d[i];
        }
    }
    else
    {
        *p++ = '0';
        *p++ = '.';
        for (int i = -1; i > x; --i)
            *p++ = '0';
        for (int i = 0; i < n; ++i)
            *p++ = d[i];
    }
    length = static_cast<size_t>(p - out);
    return true;
}

// Shortest "%.*g" text that reads back as the same value: the texts of 1, 2,
// ... digits are cut from one 17-digit conversion (the game log formats
// several floats per ball arc), from_chars reads them back as strtod would.
std::string RoundTrip(double value, int maxDigits)
{
    // "d.dddddddddddddddde+XX": 17 digits and the exponent.
    char scientific[40];
    const char* end =
        std::to_chars(scientific, scientific + sizeof(scientific), value, std::chars_format::scientific, 16).ptr;
    const bool negative = scientific[0] == '-';
    const char* s = scientific + (negative ? 1 : 0);
    char d17[17];
    d17[0] = s[0];
    std::memcpy(d17 + 1, s + 2, 16);
    int exponent = 0;
    std::from_chars(s + 20, end, exponent);
    if (s[19] == '-')
        exponent = -exponent;

    char buffer[64];
    size_t length = 0;
    for (int digits = 1; digits <= maxDigits; ++digits)
    {
        if (!GeneralFromDigits(negative, d17, exponent, digits, buffer, length))
            length = static_cast<size_t>(
                std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, digits).ptr - buffer);
        double back = 0.0;
        std::from_chars(buffer, buffer + length, back);
        if (maxDigits <= 9 ? static_cast<float>(back) == static_cast<float>(value) : back == value)
            break;
    }
    return std::string(buffer, length);
}

// printf's exponent "e+05" as the invariant culture writes it, "E+05" for G.
std::string FixExponent(std::string text, bool upper)
{
    const size_t e = text.find_first_of("eE");
    if (e == std::string::npos)
        return text;
    text[e] = upper ? 'E' : 'e';
    // %g writes at least two exponent digits, as wanted.
    return text;
}

std::string Grouped(const std::string& digits)
{
    const size_t dot = digits.find('.');
    std::string integral = digits.substr(0, dot);
    const std::string rest = dot == std::string::npos ? std::string() : digits.substr(dot);
    std::string sign;
    if (!integral.empty() && integral[0] == '-')
    {
        sign = "-";
        integral.erase(0, 1);
    }
    std::string out;
    for (size_t i = 0; i < integral.size(); ++i)
    {
        if (i != 0 && (integral.size() - i) % 3 == 0)
            out += ',';
        out += integral[i];
    }
    return sign + out + rest;
}

std::string FormatFloating(double value, bool single, const std::string& format)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    const char kind = format.empty() ? 'G' : format[0];
    const bool hasPrecision = format.size() > 1;
    const int precision = hasPrecision ? std::atoi(format.c_str() + 1) : -1;
    if (format.size() > 1 && format.find_first_not_of("0123456789", 1) != std::string::npos)
        RaiseFormat();
    char buffer[512];
    switch (kind)
    {
    case 'G':
    case 'g':
    case 'R':
    case 'r':
        if (precision <= 0 || kind == 'R' || kind == 'r')
            return FixExponent(RoundTrip(value, single ? 9 : 17), kind != 'g');
        std::snprintf(buffer, sizeof(buffer), "%.*g", precision, value);
        return FixExponent(buffer, kind == 'G');
    case 'F':
    case 'f':
        std::snprintf(buffer, sizeof(buffer), "%.*f", hasPrecision ? precision : 2, value);
        return buffer;
    case 'N':
    case 'n':
        std::snprintf(buffer, sizeof(buffer), "%.*f", hasPrecision ? precision : 2, value);
        return Grouped(buffer);
    case 'E':
    case 'e':
    {
        std::snprintf(buffer, sizeof(buffer), "%.*e", hasPrecision ? precision : 6, value);
        std::string text = buffer;
        const size_t e = text.find('e');
        // Three exponent digits, as the class library writes them.
        std::string exponent = text.substr(e + 2);
        while (exponent.size() < 3)
            exponent.insert(0, "0");
        return text.substr(0, e) + (kind == 'E' ? "E" : "e") + text[e + 1] + exponent;
    }
    case 'P':
    case 'p':
        std::snprintf(buffer, sizeof(buffer), "%.*f", hasPrecision ? precision : 2, value * 100.0);
        return Grouped(buffer) + " %";
    case 'C':
    case 'c':
        std::snprintf(buffer, sizeof(buffer), "%.*f", hasPrecision ? precision : 2, std::fabs(value));
        return (value < 0 ? "(\xC2\xA4" : "\xC2\xA4") + Grouped(buffer) + (value < 0 ? ")" : "");
    default:
        RaiseFormat();
    }
}

std::string FormatInteger(int64_t value, uint64_t bits, int bitWidth, const std::string& format)
{
    const char kind = format.empty() ? 'G' : format[0];
    const bool hasPrecision = format.size() > 1;
    if (hasPrecision && format.find_first_not_of("0123456789", 1) != std::string::npos)
        RaiseFormat();
    const int precision = hasPrecision ? std::atoi(format.c_str() + 1) : 0;
    char buffer[128];
    switch (kind)
    {
    case 'G':
    case 'g':
    case 'R':
    case 'r':
        std::snprintf(buffer, sizeof(buffer), "%" PRId64, value);
        return buffer;
    case 'D':
    case 'd':
    {
        std::snprintf(buffer, sizeof(buffer), "%0*" PRIu64, precision, value < 0 ? 0 - static_cast<uint64_t>(value)
                                                                                  : static_cast<uint64_t>(value));
        return (value < 0 ? "-" : "") + std::string(buffer);
    }
    case 'X':
    case 'x':
    {
        const uint64_t masked = bitWidth == 64 ? bits : bits & ((uint64_t(1) << bitWidth) - 1);
        std::snprintf(buffer, sizeof(buffer), kind == 'X' ? "%0*" PRIX64 : "%0*" PRIx64, precision, masked);
        return buffer;
    }
    default:
        return FormatFloating(static_cast<double>(value), false, format.size() > 1 ? format : format + "0");
    }
}

std::string ObjectText(sys::Object* value, const std::string& format)
{
    if (value == nullptr)
        return std::string();
    sys::ScriptClass* klass = value->GetClass();
    if (klass == sys::String::StaticClass())
        return ToUTF8(static_cast<sys::String*>(value));
    if (klass->IsValueType())
    {
        const void* data = sys::Unbox(value);
        auto bits = [&](auto v) { return static_cast<uint64_t>(v); };
        if (klass == sys::ValueClass<float>::Get())
            return FormatFloating(*static_cast<const float*>(data), true, format);
        if (klass == sys::ValueClass<double>::Get())
            return FormatFloating(*static_cast<const double*>(data), false, format);
        if (klass == sys::ValueClass<int32_t>::Get())
        {
            const int32_t v = *static_cast<const int32_t*>(data);
            return FormatInteger(v, bits(static_cast<uint32_t>(v)), 32, format);
        }
        if (klass == sys::ValueClass<int64_t>::Get())
        {
            const int64_t v = *static_cast<const int64_t*>(data);
            return FormatInteger(v, bits(v), 64, format);
        }
        if (klass == sys::ValueClass<uint32_t>::Get())
        {
            const uint32_t v = *static_cast<const uint32_t*>(data);
            return FormatInteger(v, v, 32, format);
        }
        if (klass == sys::ValueClass<int16_t>::Get())
        {
            const int16_t v = *static_cast<const int16_t*>(data);
            return FormatInteger(v, bits(static_cast<uint16_t>(v)), 16, format);
        }
        if (klass == sys::ValueClass<uint8_t>::Get())
        {
            const uint8_t v = *static_cast<const uint8_t*>(data);
            return FormatInteger(v, v, 8, format);
        }
        if (klass == sys::ValueClass<bool>::Get())
            return *static_cast<const bool*>(data) ? "True" : "False";
        if (klass == sys::ValueClass<char16_t>::Get())
        {
            sys::String* one = sys::String::New(static_cast<const char16_t*>(data), 1);
            return ToUTF8(one);
        }
    }
    // A ToString of the class (bases searched), with the format when it
    // takes one.
    sys::ScriptMethod* method = nullptr;
    if (!format.empty())
        method = klass->FindMethod("ToString", 1);
    if (method == nullptr)
        method = klass->FindMethod("ToString", 0);
    if (method != nullptr && !method->IsStatic())
    {
        sys::Ref<sys::String> formatText = method->ParameterCount() == 1 ? sys::String::NewUTF8(format.c_str()) : nullptr;
        void* arguments[1] = {formatText.Get()};
        sys::Object* exception = nullptr;
        void* receiver = klass->IsValueType() ? sys::Unbox(value) : static_cast<void*>(value);
        sys::Ref<sys::Object> text(sys::RuntimeInvoke(method, receiver, arguments, &exception));
        if (exception != nullptr)
            sys::Raise(exception);
        if (text.Get() != nullptr && text->GetClass() == sys::String::StaticClass())
            return ToUTF8(static_cast<sys::String*>(text.Get()));
        return std::string();
    }
    std::string name = klass->nameSpace;
    if (!name.empty())
        name += '.';
    return name + klass->name;
}

size_t CodePoints(const std::string& utf8)
{
    size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string FormatComposite(const std::string& format, sys::Object* const* arguments, int32_t count)
{
    std::string out;
    size_t i = 0;
    const size_t n = format.size();
    while (i < n)
    {
        const char c = format[i];
        if (c == '}')
        {
            if (i + 1 < n && format[i + 1] == '}')
            {
                out += '}';
                i += 2;
                continue;
            }
            RaiseFormat();
        }
        if (c != '{')
        {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{')
        {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        // Index.
        if (i >= n || format[i] < '0' || format[i] > '9')
            RaiseFormat();
        int64_t index = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9')
        {
            index = index * 10 + (format[i] - '0');
            if (index > 1000000)
                RaiseFormat();
            ++i;
        }
        while (i < n && format[i] == ' ')
            ++i;
        // Alignment.
        int64_t alignment = 0;
        if (i < n && format[i] == ',')
        {
            ++i;
            while (i < n && format[i] == ' ')
                ++i;
            bool negative = false;
            if (i < n && format[i] == '-')
            {
                negative = true;
                ++i;
            }
            if (i >= n || format[i] < '0' || format[i] > '9')
                RaiseFormat();
            while (i < n && format[i] >= '0' && format[i] <= '9')
            {
                alignment = alignment * 10 + (format[i] - '0');
                if (alignment > 1000000)
                    RaiseFormat();
                ++i;
            }
            if (negative)
                alignment = -alignment;
            while (i < n && format[i] == ' ')
                ++i;
        }
        // Format string, up to the closing brace.
        std::string itemFormat;
        if (i < n && format[i] == ':')
        {
            ++i;
            while (i < n && format[i] != '}')
            {
                if (format[i] == '{')
                    RaiseFormat();
                itemFormat += format[i++];
            }
        }
        if (i >= n || format[i] != '}')
            RaiseFormat();
        ++i;
        if (index >= count)
            RaiseIndex();
        const std::string text = ObjectText(arguments[index], itemFormat);
        const size_t width = CodePoints(text);
        const size_t pad = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        if (alignment > 0 && width < pad)
            out.append(pad - width, ' ');
        out += text;
        if (alignment < 0 && width < pad)
            out.append(pad - width, ' ');
    }
    return out;
}
} // namespace

sys::String* StringFormatter::Format(sys::String* format, sys::Array* arguments)
{
    if (format == nullptr)
        RaiseArgumentNullException("format");
    std::vector<sys::Object*> items;
    if (arguments != nullptr)
        for (uintptr_t i = 0; i < arguments->Length(); ++i)
            items.push_back(arguments->GetRef(i));
    const std::string text = FormatComposite(ToUTF8(format), items.data(), static_cast<int32_t>(items.size()));
    return sys::String::NewUTF8(text.data(), text.size());
}

sys::String* StringFormatter::Format(const char* format, sys::Object* const* arguments, int32_t count)
{
    if (format == nullptr)
        RaiseArgumentNullException("format");
    const std::string text = FormatComposite(format, arguments, count);
    return sys::String::NewUTF8(text.data(), text.size());
}

std::string StringFormatter::FormatUTF8(const char* format, sys::Object* const* arguments, int32_t count)
{
    if (format == nullptr)
        RaiseArgumentNullException("format");
    std::string text = FormatComposite(format, arguments, count);
    // ASCII comes back from the string unchanged; anything else takes the
    // round trip, malformed bytes included.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
        {
            sys::String* converted = sys::String::NewUTF8(text.data(), text.size());
            return ToUTF8(converted);
        }
    return text;
}

sys::String* FormatValue(sys::Object* value, sys::String* format)
{
    const std::string text = ObjectText(value, ToUTF8(format));
    return sys::String::NewUTF8(text.data(), text.size());
}
} // namespace BrumeEngine
