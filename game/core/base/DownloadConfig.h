#pragma once
// The download configuration: where assets come from, the content server's
// address and how loudly loads report misses. Read once from a JSON text
// asset in the built-in resources at the first use and kept for the life of
// the process.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"

namespace game
{
struct DownloadConfig
{
    enum : int32_t
    {
        kModeResources = 0, // built-in resources only
        kModeBundles = 1,   // asset bundles from the content server
    };
    static constexpr const char* kPath = "Config/download_config";

    core::string baseUrl;
    core::string secondAddress;
    int32_t mode = kModeResources;
    bool verbose = false;
    bool showDetails = false;

    // The kept configuration, read at the first call: InvalidOperationException
    // naming the path and the cause when the asset is missing or unreadable
    // (the next call tries again).
    static DownloadConfig& Get();
    // Keeps `config` as the configuration without reading the asset.
    static void Use(const DownloadConfig& config);
    // Reads the asset's JSON text.
    static DownloadConfig Parse(const char* json);

    // The persistent data folder with its documents part swapped for the
    // library's.
    static core::string DataPath();
    // Run mode 2, the data path, flag C off and 12 innings into the
    // application environment; the built-in server configuration too unless
    // bundles are on (the list download brings it then).
    static void ApplyServerDefaults();
};
} // namespace game
