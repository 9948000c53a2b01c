#pragma once
// Internal calls of BrumeEngine.JsonUtility (static); the wrappers live with
// the JSON module, which registers them (RegisterJsonUtilityBindings in
// Modules/JSONSerialize/JsonSerialization.h).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_JSON_UTILITY_BINDINGS(X)                                                                                 \
    X("BrumeEngine", JsonUtility, FromJsonInternal, "(System.String,System.Object,System.Type)",                       \
      ScriptingObjectPtr(ScriptingStringPtr, ScriptingObjectPtr, ScriptingObjectPtr))                                  \
    X("BrumeEngine", JsonUtility, ToJsonInternal, "(System.Object,System.Boolean)",                                    \
      ScriptingStringPtr(ScriptingObjectPtr, bool))

BRUME_JSON_UTILITY_BINDINGS(BRUME_BINDING_DECLARE)
