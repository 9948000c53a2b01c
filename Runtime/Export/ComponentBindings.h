#pragma once
// Internal calls of BrumeEngine.Component and BrumeEngine.Behaviour.
#include "Runtime/Export/BindingTypes.h"

#define BRUME_BEHAVIOUR_BINDINGS(X)                                                                                    \
    X("BrumeEngine", Behaviour, get_enabled, "()", bool(ScriptingObjectPtr))                                           \
    X("BrumeEngine", Behaviour, get_isActiveAndEnabled, "()", bool(ScriptingObjectPtr))                                \
    X("BrumeEngine", Behaviour, set_enabled, "(System.Boolean)", void(ScriptingObjectPtr, bool))

#define BRUME_COMPONENT_BINDINGS(X)                                                                                    \
    X("BrumeEngine", Component, GetComponentFastPath, "(System.Type,System.IntPtr)",                                   \
      void(ScriptingObjectPtr, ScriptingObjectPtr, intptr_t))                                                          \
    X("BrumeEngine", Component, GetComponentsForListInternal, "(System.Type,System.Object)",                           \
      void(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr))                                                \
    X("BrumeEngine", Component, get_gameObject, "()", ScriptingObjectPtr(ScriptingObjectPtr))                          \
    X("BrumeEngine", Component, get_transform, "()", ScriptingObjectPtr(ScriptingObjectPtr))

BRUME_BEHAVIOUR_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_COMPONENT_BINDINGS(BRUME_BINDING_DECLARE)
