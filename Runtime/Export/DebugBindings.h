#pragma once
// Internal calls of BrumeEngine.Debug and BrumeEngine.DebugLogHandler.
#include "Runtime/Export/BindingTypes.h"

struct LogEntry;

#define BRUME_DEBUG_BINDINGS(X) X("BrumeEngine", Debug, get_isDebugBuild, "()", bool())

#define BRUME_DEBUG_LOG_HANDLER_BINDINGS(X)                                                                            \
    X("BrumeEngine", DebugLogHandler, Internal_Log, "(BrumeEngine.LogType,System.String,BrumeEngine.Object)",          \
      void(int32_t, ScriptingStringPtr, ScriptingObjectPtr))                                                           \
    X("BrumeEngine", DebugLogHandler, Internal_LogException, "(System.Exception,BrumeEngine.Object)",                  \
      void(ScriptingObjectPtr, ScriptingObjectPtr))

BRUME_DEBUG_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_DEBUG_LOG_HANDLER_BINDINGS(BRUME_BINDING_DECLARE)

// The mode word of a script log entry of scripting log type `type`.
uint32_t ScriptLogTypeToMode(int32_t type);
