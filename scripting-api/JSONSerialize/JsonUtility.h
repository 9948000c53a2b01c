#pragma once
// Script objects to JSON text and back (the JSON module's two internal calls
// of JsonUtilityBindings.h behind the scripting side's checks).
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Casts.h"

namespace BrumeEngine
{
class JsonUtility
{
public:
    // Null gives ""; an engine object other than a script component or a
    // scriptable object raises ArgumentException.
    static sys::String* ToJson(sys::Object* obj, bool prettyPrint = false);
    // Null or empty text gives null (before the type is looked at); a null
    // type raises ArgumentNullException, an abstract or engine-object type
    // ArgumentException; otherwise a new object of the type read from the
    // text.
    static sys::Object* FromJson(sys::String* json, sys::TypeObject* type);

    template <class T>
    static T* FromJson(sys::String* json)
    {
        return sys::Cast<T>(FromJson(json, TypeOfClass<T>()));
    }
};
} // namespace BrumeEngine
