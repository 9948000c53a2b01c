#include "platform/foundation/NSBundle.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSSearchPath.h"

namespace
{
// Property lists past this size are not Info.plist files.
constexpr uint64_t kMaxInfoPlistBytes = 16 * 1024 * 1024;

enum class TagKind
{
    Open,
    Close,
    Empty,
    End,
    Error,
};

struct Tag
{
    TagKind kind;
    std::string_view name;
    size_t textStart; // text between the previous tag and this one
    size_t textEnd;
};

class PlistScanner
{
public:
    PlistScanner(const char* text, size_t length) : m_Text(text, length) {}

    // The next element tag; declarations, processing instructions and
    // comments are skipped.
    Tag Next()
    {
        const size_t textStart = m_Position;
        for (;;)
        {
            const size_t open = m_Text.find('<', m_Position);
            if (open == std::string_view::npos)
                return {TagKind::End, {}, textStart, m_Text.size()};
            size_t after = 0;
            if (IsMarkup(open, after))
            {
                if (after == std::string_view::npos)
                    return Error();
                m_Position = after;
                continue;
            }
            const size_t close = m_Text.find('>', open + 1);
            if (close == std::string_view::npos)
                return Error();
            m_Position = close + 1;
            std::string_view inside = m_Text.substr(open + 1, close - open - 1);
            TagKind kind = TagKind::Open;
            if (!inside.empty() && inside.front() == '/')
            {
                kind = TagKind::Close;
                inside.remove_prefix(1);
            }
            else if (!inside.empty() && inside.back() == '/')
            {
                kind = TagKind::Empty;
                inside.remove_suffix(1);
            }
            const size_t nameEnd = inside.find_first_of(" \t\r\n");
            const std::string_view name = inside.substr(0, nameEnd);
            if (name.empty())
                return Error();
            return {kind, name, textStart, open};
        }
    }

    // The character data between two tags, entities decoded. False on an
    // unknown entity.
    bool Text(const Tag& tag, NSString& out) const
    {
        out.clear();
        for (size_t i = tag.textStart; i < tag.textEnd; ++i)
        {
            const char c = m_Text[i];
            // Next stops only at element tags, so any other '<' here opens
            // markup that Next already found closed.
            size_t after = 0;
            if (c == '<' && IsMarkup(i, after))
            {
                if (after == std::string_view::npos || after > tag.textEnd)
                    return false;
                i = after - 1;
                continue;
            }
            if (c != '&')
            {
                out.push_back(c);
                continue;
            }
            static const struct
            {
                const char* entity;
                char value;
            } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool known = false;
            for (const auto& e : kEntities)
            {
                const size_t n = strlen(e.entity);
                if (i + n <= tag.textEnd && m_Text.compare(i, n, e.entity) == 0)
                {
                    out.push_back(e.value);
                    i += n - 1;
                    known = true;
                    break;
                }
            }
            if (!known)
                return false;
        }
        return true;
    }

private:
    // True when the '<' at `open` starts a comment, a processing instruction
    // or a declaration; `after` is then the position past its end, or npos
    // when it is never closed.
    bool IsMarkup(size_t open, size_t& after) const
    {
        // Longest opener first: a comment also starts like a declaration.
        static const struct
        {
            const char* opener;
            const char* terminator;
        } kMarkup[] = {{"<!--", "-->"}, {"<?", "?>"}, {"<!", ">"}};
        for (const auto& markup : kMarkup)
        {
            const size_t openerLength = strlen(markup.opener);
            if (m_Text.compare(open, openerLength, markup.opener) != 0)
                continue;
            const size_t at = m_Text.find(markup.terminator, open + openerLength);
            after = at == std::string_view::npos ? at : at + strlen(markup.terminator);
            return true;
        }
        return false;
    }
    Tag Error() { return {TagKind::Error, {}, 0, 0}; }

    std::string_view m_Text;
    size_t m_Position = 0;
};

// Skips the rest of an element whose opening tag was just read.
bool SkipElement(PlistScanner& scanner)
{
    int depth = 1;
    while (depth > 0)
    {
        const Tag tag = scanner.Next();
        if (tag.kind == TagKind::Open)
            ++depth;
        else if (tag.kind == TagKind::Close)
            --depth;
        else if (tag.kind != TagKind::Empty)
            return false;
    }
    return true;
}

NSString ExecutableOfProcess()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return NSString();
    return NSString(path, size_t(n));
}

NSString FolderOf(const NSString& path)
{
    const size_t slash = path.rfind('/');
    if (slash == NSString::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

bool ParsePropertyListStrings(const char* text, size_t length, NSMutableDictionary& out)
{
    PlistScanner scanner(text, length);
    Tag tag = scanner.Next();
    if (tag.kind == TagKind::Open && tag.name == "plist")
        tag = scanner.Next();
    if (tag.kind != TagKind::Open || tag.name != "dict")
        return false;

    for (;;)
    {
        tag = scanner.Next();
        if (tag.kind == TagKind::Close && tag.name == "dict")
            return true;
        if (tag.kind != TagKind::Open || tag.name != "key")
            return false;
        const Tag keyEnd = scanner.Next();
        NSString key;
        if (keyEnd.kind != TagKind::Close || keyEnd.name != "key" || !scanner.Text(keyEnd, key))
            return false;

        const Tag value = scanner.Next();
        if (value.kind == TagKind::Empty)
        {
            if (value.name == "string")
                out[key] = NSString();
            continue;
        }
        if (value.kind != TagKind::Open)
            return false;
        if (value.name != "string")
        {
            if (!SkipElement(scanner))
                return false;
            continue;
        }
        const Tag valueEnd = scanner.Next();
        NSString string;
        if (valueEnd.kind != TagKind::Close || valueEnd.name != "string" || !scanner.Text(valueEnd, string))
            return false;
        out[key] = std::move(string);
    }
}

NSBundle::NSBundle(NSString bundlePath, NSString executablePath)
    : m_BundlePath(std::move(bundlePath)), m_ExecutablePath(std::move(executablePath))
{
    const NSString infoPath = m_BundlePath + "/Info.plist";
    std::string text;
    if (ReadWholeFile(infoPath, kMaxInfoPlistBytes, text) != FileReadResult::Read)
        return;
    if (!ParsePropertyListStrings(text.data(), text.size(), m_Info))
    {
        NSLog("Info.plist at %s is not a property list of a dictionary; ignored", infoPath.c_str());
        m_Info.clear();
    }
}

std::unique_ptr<NSBundle> NSBundle::BundleWithPath(const NSString& path, const NSString& executablePath)
{
    return std::unique_ptr<NSBundle>(new NSBundle(path, executablePath));
}

NSBundle& NSBundle::MainBundle()
{
    static NSBundle* bundle = [] {
        NSString executable = ExecutableOfProcess();
        const char* overridePath = getenv(kBundlePathVariable);
        NSString path = overridePath != nullptr && overridePath[0] != '\0' ? NSString(overridePath) : FolderOf(executable);
        // A relative override is taken from the start-up folder, so later
        // changes of the current directory do not move the bundle.
        char cwd[PATH_MAX];
        if (path[0] != '/' && getcwd(cwd, sizeof(cwd)) != nullptr)
            path = NSString(cwd) + "/" + path;
        // Trailing separators would double up when paths are joined.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return new NSBundle(std::move(path), std::move(executable));
    }();
    return *bundle;
}

const NSString* NSBundle::ObjectForInfoDictionaryKey(const char* key) const
{
    const auto found = m_Info.find(key);
    return found != m_Info.end() ? &found->second : nullptr;
}
