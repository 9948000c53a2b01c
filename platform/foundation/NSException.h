#pragma once

// Uncaught exceptions. The platform calls the installed handler once with the
// exception that nobody caught, then ends the process. Here an "exception" is
// any C++ exception that reaches std::terminate: the first installation
// chains a terminate handler in front of the runtime's.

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
