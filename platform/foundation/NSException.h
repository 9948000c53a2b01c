#pragma once

// Uncaught exceptions. The platform calls the installed handler once with the
// exception that nobody caught, then ends the process. Here an "exception" is
// any C++ exception that reaches std::terminate: the first installation
// chains a terminate handler in front of the runtime's.

#include <stdexcept>
#include <string>
#include <vector>

struct NSException
{
    std::string name;   // the exception's type
    std::string reason; // what() of a std::exception, else empty
    std::vector<std::string> callStackSymbols; // one text per frame, innermost first
};

typedef void NSUncaughtExceptionHandler(const NSException& exception);

NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler();
void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler);

// The assertion handler of the current thread: a failed contract check
// logs "*** Assertion failure in <function>: <description>" and raises this.
struct NSInternalInconsistencyException : std::logic_error
{
    using std::logic_error::logic_error;
};
[[noreturn]] void NSAssertionFailure(const char* function, const char* description);
