#pragma once
// The process-wide settings fixed at start-up: run mode, writable data
// folder, number of innings and the server configuration read from a JSON
// text asset. Every change is logged with its old and new value.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "game/core/base/ServerConfig.h"

namespace game
{
struct AppEnvironment
{
    static constexpr const char* kServerConfigPath = "Config/server_config";
    static constexpr const char* kDataSubFolder = "data";

    // Every field back to its default (the server configuration is dropped).
    static void Init();
    static void SetRunMode(int32_t mode);
    static void SetDataPath(const char* path);
    static void SetFlagA(bool value);
    static void SetFlagC(bool value);
    static void SetInningCount(int32_t count);
    // The built-in configuration asset; null with an error line (and the
    // configuration kept) when there is none.
    static ServerConfig* LoadServerConfig();
    // Raises the reader's error for malformed text (the configuration kept).
    static ServerConfig* ParseServerConfig(const char* json);

    static int32_t get_RunMode();
    static const core::string& get_DataPath();
    static const core::string& get_DataSubPath();
    static bool get_FlagA();
    static bool get_FlagB();
    static bool get_FlagC();
    static int32_t get_InningCount();
    static ServerConfig* get_ServerConfig();
    static bool IsRunMode1() { return get_RunMode() == 1; }
    static bool IsRunMode2() { return get_RunMode() == 2; }
    static bool IsRunMode3() { return get_RunMode() == 3; }
    static bool IsRunMode4() { return get_RunMode() == 4; }
};

// One info line of the game log from two texts: "<a>: <b>", and the form
// that names its first text again at the end.
struct LogText
{
    static void Pair(const char* a, const char* b);
    static void Triple(const char* a, const char* b);
};
} // namespace game
