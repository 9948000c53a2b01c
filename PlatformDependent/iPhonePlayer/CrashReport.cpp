#include "PlatformDependent/iPhonePlayer/CrashReport.h"

namespace CrashReport
{
namespace
{
struct ManagedException
{
    bool pending = false;
    std::string name;
    std::string message;
    std::string stackTrace;
};

// Never destroyed: a crash path may read it while the process ends.
ManagedException& Stored()
{
    static ManagedException* stored = new ManagedException();
    return *stored;
}
} // namespace

void SetManagedException(const char* name, const char* message, const char* stackTrace)
{
    ManagedException& stored = Stored();
    stored.name = name != nullptr ? name : "";
    stored.message = message != nullptr ? message : "";
    stored.stackTrace = stackTrace != nullptr ? stackTrace : "";
    stored.pending = true;
}

bool HasManagedException()
{
    return Stored().pending;
}
const std::string& GetManagedExceptionName()
{
    return Stored().name;
}
const std::string& GetManagedExceptionMessage()
{
    return Stored().message;
}
const std::string& GetManagedExceptionStackTrace()
{
    return Stored().stackTrace;
}
} // namespace CrashReport
