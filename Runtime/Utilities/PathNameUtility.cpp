#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"

core::string PathAppendComponent(const char* directory, const char* name)
{
    const size_t directoryLength = strlen(directory);
    if (directoryLength == 0)
        return core::string(name);
    if (*name == '\0')
        return core::string(directory, directoryLength);
    core::string result(directory, directoryLength);
    const bool directoryEndsWithSlash = directory[directoryLength - 1] == '/';
    if (directoryEndsWithSlash && name[0] == '/')
        ++name;
    else if (!directoryEndsWithSlash && name[0] != '/')
        result.append("/", 1);
    result.append(name);
    return result;
}

core::string AppendPathNameExtension(const char* path, const char* extension)
{
    core::string result(path);
    if (*extension != '\0')
    {
        result.append(".", 1);
        result.append(extension);
    }
    return result;
}

namespace
{
// Index of the '.' that starts the last component's extension, or -1.
ptrdiff_t ExtensionDot(const char* path)
{
    const char* dot = strrchr(path, '.');
    const char* slash = strrchr(path, '/');
    if (dot == nullptr || (slash != nullptr && dot < slash))
        return -1;
    return dot - path;
}
} // namespace

core::string GetPathNameExtension(const char* path)
{
    const ptrdiff_t dot = ExtensionDot(path);
    return dot < 0 ? core::string() : core::string(path + dot + 1);
}

core::string DeletePathNameExtension(const char* path)
{
    const ptrdiff_t dot = ExtensionDot(path);
    return dot < 0 ? core::string(path) : core::string(path, size_t(dot));
}

core::string GetLastPathNameComponent(const char* path)
{
    const char* slash = strrchr(path, '/');
    return core::string(slash != nullptr ? slash + 1 : path);
}

core::string DeleteLastPathNameComponent(const char* path, const char* separators)
{
    auto isSeparator = [separators](char c) { return c != '\0' && strchr(separators, c) != nullptr; };
    size_t end = strlen(path);
    while (end > 0 && isSeparator(path[end - 1]))
        --end;
    size_t separator = end;
    while (separator > 0 && !isSeparator(path[separator - 1]))
        --separator;
    if (separator == 0)
        return core::string();
    size_t parentEnd = separator - 1;
    while (parentEnd > 0 && isSeparator(path[parentEnd - 1]))
        --parentEnd;
    if (parentEnd == 0)
        return core::string("/");
    return core::string(path, parentEnd);
}

core::string DeleteFirstPathNameComponent(const char* path)
{
    const char* slash = strchr(path, '/');
    return slash != nullptr ? core::string(slash + 1) : core::string();
}

const char* StripLeadingSlash(const char* path)
{
    if (path[0] == '/' && path[1] != '/' && path[1] != '\0')
        return path + 1;
    return path;
}

void ConvertBackslashesInPlace(char* path)
{
    for (; *path != '\0'; ++path)
        if (*path == '\\')
            *path = '/';
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool anchored)
{
    const char* p = path;
    if (anchored)
    {
        if (strncmp(path, prefix, prefixLength) != 0)
            return path;
        p = path + prefixLength;
    }
    else
    {
        const char* found = static_cast<const char*>(memmem(path, strlen(path), prefix, prefixLength));
        if (found == nullptr)
            return path;
        p = found + prefixLength;
    }
    while (*p == '/')
        ++p;
    return p;
}

core::string ReplacePathPrefix(const char* path, const char* oldPrefix, const char* newPrefix)
{
    core::string converted(path);
    ConvertBackslashesInPlace(converted.data());
    const size_t skip = strlen(oldPrefix);
    const char* rest = skip < converted.size() ? converted.c_str() + skip : "";
    return PathAppendComponent(newPrefix, rest);
}

void SplitPathComponents(const char* text, size_t length, char separator, dynamic_array<core::string>& components)
{
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i < length && text[i] != separator)
            continue;
        if (i > start)
            components.push_back(core::string(text + start, i - start));
        start = i + 1;
    }
}
