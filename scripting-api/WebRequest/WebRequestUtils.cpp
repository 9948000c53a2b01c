#include "scripting-api/WebRequest/WebRequestUtils.h"

#include <cctype>
#include <string>

namespace
{
struct UriParts
{
    std::string scheme;
    bool hasAuthority = false;
    std::string authority;
    std::string path;
    bool hasQuery = false;
    std::string query;
    bool hasFragment = false;
    std::string fragment;
};

// Length of a leading "scheme:", or 0.
size_t SchemeLength(const std::string& text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return 0;
    for (size_t i = 1; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ':')
            return i;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return 0;
}

bool HasForbiddenBytes(const std::string& text)
{
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F)
            return true;
    return false;
}

UriParts Split(const std::string& text, bool allowScheme)
{
    UriParts parts;
    std::string rest = text;
    const size_t schemeLength = allowScheme ? SchemeLength(rest) : 0;
    if (schemeLength != 0)
    {
        parts.scheme = rest.substr(0, schemeLength);
        rest.erase(0, schemeLength + 1);
    }
    const size_t hash = rest.find('#');
    if (hash != std::string::npos)
    {
        parts.hasFragment = true;
        parts.fragment = rest.substr(hash + 1);
        rest.erase(hash);
    }
    const size_t question = rest.find('?');
    if (question != std::string::npos)
    {
        parts.hasQuery = true;
        parts.query = rest.substr(question + 1);
        rest.erase(question);
    }
    if (rest.compare(0, 2, "//") == 0)
    {
        parts.hasAuthority = true;
        const size_t slash = rest.find('/', 2);
        parts.authority = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        rest.erase(0, slash == std::string::npos ? rest.size() : slash);
    }
    parts.path = rest;
    return parts;
}

std::string RemoveDotSegments(std::string input)
{
    std::string output;
    while (!input.empty())
    {
        if (input.compare(0, 3, "../") == 0)
            input.erase(0, 3);
        else if (input.compare(0, 2, "./") == 0)
            input.erase(0, 2);
        else if (input.compare(0, 3, "/./") == 0)
            input.erase(0, 2);
        else if (input == "/.")
            input = "/";
        else if (input.compare(0, 4, "/../") == 0 || input == "/..")
        {
            input = input.size() == 3 ? std::string("/") : input.substr(3);
            const size_t last = output.rfind('/');
            output.erase(last == std::string::npos ? 0 : last);
        }
        else if (input == "." || input == "..")
            input.clear();
        else
        {
            const size_t start = input[0] == '/' ? 1 : 0;
            const size_t next = input.find('/', start);
            output += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return output;
}

std::string Compose(const UriParts& parts)
{
    std::string text = parts.scheme + ":";
    if (parts.hasAuthority)
        text += "//" + parts.authority;
    text += parts.path;
    if (parts.hasQuery)
        text += "?" + parts.query;
    if (parts.hasFragment)
        text += "#" + parts.fragment;
    return text;
}
} // namespace

bool WebRequestUtils::RedirectTo(const char* baseUri, const char* location, core::string& target,
                                 core::string& failure)
{
    const std::string reference = location != nullptr ? location : "";
    const std::string base = baseUri != nullptr ? baseUri : "";
    if (HasForbiddenBytes(reference))
    {
        failure.assign("Invalid URI: The format of the URI could not be determined.");
        return false;
    }
    // A Location starting with '/' is always relative to the current URL.
    const UriParts ref = Split(reference, reference.empty() || reference[0] != '/');
    if (!ref.scheme.empty())
    {
        target.assign(Compose(ref).c_str());
        return true;
    }
    const UriParts from = Split(base, true);
    if (from.scheme.empty() || !from.hasAuthority || HasForbiddenBytes(base))
    {
        failure.assign("Invalid URI: The format of the URI could not be determined.");
        return false;
    }
    UriParts to;
    to.scheme = from.scheme;
    if (ref.hasAuthority)
    {
        to.hasAuthority = true;
        to.authority = ref.authority;
        to.path = RemoveDotSegments(ref.path);
        to.hasQuery = ref.hasQuery;
        to.query = ref.query;
    }
    else
    {
        to.hasAuthority = from.hasAuthority;
        to.authority = from.authority;
        if (ref.path.empty())
        {
            to.path = from.path;
            to.hasQuery = ref.hasQuery || from.hasQuery;
            to.query = ref.hasQuery ? ref.query : from.query;
        }
        else
        {
            if (ref.path[0] == '/')
                to.path = RemoveDotSegments(ref.path);
            else
            {
                std::string merged;
                if (from.hasAuthority && from.path.empty())
                    merged = "/" + ref.path;
                else
                {
                    const size_t last = from.path.rfind('/');
                    merged = (last == std::string::npos ? std::string() : from.path.substr(0, last + 1)) + ref.path;
                }
                to.path = RemoveDotSegments(merged);
            }
            to.hasQuery = ref.hasQuery;
            to.query = ref.query;
        }
    }
    if (to.hasAuthority && to.path.empty())
        to.path = "/";
    to.hasFragment = ref.hasFragment;
    to.fragment = ref.fragment;
    target.assign(Compose(to).c_str());
    return true;
}
