#pragma once
// Native services behind scripting calls that do more than forward to one
// engine function: messages to every script of a game object, destruction
// from scripts (now or delayed), scriptable-object creation, finding live
// objects of a scripting type and a component by type name, and helpers of
// script serialization. Main thread, called from scripting code.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
class GameObject;
struct TypeRecord;

namespace Scripting
{
// Calls the named method on every script of an active game object with the
// argument (null: none); true when at least one script had it.
bool SendScriptingMessage(GameObject& go, const char* name, ScriptingObjectPtr argument);

// Disables at once (delay 0 or less), destroys after the delay.
void DestroyObjectFromScripting(int32_t instanceID, float delay);
void DestroyObjectFromScriptingImmediate(Object* object);

// `systemType` is a System.Type object.
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingObjectPtr systemType, bool awake);
// The scripting constructor of a scriptable object made with `new`.
void CreateScriptableObject(ScriptingObjectPtr object);

// Mode 0: every live object; 1: scene objects only (no hidden, persistent
// or inactive ones); 2: hidden ones too.
ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr systemType, int32_t mode);
const TypeRecord* GetNativeTypeForScriptingClass(ScriptingClassPtr klass);
ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(GameObject& go, const core::string& name);
ScriptingClassPtr GetWrapperClassForType(const TypeRecord* type);

bool IsGenericListClass(ScriptingClassPtr klass);
bool IsGenericDictionaryClass(ScriptingClassPtr klass);
ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass);
core::string FormatUnsupportedEnumMessage(ScriptingFieldPtr field);
} // namespace Scripting
