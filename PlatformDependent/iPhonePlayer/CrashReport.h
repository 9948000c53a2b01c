#pragma once
// What the crash report keeps of a script exception that nobody caught:
// copies of its type name, message and stack trace, and the mark that one is
// pending. Written once, on the main thread, right before the process stops.
#include <string>

namespace CrashReport
{
// Null texts are kept as empty ones.
void SetManagedException(const char* name, const char* message, const char* stackTrace);
bool HasManagedException();
const std::string& GetManagedExceptionName();
const std::string& GetManagedExceptionMessage();
const std::string& GetManagedExceptionStackTrace();
} // namespace CrashReport
