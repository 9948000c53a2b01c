#pragma once
// The handles engine code passes around for scripting things. They are the
// scripting runtime's own (platform/scripting-runtime), opaque to callers
// that only include this header.
#include <cstdint>

namespace sys
{
class Object;
class ScriptClass;
class String;
class Array;
class TypeObject;
struct ScriptMethod;
struct ScriptField;
struct ScriptType;
struct ScriptImage;
struct Domain;
} // namespace sys

typedef sys::Object* ScriptingObjectPtr;
typedef sys::Object* ScriptingExceptionPtr;
typedef sys::String* ScriptingStringPtr;
typedef sys::Array* ScriptingArrayPtr;
typedef sys::ScriptClass* ScriptingClassPtr;
typedef sys::ScriptMethod* ScriptingMethodPtr;
typedef sys::ScriptField* ScriptingFieldPtr;
typedef sys::ScriptType* ScriptingTypePtr;
typedef sys::ScriptImage* ScriptingImagePtr;
typedef sys::Domain* ScriptingDomainPtr;
