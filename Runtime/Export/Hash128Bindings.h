#pragma once
// Internal calls of BrumeEngine.Hash128 (static).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_HASH128_BINDINGS(X)                                                                                      \
    X("BrumeEngine", Hash128, Internal_Hash128ToString_Injected, "(BrumeEngine.Hash128&)",                             \
      ScriptingStringPtr(const ::Hash128*))                                                                              \
    X("BrumeEngine", Hash128, Parse_Injected, "(System.String,BrumeEngine.Hash128&)", void(ScriptingStringPtr, ::Hash128*))

BRUME_HASH128_BINDINGS(BRUME_BINDING_DECLARE)
