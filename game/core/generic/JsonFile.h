#pragma once
// Data classes (script classes with registered serializable fields) read
// from JSON text and saved as JSON files.
#include "platform/scripting-runtime/ScriptObject.h"

namespace sys
{
class ScriptClass;
}

namespace game
{
struct JsonFile
{
    // A new T read from the text by field names. Errors of the reader are
    // raised as they come; a text that gives no object raises
    // ArgumentException.
    template <class T>
    static sys::Ref<T> FromJson(const char* text)
    {
        return sys::Ref<T>(static_cast<T*>(ReadObject(text, T::StaticClass())));
    }

    // Writes the object as JSON to folder/fileName, making the folder (and
    // its parents) when missing. The text goes to a temporary file beside the
    // target that is then renamed over it, so a failure leaves the old file
    // as it was; false on any failure.
    static bool SaveJson(sys::Object* object, const char* folder, const char* fileName);

private:
    static sys::Object* ReadObject(const char* text, sys::ScriptClass* klass);
};
} // namespace game
