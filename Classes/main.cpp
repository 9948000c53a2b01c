// The player's entry: start-up options, the runtime, then the application loop.
#include <csignal>

#include "Classes/BrumeAppController.h"
#include "Classes/ShellStartup.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIApplication.h"

int main(int argc, char* argv[])
{
    PlayerStartupClock();
    ShellEarlyInit();
    PlayerRuntimeInitialize(argc, argv);
    // The scripting layer's module registration record; none exists yet.
    NSLog("-> registered mono modules %p\n", static_cast<void*>(nullptr));
    ShellApplyBuildSwitches();
    // Writes to closed sockets then fail with an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    return UIApplicationMain(argc, argv, nullptr, kBrumeAppControllerClassName);
}
