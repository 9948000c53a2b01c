#pragma once
// The player's well-known folders. Each call returns a new string.
#include "Runtime/Containers/basic_string.h"

// The "Data" folder inside the application's contents folder.
core::string GetAppDataPath();
// The data folder's raw streaming-assets folder, "<data>/Raw".
core::string GetStreamingAssetsPath();
// The application's documents folder, created when missing; empty when it
// has no path or cannot be created.
core::string GetPersistentDataPathApplicationSpecific();
// The same for the caches folder (used where the persistent path is empty).
core::string GetTemporaryCachePath();
// Always the relative name "Shared", whether or not such a folder exists.
core::string GetSharedFolderName();
