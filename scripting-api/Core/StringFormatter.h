#pragma once
// Composite formatting of a template with an argument array, invariant
// culture: "{index[,alignment][:format]}", "{{" and "}}" for braces. Numbers
// take the standard formats C, D, E, F, G, N, P, R and X with an optional
// precision; other objects their scripting ToString(), or their class name.
#include <string>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine
{
struct StringFormatter
{
    // ArgumentNullException for a null template; FormatException for a bad
    // placeholder or an index beyond the arguments.
    static sys::String* Format(sys::String* format, sys::Array* arguments);
    // The same with UTF-8 text and boxed arguments.
    static sys::String* Format(const char* format, sys::Object* const* arguments, int32_t count);
    // Its text as UTF-8 (what ToUTF8 of that string gives), without the
    // string in between.
    static std::string FormatUTF8(const char* format, sys::Object* const* arguments, int32_t count);
};

// Text of one value as the formatter writes it (number formats included).
sys::String* FormatValue(sys::Object* value, sys::String* format);
// UTF-8 of a string; empty for null or a lone surrogate.
std::string ToUTF8(const sys::String* s);
} // namespace BrumeEngine
