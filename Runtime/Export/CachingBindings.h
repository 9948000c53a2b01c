#pragma once
// Internal calls of BrumeEngine.Cache and BrumeEngine.Caching (static). A
// cache crosses as its 32-bit handle (-1: none).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_CACHE_BINDINGS(X) X("BrumeEngine", Cache, Cache_IsValid, "(System.Int32)", bool(int32_t))

#define BRUME_CACHING_BINDINGS(X)                                                                                      \
    X("BrumeEngine", Caching, AddCache_Injected, "(System.String,System.Boolean,BrumeEngine.Cache&)",                  \
      void(ScriptingStringPtr, bool, int32_t*))                                                                        \
    X("BrumeEngine", Caching, GetCacheByPath_Injected, "(System.String,BrumeEngine.Cache&)",                           \
      void(ScriptingStringPtr, int32_t*))                                                                              \
    X("BrumeEngine", Caching, IsVersionCached_Injected, "(System.String,System.String,BrumeEngine.Hash128&)",          \
      bool(ScriptingStringPtr, ScriptingStringPtr, const ::Hash128*))                                                  \
    X("BrumeEngine", Caching, MarkAsUsed_Injected, "(System.String,System.String,BrumeEngine.Hash128&)",               \
      bool(ScriptingStringPtr, ScriptingStringPtr, const ::Hash128*))                                                  \
    X("BrumeEngine", Caching, set_currentCacheForWriting_Injected, "(BrumeEngine.Cache&)", void(const int32_t*))

BRUME_CACHE_BINDINGS(BRUME_BINDING_DECLARE)
BRUME_CACHING_BINDINGS(BRUME_BINDING_DECLARE)
