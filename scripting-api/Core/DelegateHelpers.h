#pragma once
// Delegate creation and inspection for the engine's event listeners. The
// runtime has one delegate class, so the delegate type only has to be one.
#include "platform/scripting-runtime/Delegate.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine
{
struct DelegateHelpers
{
    // A delegate of the type for the method bound to the target; a static
    // method takes no target. ArgumentNullException for no method,
    // ArgumentException for a type that is no delegate type or an instance
    // method without a target.
    static sys::Ref<sys::Delegate> CreateDelegate(sys::ScriptMethod* method, sys::TypeObject* type,
                                                  sys::Object* target);
    static sys::Ref<sys::Delegate> CreateDelegate(sys::ScriptMethod* method, sys::TypeObject* type);
    // NullReferenceException for no delegate.
    static sys::ScriptMethod* GetMethodInfo(sys::Delegate* action);
};
} // namespace BrumeEngine
