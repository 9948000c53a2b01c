#pragma once
// Internal calls of BrumeEngine.AssetBundle. The bundle is an engine object
// (a null or destroyed one raises NullReferenceException); the scripting type
// is passed as it comes. The asset-bundle module registers these when it
// initialises (Modules/AssetBundle).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_ASSET_BUNDLE_BINDINGS(X)                                                                                 \
    X("BrumeEngine", AssetBundle, LoadFromMemory_Internal, "(System.Byte[],System.UInt32)",                           \
      ScriptingObjectPtr(ScriptingArrayPtr, uint32_t))                                                                 \
    X("BrumeEngine", AssetBundle, LoadAsset_Internal, "(System.String,System.Type)",                                   \
      ScriptingObjectPtr(ScriptingObjectPtr, ScriptingStringPtr, ScriptingObjectPtr))                                  \
    X("BrumeEngine", AssetBundle, GetAllScenePaths, "()", ScriptingArrayPtr(ScriptingObjectPtr))                       \
    X("BrumeEngine", AssetBundle, LoadAssetWithSubAssets_Internal, "(System.String,System.Type)",                      \
      ScriptingArrayPtr(ScriptingObjectPtr, ScriptingStringPtr, ScriptingObjectPtr))

BRUME_ASSET_BUNDLE_BINDINGS(BRUME_BINDING_DECLARE)
