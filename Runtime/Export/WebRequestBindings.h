#pragma once
// Internal calls of BrumeEngine.Networking.BrumeWebRequest: the state and
// error queries the scripting side reads after a request has run. The
// request is a handle target (native pointer in the first field). The
// module registers these when it initialises (Modules/BrumeWebRequest).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_WEB_REQUEST_BINDINGS(X)                                                                                  \
    X("BrumeEngine.Networking", BrumeWebRequest, GetError, "()", int32_t(ScriptingObjectPtr))                          \
    X("BrumeEngine.Networking", BrumeWebRequest, GetWebErrorString,                                                    \
      "(BrumeEngine.Networking.BrumeWebRequest/BrumeWebRequestError)", ScriptingStringPtr(int32_t))                    \
    X("BrumeEngine.Networking", BrumeWebRequest, get_isDone, "()", bool(ScriptingObjectPtr))                           \
    X("BrumeEngine.Networking", BrumeWebRequest, get_isHttpError, "()", bool(ScriptingObjectPtr))                      \
    X("BrumeEngine.Networking", BrumeWebRequest, get_isNetworkError, "()", bool(ScriptingObjectPtr))

BRUME_WEB_REQUEST_BINDINGS(BRUME_BINDING_DECLARE)
