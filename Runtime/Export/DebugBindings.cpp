// Native wrappers of BrumeEngine.Debug and BrumeEngine.DebugLogHandler: script
// log lines become engine log entries.
#include "Runtime/Export/DebugBindings.h"

#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The context is looked at on the main thread only.
int32_t ContextId(ScriptingObjectPtr context)
{
    return context != nullptr && Thread::IsMainThread() ? bindings::ObjectId(context) : 0;
}
} // namespace

uint32_t ScriptLogTypeToMode(int32_t type)
{
    uint32_t mode;
    switch (type)
    {
    case 0: mode = 0x100; break;
    case 2: mode = 0x200; break;
    case 3: mode = 0x400; break;
    case 4: mode = 0x20000; break;
    default: mode = 0x200000; break; // 1 (assert) and anything unknown
    }
    return mode | 0x4000;
}

bool Debug_get_isDebugBuild()
{
    const BuildSettings* settings = GetBuildSettings();
    return settings != nullptr && settings->isDebugBuild;
}

void DebugLogHandler_Internal_Log(int32_t type, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    bindings::StringMarshaller text(message);
    LogEntry entry;
    entry.message = text.Get().c_str();
    entry.file = "Runtime/Export/Debug.bindings";
    entry.line = 43;
    entry.mode = ScriptLogTypeToMode(type);
    entry.instanceID = ContextId(context);
    LogSubmitEntry(entry);
}

void DebugLogHandler_Internal_LogException(ScriptingObjectPtr exception, ScriptingObjectPtr context)
{
    ScriptingLogException(exception, ContextId(context), nullptr, true);
}
