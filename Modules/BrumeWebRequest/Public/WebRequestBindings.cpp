// Native wrappers of BrumeEngine.Networking.BrumeWebRequest, registered
// when the module initialises (the module is linked only where it is used).
#include "Modules/BrumeWebRequest/Public/WebRequestBindings.h"

#include "Modules/BrumeWebRequest/Public/BrumeWebRequest.h"
#include "Modules/BrumeWebRequest/Public/WebRequestHelpers.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Export/WebRequestBindings.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
const BrumeWebRequest& RequireRequest(ScriptingObjectPtr self)
{
    return *static_cast<const BrumeWebRequest*>(bindings::RequireHandle(self));
}
} // namespace

int32_t BrumeWebRequest_GetError(ScriptingObjectPtr self)
{
    return RequireRequest(self).GetError();
}

ScriptingStringPtr BrumeWebRequest_GetWebErrorString(int32_t code)
{
    return bindings::StringResultOrNull(GetWebErrorString(code));
}

bool BrumeWebRequest_get_isDone(ScriptingObjectPtr self)
{
    return RequireRequest(self).IsDone();
}

bool BrumeWebRequest_get_isHttpError(ScriptingObjectPtr self)
{
    return RequireRequest(self).IsHttpError();
}

bool BrumeWebRequest_get_isNetworkError(ScriptingObjectPtr self)
{
    return RequireRequest(self).IsNetworkError();
}

void RegisterWebRequestBindings()
{
    static const InternalCallEntry kCalls[] = {BRUME_WEB_REQUEST_BINDINGS(BRUME_BINDING_ENTRY)};
    for (const InternalCallEntry& entry : kCalls)
        ScriptingRegisterInternalCall(entry.name, entry.function);
}
