#pragma once

// Path-level helpers over the virtual file system: each makes the path
// absolute (unless stated), builds an entry and asks its owner. Plus copying
// and moving across handlers with a backup and a rollback.

#include <cstddef>
#include <cstdint>
#include <set>

#include "Runtime/Containers/basic_string.h"

struct FileEntry;

core::string PathToAbsolutePath(const char* path);
bool IsAbsoluteFilePath(const char* path);
bool IsDirectoryCreated(const char* path);
bool IsFileCreated(const char* path);
bool IsFileOrDirectoryCreated(const char* path);

// True when the folder exists or was made; an existing file gives false. A
// failure prints "CreateDirectory '%s' failed: ..." to the console.
bool CreateDirectory(const char* path);
// Makes the missing parents first, outermost first.
bool CreateDirectoryRecursive(const char* path);
bool CreateDirectoryIfMissing(const char* path, bool recursive);
// True when the file exists (not a folder) or was made empty.
bool CreateFile(const char* path);
bool DeleteFileOrDirectory(const char* path, bool recursive);
bool DeleteFileOrDirectoryRecursive(const char* path);
uint64_t GetFileLength(const char* path);
bool SetFileFlags(const char* path, uint32_t mask, uint32_t value);
// The path is used as given.
bool IsFileLocked(const char* path);

// The whole file; on failure `out` is emptied.
bool ReadAllBytes(const char* path, core::string& out);
// Creates or truncates the file.
bool WriteBytesToFile(const void* data, uint64_t size, const char* path);
// The path is used as given.
bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size);

enum class FolderNaming
{
    RelativeToCurrentDirectory = 0,
    RelativeToBase = 1,
    FullPath = 2,
};
// The children's paths as a sorted set (filter bits of FileList.h). Always
// true.
bool GetFolderContentsAtPath(const char* path, uint32_t filter, std::set<core::string>& out,
                             FolderNaming naming = FolderNaming::RelativeToCurrentDirectory, const char* base = "");
bool GetFolderContentsAtPath(const char* path, std::set<core::string>& out);

core::string GetCurrentDirectory();
void SetCurrentDirectory(const char* path);
void ResetCurrentDirectory();
core::string GetApplicationPath();
core::string GetApplicationFolder();

// base followed directly by 32 random hex digits, created; empty after
// `attempts` failures.
core::string CreateTemporaryCacheDirectory(const char* base, int attempts);

// Copy and move options.
namespace FileCopyOptions
{
// Delete the target (recursively) before copying.
constexpr uint32_t kReplaceTarget = 1;
// Move: keep an existing target as "<target>.bak" until the data has arrived
// (only without kReplaceTarget).
constexpr uint32_t kBackupTarget = 2;
// Copy only files missing at the target; files already there are kept.
constexpr uint32_t kSkipExistingFiles = 4;
} // namespace FileCopyOptions

// Recursive copy, across handlers when needed.
bool CopyFileOrDirectory(FileEntry& source, FileEntry& target, uint32_t options);
// A rename inside one handler; else copy and delete, with the backup and a
// rollback when something fails half-way.
bool MoveFileOrDirectory(FileEntry& source, FileEntry& target, uint32_t options);
