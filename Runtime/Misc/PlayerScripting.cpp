#include "Runtime/Misc/PlayerScripting.h"

#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
const char kCoreModule[] = "BrumeEngine.CoreModule.dll";
}

bool InvokeEngineStaticMethod(const char* className, const char* methodName, const int* intArgument, bool* boolResult)
{
    ScriptingClassPtr klass = ScriptingFindClass(kCoreModule, "BrumeEngine", className);
    if (klass == nullptr)
        return false;
    ScriptingMethodPtr method = ScriptingFindMethod(klass, methodName, -1, kFindStaticOnly, nullptr);
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation;
    invocation.InitWithMethod(method);
    if (intArgument != nullptr)
        invocation.AddInt(*intArgument);
    if (boolResult != nullptr)
        *boolResult = invocation.InvokeBool();
    else
        invocation.Invoke();
    return true;
}

bool InvokeApplicationMethod(const char* methodName, bool* boolResult)
{
    return InvokeEngineStaticMethod("Application", methodName, nullptr, boolResult);
}
