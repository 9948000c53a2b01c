#include "platform/foundation/NSException.h"

#include "platform/foundation/NSLog.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <mutex>
#include <typeinfo>

namespace
{
std::atomic<NSUncaughtExceptionHandler*> g_Handler{nullptr};
std::terminate_handler g_PreviousTerminate = nullptr;
std::once_flag g_TerminateInstalled;

std::string DemangledName(const std::type_info* type)
{
    if (type == nullptr)
        return "unknown exception";
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type->name();
    free(demangled);
    return name;
}

void CaptureCallStack(std::vector<std::string>& out)
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    if (symbols == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        out.emplace_back(symbols[i]);
    free(symbols);
}

[[noreturn]] void OnTerminate()
{
    // Only the first thread to get here reports; a second failure while
    // reporting goes straight on to the runtime's handler.
    static std::atomic<bool> reporting{false};
    NSUncaughtExceptionHandler* handler = g_Handler.load();
    const std::exception_ptr current = std::current_exception();
    if (handler != nullptr && current != nullptr && !reporting.exchange(true))
    {
        NSException exception;
        exception.name = DemangledName(abi::__cxa_current_exception_type());
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& e)
        {
            exception.reason = e.what();
        }
        catch (...)
        {
        }
        CaptureCallStack(exception.callStackSymbols);
        handler(exception);
    }
    if (g_PreviousTerminate != nullptr)
        g_PreviousTerminate();
    abort();
}
} // namespace

NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler()
{
    return g_Handler.load();
}

void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler)
{
    std::call_once(g_TerminateInstalled, [] { g_PreviousTerminate = std::set_terminate(OnTerminate); });
    g_Handler.store(handler);
}

void NSAssertionFailure(const char* function, const char* description)
{
    NSLog("*** Assertion failure in %s: %s", function, description);
    throw NSInternalInconsistencyException(description);
}
