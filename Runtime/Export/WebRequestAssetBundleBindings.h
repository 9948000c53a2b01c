#pragma once
// Internal calls of BrumeEngine.Networking.DownloadHandlerAssetBundle (a
// handle class, native pointer in the first field). Its module registers them
// when it initialises (Modules/BrumeWebRequestAssetBundle).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_DOWNLOAD_HANDLER_ASSET_BUNDLE_BINDINGS(X)                                                                \
    X("BrumeEngine.Networking", DownloadHandlerAssetBundle, CreateCached_Injected,                                     \
      "(BrumeEngine.Networking.DownloadHandlerAssetBundle,System.String,System.String,BrumeEngine.Hash128&,"          \
      "System.UInt32)",                                                                                                \
      intptr_t(ScriptingObjectPtr, ScriptingStringPtr, ScriptingStringPtr, const ::Hash128*, uint32_t))                \
    X("BrumeEngine.Networking", DownloadHandlerAssetBundle, get_assetBundle, "()",                                     \
      ScriptingObjectPtr(ScriptingObjectPtr))

BRUME_DOWNLOAD_HANDLER_ASSET_BUNDLE_BINDINGS(BRUME_BINDING_DECLARE)
