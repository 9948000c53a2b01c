#pragma once
// BrumeEngine.UnhandledExceptionHandler: a script exception that escapes a
// thread is logged with its whole inner chain, outermost first, and then
// handed to the engine's crash path (which stops the process when it came
// from the main thread).
#include "platform/scripting-runtime/AppDomain.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine
{
class UnhandledExceptionHandler : public sys::Object
{
    BRUME_SCRIPT_CLASS(UnhandledExceptionHandler, sys::Object)
public:
    // The engine calls it once when it starts the scripting runtime: the one
    // cached handler joins the domain's unhandled-exception event.
    static void RegisterUECatcher();
    // An exception: its chain is logged, then the native handler gets its
    // type's full name, message and stack trace. Anything else (or null):
    // nothing is logged and the native handler gets three nulls.
    static void OnUnhandledException(sys::Object* sender, sys::UnhandledExceptionEventArgs* args);
    static void LogExceptionChain(sys::Exception* exception);
    static void NativeUnhandledExceptionHandler(sys::String* exceptionType, sys::String* message,
                                                sys::String* stackTrace);
};
} // namespace BrumeEngine
