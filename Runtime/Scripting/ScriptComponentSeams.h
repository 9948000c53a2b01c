#pragma once
// Seam until the scripting bridge's script components land: the record of
// the script component class and the questions the add, destroy and query
// rules ask about scripts. Without script components every answer is "no
// script"; the bridge replaces this file.
#include <cstddef>

#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

constexpr int32_t kMonoBehaviourClassId = 114;

class MonoBehaviour
{
public:
    static inline TypeRecord s_TypeRecord{nullptr, nullptr, "MonoBehaviour", "", "Core", kMonoBehaviourClassId, 0,
                                          kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0}, nullptr, 0};
};

// A class of the scripting side by name (null: none).
inline ScriptingClassPtr FindScriptClassByName(const char* /*name*/)
{
    return nullptr;
}
// The script class of a script component (null: not one, or no script).
inline ScriptingClassPtr GetScriptClassOfComponent(const Object& /*component*/)
{
    return nullptr;
}
inline const char* GetScriptClassFullName(ScriptingClassPtr /*scriptClass*/)
{
    return "";
}
// A script component inside its own destruction callbacks.
inline bool IsScriptComponentBeingDestroyed(const Object& /*component*/)
{
    return false;
}
// The unload notification of a script component about to be collected.
inline void NotifyScriptComponentUnload(Object& /*component*/)
{
}

class MonoScript
{
public:
    static inline TypeRecord s_TypeRecord{nullptr, nullptr, "MonoScript", "", "Core", 115, 0,
                                          kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0}, nullptr, 0};
};
