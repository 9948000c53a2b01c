#pragma once
// Internal calls of BrumeEngine.CullingGroup (a handle class: the native
// group is the first field).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_CULLING_GROUP_BINDINGS(X)                                                                                \
    X("BrumeEngine", CullingGroup, DisposeInternal, "()", void(ScriptingObjectPtr))                                    \
    X("BrumeEngine", CullingGroup, FinalizerFailure, "()", void(ScriptingObjectPtr))

BRUME_CULLING_GROUP_BINDINGS(BRUME_BINDING_DECLARE)
