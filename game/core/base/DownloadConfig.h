#pragma once
// The download configuration the resource cache reads: where assets come
// from and how loudly loads report misses. Kept for the life of the process;
// until the built-in configuration file is read it holds mode 0, quiet.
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

    core::string baseUrl;
    core::string secondAddress;
    int32_t mode = kModeResources;
    bool verbose = false;
    bool showDetails = false;

    static DownloadConfig& Get()
    {
        static DownloadConfig config;
        return config;
    }
};
} // namespace game
