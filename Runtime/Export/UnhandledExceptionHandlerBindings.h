#pragma once
// Internal calls of BrumeEngine.UnhandledExceptionHandler and
// BrumeEngine.BrumeLogWriter.
#include "Runtime/Export/BindingTypes.h"

#define BRUME_BRUME_LOG_WRITER_BINDINGS(X)                                                                             \
    X("BrumeEngine", BrumeLogWriter, WriteStringToBrumeLogImpl, "(System.String)", void(ScriptingStringPtr))

#define BRUME_UNHANDLED_EXCEPTION_HANDLER_BINDINGS(X)                                                                  \
    X("BrumeEngine", UnhandledExceptionHandler, NativeUnhandledExceptionHandler,                                       \
      "(System.String,System.String,System.String)", void(ScriptingStringPtr, ScriptingStringPtr, ScriptingStringPtr))

BRUME_BRUME_LOG_WRITER_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_UNHANDLED_EXCEPTION_HANDLER_BINDINGS(BRUME_BINDING_DECLARE)
