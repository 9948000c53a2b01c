#include "platform/foundation/NSPropertyList.h"

#include <cstdlib>
#include <cstring>

namespace
{
const int kMaxDepth = 64;

class Reader
{
public:
    Reader(const char* text, size_t length) : m_Text(text), m_End(text + length), m_At(text) {}

    bool Document(NSValue& out)
    {
        SkipMisc();
        if (!Starts("<plist"))
            return Value(out, 0) && (SkipMisc(), m_At == m_End || Fail("text after the value"));
        if (!SkipPast(">"))
            return Fail("unterminated plist tag");
        if (m_At[-2] == '/')
            return Fail("empty plist");
        SkipMisc();
        if (!Value(out, 0))
            return false;
        SkipMisc();
        if (!Starts("</plist>"))
            return Fail("missing </plist>");
        return true;
    }

    std::string error;

private:
    bool Fail(const char* message)
    {
        if (error.empty())
            error = message;
        return false;
    }

    bool Starts(const char* token) const
    {
        const size_t n = std::strlen(token);
        return size_t(m_End - m_At) >= n && std::memcmp(m_At, token, n) == 0;
    }

    bool SkipPast(const char* token)
    {
        const size_t n = std::strlen(token);
        for (const char* p = m_At; size_t(m_End - p) >= n; ++p)
            if (std::memcmp(p, token, n) == 0)
            {
                m_At = p + n;
                return true;
            }
        return false;
    }

    void SkipSpace()
    {
        while (m_At < m_End && (*m_At == ' ' || *m_At == '\t' || *m_At == '\r' || *m_At == '\n'))
            ++m_At;
    }

    // Blanks, the XML declaration, DOCTYPE and comments.
    void SkipMisc()
    {
        for (;;)
        {
            SkipSpace();
            if (Starts("<?"))
            {
                if (!SkipPast("?>"))
                    m_At = m_End;
            }
            else if (Starts("<!--"))
            {
                if (!SkipPast("-->"))
                    m_At = m_End;
            }
            else if (Starts("<!"))
            {
                if (!SkipPast(">"))
                    m_At = m_End;
            }
            else
                return;
        }
    }

    // Reads "<name>" or "<name/>"; `empty` tells which.
    bool OpenTag(std::string& name, bool& empty)
    {
        if (m_At >= m_End || *m_At != '<')
            return Fail("expected a tag");
        const char* start = ++m_At;
        while (m_At < m_End && *m_At != '>' && *m_At != '/' && *m_At != ' ')
            ++m_At;
        name.assign(start, m_At);
        while (m_At < m_End && *m_At == ' ')
            ++m_At;
        empty = m_At < m_End && *m_At == '/';
        if (empty)
            ++m_At;
        if (m_At >= m_End || *m_At != '>')
            return Fail("malformed tag");
        ++m_At;
        return !name.empty() || Fail("empty tag name");
    }

    bool CloseTag(const std::string& name)
    {
        SkipMisc();
        const std::string close = "</" + name + ">";
        if (!Starts(close.c_str()))
            return Fail("missing closing tag");
        m_At += close.size();
        return true;
    }

    // Character data up to the next '<', entities decoded.
    bool Text(std::string& out)
    {
        out.clear();
        while (m_At < m_End && *m_At != '<')
        {
            if (*m_At == '&')
            {
                static const struct
                {
                    const char* entity;
                    char c;
                } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
                bool known = false;
                for (const auto& e : kEntities)
                    if (Starts(e.entity))
                    {
                        out += e.c;
                        m_At += std::strlen(e.entity);
                        known = true;
                        break;
                    }
                if (!known)
                    return Fail("unknown entity");
                continue;
            }
            out += *m_At++;
        }
        return m_At < m_End || Fail("unterminated text");
    }

    bool Value(NSValue& out, int depth)
    {
        if (depth > kMaxDepth)
            return Fail("nested too deeply");
        SkipMisc();
        std::string name;
        bool empty = false;
        if (!OpenTag(name, empty))
            return false;
        if (name == "true" || name == "false")
        {
            out = NSValue(name == "true");
            return empty || CloseTag(name);
        }
        if (name == "dict")
        {
            NSDictionary dictionary;
            if (!empty)
                for (;;)
                {
                    SkipMisc();
                    if (Starts("</dict>"))
                    {
                        m_At += 7;
                        break;
                    }
                    std::string keyTag, key;
                    bool keyEmpty = false;
                    if (!OpenTag(keyTag, keyEmpty) || keyTag != "key")
                        return Fail("expected a key");
                    if (!keyEmpty && (!Text(key) || !CloseTag("key")))
                        return false;
                    NSValue value;
                    if (!Value(value, depth + 1))
                        return false;
                    dictionary[key] = std::move(value);
                }
            out = NSValue(std::move(dictionary));
            return true;
        }
        if (name == "array")
        {
            NSArray array;
            if (!empty)
                for (;;)
                {
                    SkipMisc();
                    if (Starts("</array>"))
                    {
                        m_At += 8;
                        break;
                    }
                    NSValue value;
                    if (!Value(value, depth + 1))
                        return false;
                    array.push_back(std::move(value));
                }
            out = NSValue(std::move(array));
            return true;
        }
        std::string text;
        if (!empty && (!Text(text) || !CloseTag(name)))
            return false;
        if (name == "string" || name == "date")
            out = NSValue(text);
        else if (name == "data")
            out = NSValue::Data(text);
        else if (name == "integer")
            out = NSValue(int64_t(std::strtoll(text.c_str(), nullptr, 10)));
        else if (name == "real")
            out = NSValue(std::strtod(text.c_str(), nullptr));
        else
            return Fail("unknown value type");
        return true;
    }

    const char* m_Text;
    const char* m_End;
    const char* m_At;
};
} // namespace

bool ParsePropertyList(const char* text, size_t length, NSValue& out, std::string* error)
{
    if (text == nullptr)
        return false;
    Reader reader(text, length);
    NSValue value;
    const bool ok = reader.Document(value);
    if (ok)
        out = std::move(value);
    else if (error != nullptr)
        *error = reader.error;
    return ok;
}
