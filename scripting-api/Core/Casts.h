#pragma once
// The conversions of the generic accessors beyond the runtime's checked
// casts (sys::Cast, sys::As): an object array to a new T array, and T's type
// object.
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptObject.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace BrumeEngine
{
// Null gives null; else a new T array of the same length, element by element
// under the strict cast. The first foreign element raises before the caller
// sees anything.
sys::Array* CastArrayTo(sys::Array* source, sys::ScriptClass* target);
template <class T>
sys::Array* CastArray(sys::Array* source)
{
    return CastArrayTo(source, T::StaticClass());
}

// The runtime's one type object of T's class.
template <class T>
sys::TypeObject* TypeOfClass()
{
    return sys::TypeObject::For(T::StaticClass());
}
} // namespace BrumeEngine
