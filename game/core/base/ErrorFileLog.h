#pragma once
// The error file: one line per error raised by a network message handler,
// "yyyy/MM/dd HH:mm:ss : text" in local time, appended to "errorlog.txt" in
// the application's persistent data folder (created when missing).
#include "Runtime/Containers/basic_string.h"

namespace game
{
struct ErrorFileLog
{
    static constexpr const char* kFileName = "errorlog.txt";
    // False when the file cannot be written; never raises.
    static bool Append(const char* text);
    // The folder the file goes to: the persistent data folder unless a test
    // set another (empty puts it back).
    static void SetFolder(const core::string& folder);
    static core::string GetPath();
};
} // namespace game
