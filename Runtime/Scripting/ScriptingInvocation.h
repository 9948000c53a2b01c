#pragma once
// Seam until the scripting bridge lands: calling a scripting method without
// arguments on a target, as the player loop's delegate nodes do. Without a
// runtime a method is a native thunk that receives its target. An exception
// the method raises is logged here and the call returns. The bridge's
// invocation replaces this file.
#include <exception>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

struct ScriptingMethod
{
    void (*thunk)(ScriptingObjectPtr target);
};
typedef ScriptingMethod* ScriptingMethodPtr;

inline void ScriptingInvokeWithoutArguments(ScriptingObjectPtr target, ScriptingMethodPtr method)
{
    try
    {
        method->thunk(target);
    }
    catch (const std::exception& exception)
    {
        LOG_WITH_MODE(LogMode::kException, 0, "%s", exception.what());
    }
}
