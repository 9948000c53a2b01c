#pragma once

// Path text helpers: '/' is the separator; nothing here touches the disk.

#include <cstddef>

// dynamic_array<core::string> needs the complete string type.
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/ContainersFwd.h"

// Exactly one '/' between a non-empty directory and a non-empty name.
core::string PathAppendComponent(const char* directory, const char* name);
// path + "." + extension; the path alone when the extension is empty.
core::string AppendPathNameExtension(const char* path, const char* extension);
// Text after the last '.' of the last component, or empty.
core::string GetPathNameExtension(const char* path);
core::string DeletePathNameExtension(const char* path);
// Text after the last '/', or the whole path.
core::string GetLastPathNameComponent(const char* path);
// The parent: trailing separators ignored; "/" when only the root remains;
// empty when there is no separator.
core::string DeleteLastPathNameComponent(const char* path, const char* separators = "/");
// Text after the first '/', or empty.
core::string DeleteFirstPathNameComponent(const char* path);
// Drops one leading '/' unless the path starts with "//" or is one character.
const char* StripLeadingSlash(const char* path);
void ConvertBackslashesInPlace(char* path);
// Anchored: skips the prefix when the path starts with it. Otherwise skips to
// after its first occurrence (the path unchanged when absent). Then skips
// every following '/'.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool anchored);
// Backslashes become '/'; as many leading characters as oldPrefix has are
// replaced by newPrefix (the prefix itself is not checked).
core::string ReplacePathPrefix(const char* path, const char* oldPrefix, const char* newPrefix);
// Non-empty pieces between separators.
void SplitPathComponents(const char* text, size_t length, char separator, dynamic_array<core::string>& components);
inline bool IsPathSeparator(char c)
{
    return c == '/';
}
