#pragma once
// Internal calls of BrumeEngine.TextAsset: its contents as text and bytes.
#include "Runtime/Export/BindingTypes.h"

#define BRUME_TEXT_ASSET_BINDINGS(X)                                                                                   \
    X("BrumeEngine", TextAsset, get_bytes, "()", ScriptingArrayPtr(ScriptingObjectPtr))                                \
    X("BrumeEngine", TextAsset, get_text, "()", ScriptingStringPtr(ScriptingObjectPtr))

BRUME_TEXT_ASSET_BINDINGS(BRUME_BINDING_DECLARE)
