#pragma once

// Where the application and its data live. Every answer is computed on first
// use and kept for the process; the main thread asks first.

// dynamic_array<core::string> needs the complete string type.
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/ContainersFwd.h"

// The application bundle's folder (the executable's folder, or the folder
// named by BRUME_BUNDLE_PATH).
const char* BundlePath();
// The application's documents, library and caches folders; they exist.
const char* GetDocumentsFolderPath();
const char* LibraryPath();
const char* GetCachesFolderPath();
core::string ExecutablePath();
core::string DocumentsPathString();
core::string CachesPathString();
// Paths of every loaded shared object except the executable, in load order.
const dynamic_array<core::string>& LoadedImageNames();

// Sets (or removes) the attribute that keeps the file out of device backups.
// False when the attribute could not be set, or was not there to remove.
bool SetExcludedFromBackup(const char* path, bool excluded);
// The extended attribute that carries the backup exclusion (Linux keeps
// application attributes in the "user." namespace).
constexpr const char* kExcludedFromBackupAttribute = "user.com.apple.MobileBackup";
