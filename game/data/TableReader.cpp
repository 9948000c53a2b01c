#include "game/data/TableReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "game/core/base/GameLog.h"
#include "game/core/base/ResourceCache.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
namespace
{
void AppendUtf8(core::string& out, uint32_t code)
{
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80)
        out.push_back(static_cast<char>(code));
    else if (code < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else if (code < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

void DecodeUtf8(const uint8_t* p, size_t size, core::string& out)
{
    size_t i = 0;
    while (i < size)
    {
        const uint8_t lead = p[i];
        if (lead < 0x80)
        {
            // Runs of ASCII are copied whole.
            size_t run = i + 1;
            while (run < size && p[run] < 0x80)
                ++run;
            out.append(reinterpret_cast<const char*>(p + i), run - i);
            i = run;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0, minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, code = lead & 0x1F, minimum = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, code = lead & 0x0F, minimum = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, code = lead & 0x07, minimum = 0x10000;
        size_t taken = 1;
        bool valid = length != 0;
        while (valid && taken < length)
        {
            if (i + taken >= size || (p[i + taken] & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (p[i + taken++] & 0x3F);
        }
        if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        // A bad sequence is one replacement for its lead and the
        // continuation bytes that fitted.
        AppendUtf8(out, valid ? code : 0xFFFD);
        i += taken;
    }
}

void DecodeUtf16(const uint8_t* p, size_t size, bool bigEndian, core::string& out)
{
    auto unit = [&](size_t at) -> uint32_t {
        return bigEndian ? (uint32_t(p[at]) << 8) | p[at + 1] : (uint32_t(p[at + 1]) << 8) | p[at];
    };
    size_t i = 0;
    while (i + 1 < size)
    {
        uint32_t code = unit(i);
        i += 2;
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < size)
        {
            const uint32_t low = unit(i);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, code);
    }
    if (i < size)
        AppendUtf8(out, 0xFFFD);
}

void DecodeUtf32(const uint8_t* p, size_t size, bool bigEndian, core::string& out)
{
    size_t i = 0;
    for (; i + 3 < size; i += 4)
    {
        const uint32_t code = bigEndian ? (uint32_t(p[i]) << 24) | (uint32_t(p[i + 1]) << 16) | (uint32_t(p[i + 2]) << 8) | p[i + 3]
                                        : (uint32_t(p[i + 3]) << 24) | (uint32_t(p[i + 2]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i];
        AppendUtf8(out, code);
    }
    if (i < size)
        AppendUtf8(out, 0xFFFD);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

[[noreturn]] void RaiseFormat(const char* what, const core::string& field)
{
    core::string message = "The field \"";
    message += field;
    message += "\" is not ";
    message += what;
    message += ".";
    sys::RaiseNew("System", "FormatException", message.c_str());
}

[[noreturn]] void RaiseOverflow(const char* what, const core::string& field)
{
    core::string message = "The field \"";
    message += field;
    message += "\" is out of the range of ";
    message += what;
    message += ".";
    sys::RaiseNew("System", "OverflowException", message.c_str());
}

// Optional white space, sign, digits, white space; the magnitude is checked
// against the range of the type named by `what`.
int64_t ParseInteger(const core::string& field, int64_t minimum, int64_t maximum, const char* what)
{
    const char* p = field.c_str();
    const char* end = p + field.size();
    while (p < end && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    const char* digits = p;
    uint64_t magnitude = 0;
    bool overflow = false;
    const uint64_t limit = negative ? uint64_t(-(minimum + 1)) + 1 : uint64_t(maximum);
    while (p < end && *p >= '0' && *p <= '9')
    {
        const uint64_t digit = uint64_t(*p++ - '0');
        if (magnitude > (limit - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (p == digits)
        RaiseFormat(what, field);
    while (p < end && IsSpace(*p))
        ++p;
    if (p != end)
        RaiseFormat(what, field);
    if (overflow)
        RaiseOverflow(what, field);
    return negative ? -int64_t(magnitude - 1) - 1 : int64_t(magnitude);
}
} // namespace

core::string DecodeTableText(const void* bytes, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    core::string text;
    text.reserve(size);
    if (size >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0)
        DecodeUtf32(p + 4, size - 4, false, text);
    else if (size >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF)
        DecodeUtf32(p + 4, size - 4, true, text);
    else if (size >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        DecodeUtf16(p + 2, size - 2, false, text);
    else if (size >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        DecodeUtf16(p + 2, size - 2, true, text);
    else if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        DecodeUtf8(p + 3, size - 3, text);
    else
        DecodeUtf8(p, size, text);
    return text;
}

bool TextLineReader::ReadLine(core::string& line)
{
    line.clear();
    if (AtEnd())
        return false;
    size_t stop = m_Position;
    while (stop < m_Text.size() && m_Text[stop] != '\n' && m_Text[stop] != '\r')
        ++stop;
    line.assign(m_Text.c_str() + m_Position, stop - m_Position);
    if (stop < m_Text.size() && m_Text[stop] == '\r' && stop + 1 < m_Text.size() && m_Text[stop + 1] == '\n')
        ++stop;
    m_Position = stop < m_Text.size() ? stop + 1 : stop;
    return true;
}

bool TableReader::Open(const char* folder, const char* name)
{
    Close();
    core::string bytes;
    if (ResourceCache::get_Instance()->LoadTableBytes(name, bytes))
        return OpenBytes(bytes.data(), bytes.size());
    GameLog::ErrorFormat("The table {1} (folder \"{0}\") was not found.",
                         {sys::String::NewUTF8(folder != nullptr ? folder : ""), sys::String::NewUTF8(name != nullptr ? name : "")});
    return false;
}

bool TableReader::OpenResource(const char* path)
{
    Close();
    core::string bytes;
    if (ResourceCache::get_Instance()->LoadTableBytes(path, bytes))
        return OpenBytes(bytes.data(), bytes.size());
    GameLog::ErrorFormat("The table at {0} was not found.", {sys::String::NewUTF8(path != nullptr ? path : "")});
    return false;
}

bool TableReader::OpenBytes(const void* bytes, size_t size)
{
    Close();
    m_Stream = std::make_unique<core::string>(static_cast<const char*>(bytes), size);
    m_Reader = std::make_unique<TextLineReader>(DecodeTableText(m_Stream->data(), m_Stream->size()));
    return true;
}

bool TableReader::OpenReader(std::unique_ptr<TextLineReader> reader, const char* header)
{
    Close();
    m_Reader = static_cast<std::unique_ptr<TextLineReader>&&>(reader);
    if (m_Reader == nullptr)
        return false;
    if (header == nullptr || header[0] == '\0')
        return true;
    core::string line;
    return m_Reader->ReadLine(line) && line.find(header) != core::string::npos;
}

bool TableReader::ReadVersionLine(int32_t& version)
{
    version = 0;
    core::string line;
    const size_t prefixLength = std::strlen(kVersionPrefix);
    if (m_Reader != nullptr && m_Reader->ReadLine(line) && line.size() >= prefixLength &&
        std::memcmp(line.c_str(), kVersionPrefix, prefixLength) == 0)
    {
        version = TableField::ToInt32(line.substr(prefixLength));
        return true;
    }
    // Not a version line: read the table again from its first line.
    if (m_Stream != nullptr)
        m_Reader = std::make_unique<TextLineReader>(DecodeTableText(m_Stream->data(), m_Stream->size()));
    return false;
}

bool TableReader::ReadNonEmptyLine(core::string& line)
{
    line.clear();
    if (m_Reader == nullptr || m_Reader->AtEnd())
        return false;
    m_Reader->ReadLine(line);
    return !line.empty();
}

bool TableReader::ReadRow(dynamic_array<core::string>& fields)
{
    if (!ReadNonEmptyLine(m_Line))
    {
        fields.clear();
        return false;
    }
    // The caller's field strings are reused: their room stays from row to row.
    const char* text = m_Line.c_str();
    const size_t length = m_Line.size();
    size_t count = 1;
    for (size_t i = 0; i < length; ++i)
        count += text[i] == ',';
    fields.resize(count);
    size_t start = 0;
    for (size_t field = 0; field < count; ++field)
    {
        size_t stop = start;
        while (stop < length && text[stop] != ',')
            ++stop;
        fields[field].assign(text + start, stop - start);
        start = stop + 1;
    }
    return true;
}

bool TableReader::ReadLine(core::string& line)
{
    return ReadNonEmptyLine(line);
}

void TableReader::Close()
{
    m_Reader.reset();
    m_Stream.reset();
}

const core::string& TableField::Column(const dynamic_array<core::string>& fields, size_t index)
{
    if (index >= fields.size())
    {
        const std::string message = "The row has " + std::to_string(fields.size()) + " fields; column " +
                                    std::to_string(index) + " is missing.";
        sys::RaiseNew("System", "IndexOutOfRangeException", message.c_str());
    }
    return fields[index];
}

int32_t TableField::ToInt32(const core::string& field)
{
    return static_cast<int32_t>(ParseInteger(field, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), "a 32-bit integer"));
}

int64_t TableField::ToInt64(const core::string& field)
{
    return ParseInteger(field, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), "a 64-bit integer");
}

bool TableField::ToFlag(const core::string& field)
{
    return ToInt32(field) == 1;
}

float TableField::ToFloat(const core::string& field)
{
    const char* p = field.c_str();
    const char* end = p + field.size();
    while (p < end && IsSpace(*p))
        ++p;
    // strtof also takes hexadecimal, infinities and NaN spelt out, which
    // the table format does not.
    for (const char* c = p; c < end; ++c)
        if (!((*c >= '0' && *c <= '9') || *c == '.' || *c == '+' || *c == '-' || *c == 'e' || *c == 'E' || IsSpace(*c)))
            RaiseFormat("a number", field);
    if (p == end)
        RaiseFormat("a number", field);
    char* stop = nullptr;
    errno = 0;
    const double value = std::strtod(p, &stop);
    if (stop == p)
        RaiseFormat("a number", field);
    while (stop < end && IsSpace(*stop))
        ++stop;
    if (stop != end)
        RaiseFormat("a number", field);
    if (std::isinf(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        RaiseOverflow("a single-precision number", field);
    return static_cast<float>(value);
}

int32_t TableField::ToEnum(const core::string& field, const EnumName* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (field == names[i].name)
            return names[i].value;
    const char* p = field.c_str();
    while (*p != '\0' && IsSpace(*p))
        ++p;
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+')
        return ToInt32(field);
    core::string message = "The field \"";
    message += field;
    message += "\" names no member of the enumeration.";
    sys::RaiseNew("System", "ArgumentException", message.c_str());
}
} // namespace game
