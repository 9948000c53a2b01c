// Native wrappers of BrumeEngine.TextAsset: the asset keeps any bytes; text
// reads them as UTF-8.
#include "Runtime/Export/TextAssetBindings.h"

#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Scripting/TextAsset.h"

ScriptingArrayPtr TextAsset_get_bytes(ScriptingObjectPtr self)
{
    return bindings::Require<TextAsset>(self)->GetBytesAsArray();
}

ScriptingStringPtr TextAsset_get_text(ScriptingObjectPtr self)
{
    return bindings::Require<TextAsset>(self)->GetTextAsString();
}
