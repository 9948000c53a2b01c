#pragma once
// Stand-in for the shell's blocking "Debug" alert until the application shell
// has one: the message goes to the console and the call returns at once, as
// if "Ok" had been pressed.
#include "Runtime/Logging/LogAssert.h"

// `pump`, when given, would keep the caller's work going while the alert is
// shown; without an alert there is nothing to wait for.
inline void ShowBlockingDebugMessage(const char* message, void (*pump)() = nullptr)
{
    (void)pump;
    ConsolePrintf("Debug: %s\n", message);
}
