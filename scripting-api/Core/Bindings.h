#pragma once
// How scripting-side classes reach the engine: one sys::InternalCall slot per
// call, declared from the engine's X-list of the class
// (Runtime/Export/<Class>Bindings.h), plus the raising helpers of scripting-
// side argument checks.
//
//   namespace BrumeEngine::ObjectCalls { BRUME_OBJECT_BINDINGS(BRUME_SCRIPT_SLOT) }
//   ObjectCalls::GetName(this);
#include <cstring>

#include "platform/scripting-runtime/InternalCall.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

#define BRUME_SCRIPT_SLOT(nameSpace, className, method, arguments, ...)                                               \
    inline constinit ::sys::InternalCall<__VA_ARGS__> method{nameSpace "." #className "::" #method arguments};

namespace BrumeEngine
{
// A scripting value type handed to the engine by address as the native type
// of the same layout.
template <class Native, class Value>
Native* NativeOf(Value& value)
{
    static_assert(sizeof(Native) == sizeof(Value), "value types cross with the engine's layout");
    return reinterpret_cast<Native*>(&value);
}
template <class Native, class Value>
const Native* NativeOf(const Value& value)
{
    static_assert(sizeof(Native) == sizeof(Value), "value types cross with the engine's layout");
    return reinterpret_cast<const Native*>(&value);
}

// Scripting-side argument checks.
[[noreturn]] void RaiseArgumentException(const char* message, const char* parameterName = nullptr);
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
[[noreturn]] void RaiseIndexOutOfRange();
} // namespace BrumeEngine
