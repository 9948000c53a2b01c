#pragma once
// The conversions of the generic accessors: a scripting object to T through
// the runtime's class-aware test (interfaces included), and an object array
// to a new T array.
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptObject.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace BrumeEngine
{
// InvalidCastException "Unable to cast object of type 'A' to type 'B'.".
[[noreturn]] void RaiseInvalidCast(sys::Object* object, sys::ScriptClass* target);

// Null stays null; anything that is not a T raises.
template <class T>
T* StrictCast(sys::Object* object)
{
    return sys::Cast<T>(object);
}

// Anything that is not a T gives null.
template <class T>
T* SoftCast(sys::Object* object)
{
    return sys::As<T>(object);
}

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
