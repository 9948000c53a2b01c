#pragma once
// Internal calls of BrumeEngine.ScriptableObject (static).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_SCRIPTABLE_OBJECT_BINDINGS(X)                                                                            \
    X("BrumeEngine", ScriptableObject, CreateScriptableObject, "(BrumeEngine.ScriptableObject)",                       \
      void(ScriptingObjectPtr))                                                                                        \
    X("BrumeEngine", ScriptableObject, CreateScriptableObjectInstanceFromType, "(System.Type)",                        \
      ScriptingObjectPtr(ScriptingObjectPtr))

BRUME_SCRIPTABLE_OBJECT_BINDINGS(BRUME_BINDING_DECLARE)
