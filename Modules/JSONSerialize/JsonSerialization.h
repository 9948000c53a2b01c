#pragma once
// What the scripting API's JsonUtility calls: a script object to JSON text
// and JSON text into a new or an existing script object. Every call builds
// the class's command lists anew (no cache).
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class JSONReadTransfer;

namespace JsonSerialization
{
core::string ObjectToJson(ScriptingObjectPtr object, bool prettyPrint);
// Nothing for a null object.
void WriteObjectJson(ScriptingObjectPtr object, core::string& destination, bool prettyPrint, uint32_t extraOptions);
// The object read (the given one when overwriting), or null with an
// ArgumentException carrying the message in `exception`. Neither an object
// nor a class: ArgumentNullException naming "type".
ScriptingObjectPtr JsonToObject(const core::string& text, ScriptingObjectPtr object, ScriptingClassPtr klass,
                                ScriptingExceptionPtr* exception);
// `text` is parsed in place (and so destroyed).
ScriptingObjectPtr ReadNewObject(char* text, ScriptingClassPtr klass, core::string& message, uint32_t options);
bool OverwriteObject(char* text, ScriptingObjectPtr object, core::string& message, uint32_t options);
// A reader whose current node is the root object, or null with the message.
JSONReadTransfer* OpenObjectDocument(char* text, core::string& message, uint32_t options);
// The parser's error text ("Unknown error." past the table).
const char* ParseErrorText(int code);
} // namespace JsonSerialization

// Registers the JsonUtility calls of Runtime/Export/JsonUtilityBindings.h
// (the player does it at start).
void RegisterJsonUtilityBindings();
