#pragma once
// The scripting side of a text asset: its contents as text (UTF-8) and as
// bytes (a new array each call).
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Object.h"

namespace BrumeEngine
{
class TextAsset : public Object
{
    BRUME_SCRIPT_CLASS(TextAsset, Object)
public:
    sys::String* get_text();
    sys::Array* get_bytes();
};
} // namespace BrumeEngine
