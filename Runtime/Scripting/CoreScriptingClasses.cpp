#include "Runtime/Scripting/CoreScriptingClasses.h"

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
const ScriptingClassEntry kEntries[] = {
#define BRUME_CORE_CLASS(field, logged, ns, name) {ns, name, nullptr, logged ? kLookupClassLogged : kLookupClassSilent},
#define BRUME_CORE_METHOD(field, logged, ns, name, method)                                                             \
    {ns, name, method, logged ? kLookupMethodLogged : kLookupMethodSilent},
    BRUME_CORE_SCRIPTING_CLASS_LIST
#undef BRUME_CORE_CLASS
#undef BRUME_CORE_METHOD
};
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) * sizeof(void*) == sizeof(CoreScriptingClasses),
              "one pointer-sized field per entry");

ScriptingClassTableSlot& Slot()
{
    static ScriptingClassTableSlot* slot =
        new ScriptingClassTableSlot("BrumeEngine.CoreModule.dll", kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
    return *slot;
}

// Steps common to the invokers: a caller's slot turns logging off.
ScriptingObjectPtr Run(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    if (invocation.method == nullptr)
        return nullptr;
    ScriptingExceptionPtr local = nullptr;
    if (exception != nullptr)
        invocation.logException = false;
    return invocation.Invoke(exception != nullptr ? exception : &local);
}

ScriptingObjectPtr RunStatic(ScriptingMethodPtr method, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation;
    invocation.InitWithMethod(method);
    return Run(invocation, exception);
}
} // namespace

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    return *static_cast<const CoreScriptingClasses*>(Slot().Get(&InitCoreScriptingClasses, &CleanupCoreScriptingClasses));
}

void InitCoreScriptingClasses()
{
    Slot().Build();
}

void CleanupCoreScriptingClasses()
{
    Slot().Cleanup();
}

bool CoreScriptingClasses_Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &local;
    ScriptingObjectPtr result = RunStatic(GetCoreScriptingClasses().Application_Internal_ApplicationWantsToQuit, slot);
    return *slot == nullptr && result != nullptr && *static_cast<const bool*>(ScriptingUnboxData(result));
}

ScriptingObjectPtr CoreScriptingClasses_Internal_ApplicationQuit(ScriptingExceptionPtr* exception)
{
    return RunStatic(GetCoreScriptingClasses().Application_Internal_ApplicationQuit, exception);
}

ScriptingObjectPtr CoreScriptingClasses_IsLightmapBakeTypeSupportedByRef(ScriptingExceptionPtr* exception,
                                                                         int32_t bakeType, void* isSupported)
{
    ScriptingInvocation invocation;
    invocation.InitWithMethod(GetCoreScriptingClasses().SupportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef);
    invocation.AddEnum(bakeType);
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(isSupported));
    return Run(invocation, exception);
}

ScriptingObjectPtr CoreScriptingClasses_ExecuteTasks(ScriptingExceptionPtr* exception)
{
    return RunStatic(GetCoreScriptingClasses().BrumeSynchronizationContext_ExecuteTasks, exception);
}

ScriptingObjectPtr CoreScriptingClasses_Internal_SceneLoaded(ScriptingExceptionPtr* exception, int32_t sceneHandle,
                                                             int32_t loadMode)
{
    ScriptingInvocation invocation;
    invocation.InitWithMethod(GetCoreScriptingClasses().SceneManager_Internal_SceneLoaded);
    invocation.AddInt(sceneHandle);
    invocation.AddEnum(loadMode);
    return Run(invocation, exception);
}

ScriptingObjectPtr CoreScriptingClasses_Internal_SceneUnloaded(ScriptingExceptionPtr* exception, int32_t sceneHandle)
{
    ScriptingInvocation invocation;
    invocation.InitWithMethod(GetCoreScriptingClasses().SceneManager_Internal_SceneUnloaded);
    invocation.AddInt(sceneHandle);
    return Run(invocation, exception);
}

ScriptingObjectPtr CoreScriptingClasses_Internal_ActiveSceneChanged(ScriptingExceptionPtr* exception,
                                                                    int32_t previousHandle, int32_t newHandle)
{
    ScriptingInvocation invocation;
    invocation.InitWithMethod(GetCoreScriptingClasses().SceneManager_Internal_ActiveSceneChanged);
    invocation.AddInt(previousHandle);
    invocation.AddInt(newHandle);
    return Run(invocation, exception);
}

ScriptingObjectPtr CoreScriptingClasses_InitializeSynchronizationContext(ScriptingExceptionPtr* exception)
{
    return RunStatic(GetCoreScriptingClasses().BrumeSynchronizationContext_InitializeSynchronizationContext, exception);
}

void ExecuteTasks(ScriptingExceptionPtr* exception)
{
    GetCoreScriptingClasses();
    CoreScriptingClasses_ExecuteTasks(exception);
}

void InitializeSynchronizationContext(ScriptingExceptionPtr* exception)
{
    GetCoreScriptingClasses();
    CoreScriptingClasses_InitializeSynchronizationContext(exception);
}
