#pragma once
// Seam until the scripting bridge lands: the core module's class table, as
// far as the player loop reads it (the scripting classes that stand for its
// seven phases and its 112 default systems, in loop order). Without a
// runtime every handle is null. The bridge's table replaces this file.
#include "Runtime/Scripting/ScriptingTypes.h"

struct CoreScriptingClasses
{
    ScriptingClassPtr playerLoopPhases[7];
    ScriptingClassPtr playerLoopSystems[112];
};

inline const CoreScriptingClasses& GetCoreScriptingClasses()
{
    static const CoreScriptingClasses s_Classes{};
    return s_Classes;
}
