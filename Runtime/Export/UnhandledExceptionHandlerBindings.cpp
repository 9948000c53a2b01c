#include "Runtime/Export/UnhandledExceptionHandlerBindings.h"

#include "PlatformDependent/iPhonePlayer/CrashReport.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

void BrumeLogWriter_WriteStringToBrumeLogImpl(ScriptingStringPtr text)
{
    bindings::StringMarshaller marshalled(text);
    ConsolePrintf("%s", marshalled.Get().c_str());
}

void UnhandledExceptionHandler_NativeUnhandledExceptionHandler(ScriptingStringPtr name, ScriptingStringPtr message,
                                                               ScriptingStringPtr stackTrace)
{
    // Script threads end on their own; only the main thread takes the
    // process down.
    if (!Thread::IsMainThread())
        return;
    bindings::StringMarshaller nameText(name);
    bindings::StringMarshaller messageText(message);
    bindings::StringMarshaller stackText(stackTrace);
    CrashReport::SetManagedException(nameText.CString(), messageText.CString(), stackText.CString());
    __builtin_trap();
}
