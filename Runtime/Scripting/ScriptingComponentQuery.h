#pragma once
// Finding components by scripting type (a native component type, a script
// class or an interface): one component, all of them, in the children or
// the parents, into a new array or a caller's list.
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;

struct ScriptingComponentQueryRecord
{
    GameObject* gameObject = nullptr;
    ScriptingObjectPtr type = nullptr; // System.Type
    ScriptingObjectPtr resultList = nullptr; // List`1 or null
    uint8_t recursive = 0;
    uint8_t single = 0;
    uint8_t includeInactive = 0;
    int32_t direction = 0; // 0: children, depth first; 1: parents up to the root
    uint8_t typedArray = 1;
    uint8_t reserved = 1;
};

enum ScriptingComponentQueryKind : int32_t
{
    kQueryNative = 0,
    kQueryScriptClass = 1,
    kQueryInterface = 2,
};

// A wrapper (single), an array, or null (a list was filled, or an error went
// to the slot: "Type cannot be null.").
ScriptingObjectPtr ScriptingComponentQuery(const ScriptingComponentQueryRecord& query, ScriptingExceptionPtr* exception);
ScriptingObjectPtr ScriptingComponentQueryRaising(const ScriptingComponentQueryRecord& query);
ScriptingObjectPtr ScriptingGetComponentFastPath(GameObject& go, ScriptingObjectPtr systemType);
