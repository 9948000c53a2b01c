#pragma once

// The application's own folders in the user domain. Each application gets a
// sandbox named after its bundle identifier (or its executable's name when
// the bundle has none), under the XDG base folders:
//   documents  $XDG_DATA_HOME/<app>/Documents
//   library    $XDG_DATA_HOME/<app>/Library
//   caches     $XDG_CACHE_HOME/<app>
// ($XDG_DATA_HOME defaults to ~/.local/share, $XDG_CACHE_HOME to ~/.cache).
// As on the device, the folders exist: they are created on first request.

#include <cstdint>
#include <vector>

#include "platform/foundation/NSString.h"

enum NSSearchPathDirectory
{
    NSDocumentDirectory,
    NSLibraryDirectory,
    NSCachesDirectory,
};

// Absolute paths without a trailing '/'; empty when no home folder is known.
std::vector<NSString> NSSearchPathForDirectoriesInUserDomain(NSSearchPathDirectory directory);

// The sandbox name of the running application.
NSString ApplicationSandboxName();

// Creates the folder and any missing parents (mode 0700); true when it exists.
bool CreateFolderWithParents(const NSString& path);

enum class FileReadResult
{
    Read,
    Missing,    // cannot be opened, or not a regular file (a folder, a pipe)
    Unreadable, // larger than allowed, or a read error
};
// The whole of a regular file of at most maxBytes bytes. A file that shrinks
// while it is read gives what it still holds.
FileReadResult ReadWholeFile(const NSString& path, uint64_t maxBytes, std::string& out);
