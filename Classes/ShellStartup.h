#pragma once

// What the process does before the application loop starts: the start clock,
// the shell's early set-up, and the runtime's first initialisation with the
// start-up options.

#include <cstdarg>

#include "Runtime/Logging/LogAssert.h"

// The first reading of the start-up clock (its origin).
void PlayerStartupClock();
// Uncaught-exception logging, the system-version flags, and (unless a
// debugger is attached) engine log lines to the system log as well.
void ShellEarlyInit();
// Banner, start-up options from <bundle>/Data/boot.config and the launch
// arguments, command-line flags, then the runtime core.
void PlayerRuntimeInitialize(int argc, const char* const* argv);
// Log print hook: writes the line to the system log; the line still goes to
// the engine's own output too.
bool ShellLogToSystemLog(LogType type, const char* format, va_list arguments);
