#include "Classes/ShellStartup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformPaths.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/UncaughtExceptionHandler.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/StartupClock.h"
#include "platform/foundation/NSLog.h"

namespace
{
const char kBranchName[] = "main";
// No scripting runtime is built into the player yet.
const char kScriptingBackendName[] = "None";
} // namespace

void PlayerStartupClock()
{
    StartupClockSeconds();
}

bool ShellLogToSystemLog(LogType, const char* format, va_list arguments)
{
    NSLogv(format, arguments);
    return true;
}

void ShellEarlyInit()
{
    InstallUncaughtExceptionHandler();
    ComputeSystemVersionFlags();
    // With a debugger attached its console shows the engine's own output.
    if (!IsDebuggerAttachedToConsole())
        SetLogPrintHook(ShellLogToSystemLog);
}

void PlayerRuntimeInitialize(int argc, const char* const* argv)
{
    NSLog("Built from '%s' branch, Version '%s', Build type '%s', Scripting Backend '%s'", kBranchName,
          kEngineVersionText, "Release", kScriptingBackendName);

    // The store never sees the program name.
    const char* const* arguments = argc > 0 ? argv + 1 : argv;
    const int count = argc > 0 ? argc - 1 : 0;
    if (!LoadBootConfig(arguments, count, "%s/%s/%s", BundlePath(), "Data", "boot.config"))
    {
        LogEntry entry;
        entry.message = "no boot config - using default values";
        entry.mode = LogMode::kWarning;
        LogSubmitEntry(entry);
        GetBootConfigData().InitFromArgv(arguments, count);
    }
    InitCommandLine(argc, argv);
    PlayerRuntimeInitCore();
}
