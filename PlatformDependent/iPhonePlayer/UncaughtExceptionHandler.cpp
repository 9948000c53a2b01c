#include "PlatformDependent/iPhonePlayer/UncaughtExceptionHandler.h"

#include <string>

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"

namespace
{
NSUncaughtExceptionHandler* g_PreviousHandler = nullptr;

void LogUncaughtException(const NSException& exception)
{
    std::string symbols;
    for (const std::string& frame : exception.callStackSymbols)
    {
        symbols += frame;
        symbols += '\n';
    }
    NSLog("Uncaught exception: %s: %s\n%s", exception.name.c_str(), exception.reason.c_str(), symbols.c_str());
    if (g_PreviousHandler != nullptr)
        g_PreviousHandler(exception);
}
} // namespace

void InstallUncaughtExceptionHandler()
{
    NSUncaughtExceptionHandler* current = NSGetUncaughtExceptionHandler();
    // A second installation must not make the handler call itself.
    if (current == LogUncaughtException)
        return;
    g_PreviousHandler = current;
    NSSetUncaughtExceptionHandler(LogUncaughtException);
}
