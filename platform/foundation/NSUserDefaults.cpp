#include "platform/foundation/NSUserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSSearchPath.h"

namespace
{
const char kHeader[] = "brume-user-defaults 1";
// A preferences file past this size is not ours.
constexpr uint64_t kMaxFileBytes = 64 * 1024 * 1024;

void Escape(const NSString& text, std::string& out)
{
    static const char kHex[] = "0123456789abcdef";
    for (const char c : text)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c)
        {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (u < 0x20 || u == 0x7f)
            {
                out += "\\x";
                out.push_back(kHex[u >> 4]);
                out.push_back(kHex[u & 15]);
            }
            else
            {
                out.push_back(c);
            }
        }
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool Unescape(const char* begin, const char* end, NSString& out)
{
    out.clear();
    for (const char* p = begin; p < end; ++p)
    {
        if (*p != '\\')
        {
            out.push_back(*p);
            continue;
        }
        if (++p == end)
            return false;
        switch (*p)
        {
        case '\\': out.push_back('\\'); break;
        case 't': out.push_back('\t'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 'x':
        {
            if (end - p < 3)
                return false;
            const int high = HexDigit(p[1]);
            const int low = HexDigit(p[2]);
            if (high < 0 || low < 0)
                return false;
            out.push_back(char(high * 16 + low));
            p += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// One entry line (without its line end).
bool ParseLine(const char* begin, const char* end, NSString& key, NSUserDefaults::Value& value)
{
    if (end - begin < 3 || begin[1] != '\t')
        return false;
    const char type = begin[0];
    const char* keyBegin = begin + 2;
    const char* keyEnd = static_cast<const char*>(memchr(keyBegin, '\t', size_t(end - keyBegin)));
    if (keyEnd == nullptr || !Unescape(keyBegin, keyEnd, key))
        return false;
    const std::string text(keyEnd + 1, end);
    value = NSUserDefaults::Value();
    if (type == 's')
    {
        value.isString = true;
        return Unescape(text.data(), text.data() + text.size(), value.string);
    }
    if (text.empty())
        return false;
    char* stop = nullptr;
    errno = 0;
    if (type == 'q')
    {
        value.integer = strtoll(text.c_str(), &stop, 10);
        value.real = double(value.integer);
    }
    else if (type == 'f' || type == 'd')
    {
        value.real = strtod(text.c_str(), &stop);
        value.integer = 0;
    }
    else
    {
        return false;
    }
    value.objCType = type;
    return errno == 0 && stop == text.c_str() + text.size();
}

bool WriteAll(int fd, const std::string& data)
{
    size_t written = 0;
    while (written < data.size())
    {
        const ssize_t n = write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

} // namespace

NSUserDefaults& NSUserDefaults::StandardUserDefaults()
{
    static NSUserDefaults* defaults = [] {
        const std::vector<NSString> library = NSSearchPathForDirectoriesInUserDomain(NSLibraryDirectory);
        // Without a home folder the store lives in memory only.
        NSString path = library.empty() ? NSString() : library[0] + "/Preferences/" + ApplicationSandboxName() + ".prefs";
        return new NSUserDefaults(std::move(path));
    }();
    return *defaults;
}

NSUserDefaults::NSUserDefaults(NSString filePath) : m_FilePath(std::move(filePath))
{
    Load();
}

void NSUserDefaults::Load()
{
    if (m_FilePath.empty())
        return;
    std::string text;
    const FileReadResult read = ReadWholeFile(m_FilePath, kMaxFileBytes, text);
    if (read == FileReadResult::Missing)
        return;
    if (read == FileReadResult::Unreadable)
    {
        NSLog("User defaults %s: not a readable file; starting empty", m_FilePath.c_str());
        return;
    }

    const char* p = text.data();
    const char* const end = p + text.size();
    int lineNumber = 0;
    while (p < end)
    {
        const char* lineEnd = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        if (lineEnd == nullptr)
            lineEnd = end;
        ++lineNumber;
        if (lineNumber == 1)
        {
            if (size_t(lineEnd - p) != strlen(kHeader) || memcmp(p, kHeader, strlen(kHeader)) != 0)
            {
                NSLog("User defaults %s: unknown format; starting empty", m_FilePath.c_str());
                return;
            }
        }
        else if (lineEnd > p)
        {
            NSString key;
            Value value;
            if (ParseLine(p, lineEnd, key, value))
                m_Values[key] = std::move(value);
            else
                NSLog("User defaults %s: line %d is malformed and was skipped", m_FilePath.c_str(), lineNumber);
        }
        p = lineEnd < end ? lineEnd + 1 : end;
    }
}

void NSUserDefaults::Store(const NSString& key, Value value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Values[key] = std::move(value);
    m_Dirty = true;
}

void NSUserDefaults::SetInteger(const NSString& key, int64_t integer)
{
    Value value;
    value.objCType = 'q';
    value.integer = integer;
    value.real = double(integer);
    Store(key, std::move(value));
}

void NSUserDefaults::SetFloat(const NSString& key, float real)
{
    Value value;
    value.objCType = 'f';
    value.real = real;
    Store(key, std::move(value));
}

void NSUserDefaults::SetDouble(const NSString& key, double real)
{
    Value value;
    value.objCType = 'd';
    value.real = real;
    Store(key, std::move(value));
}

void NSUserDefaults::SetString(const NSString& key, const NSString& string)
{
    Value value;
    value.isString = true;
    value.string = string;
    Store(key, std::move(value));
}

void NSUserDefaults::RemoveObjectForKey(const NSString& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Values.erase(key) != 0)
        m_Dirty = true;
}

bool NSUserDefaults::ObjectForKey(const NSString& key, Value& out) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto found = m_Values.find(key);
    if (found == m_Values.end())
        return false;
    out = found->second;
    return true;
}

bool NSUserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Dirty || m_FilePath.empty())
        return !m_Dirty;

    std::string text(kHeader);
    text.push_back('\n');
    for (const auto& [key, value] : m_Values)
    {
        text.push_back(value.isString ? 's' : value.objCType);
        text.push_back('\t');
        Escape(key, text);
        text.push_back('\t');
        if (value.isString)
        {
            Escape(value.string, text);
        }
        else
        {
            char number[64];
            if (value.objCType == 'q')
                snprintf(number, sizeof(number), "%lld", static_cast<long long>(value.integer));
            else
                snprintf(number, sizeof(number), value.objCType == 'f' ? "%.9g" : "%.17g", value.real);
            text += number;
        }
        text.push_back('\n');
    }

    const size_t slash = m_FilePath.rfind('/');
    if (slash != NSString::npos && slash > 0 && !CreateFolderWithParents(m_FilePath.substr(0, slash)))
        return false;
    // The new store goes to a private file beside the old one and replaces it
    // in one rename.
    std::string temporary = m_FilePath + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, text) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), m_FilePath.c_str()) != 0)
    {
        unlink(temporary.c_str());
        return false;
    }
    m_Dirty = false;
    return true;
}
